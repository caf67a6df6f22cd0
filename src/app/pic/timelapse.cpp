#include "app/pic/timelapse.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "app/pic/animated_png.h"
#include "app/shared/cli_options.h"
#include "app/shared/folder_copy.h"
#include "convert/host_data_file.h"
#include "convert/scaled_rows.h"
#include "device/palette.h"
#include "device/program.h"
#include "device/whole_number.h"
#include "editor/editor.h"
#include "host/headless/headless_host.h"
#include "host/keys/key_journal.h"
#include "host/keys/key_script.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHelp = R"(usage: pentra2-pic timelapse JOURNAL OUT.png [--every N] [--fps N]
                             [--scale N] [--aspect] [--title] [--dir DIR] [--force]

Replays a key journal of the window program (PENTRA2.JNL/*.keys) or any key
script of pentra2-headless, and writes the drawing being made as an
animated PNG (APNG; a viewer without APNG shows its first frame). A frame
is the 320 x 200 screen before a key, when it changed since the last frame,
and the screen at the end; the Load listing is left out.

  --every N   a frame every N keys (default 1)
  --fps N     frames a second, 1 to 100 (default 10)
  --scale N   repeat each pixel N x N times (N from 1 to 16)
  --aspect    make each pixel 5 wide and 6 tall, its shape on a 4:3 screen;
              with --scale N, 5N wide and 6N tall
  --title     begin with the title's animation (by default the first frame
              is the editor after the title)
  --dir DIR   the folder the session ran in (its pxdat/ and pxpic/); by
              default the folder that holds the journal's PENTRA2.JNL, else
              the current folder. It is not changed: the program runs in a
              temporary copy.
  --force     replace an output file that exists already
)";

// The frames of the animation: the first whole, each later one the
// rectangle that differs from the frame before.
class FrameCollector {
 public:
  FrameCollector(int scaleX, int scaleY, int fps) : scaleX_(scaleX), scaleY_(scaleY), fps_(fps) {}

  void offer(const FrameSnapshot& screen) {
    if (screen.mode != ScreenMode::Vga13) return;
    if (!png_) {
      png_ = std::make_unique<AnimatedPng>(screen.width * scaleX_, screen.height * scaleY_,
                                           eightBitPalette(screen.palette), fps_);
      emit(screen, 0, 0, screen.width - 1, screen.height - 1);
      return;
    }
    int left = screen.width, right = -1, top = screen.height, bottom = -1;
    for (int y = 0; y < screen.height; ++y) {
      for (int x = 0; x < screen.width; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * screen.width + x;
        if (screen.pixels[at] == last_[at]) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (right >= 0) emit(screen, left, top, right, bottom);
  }

  AnimatedPng* png() const { return png_.get(); }

 private:
  void emit(const FrameSnapshot& screen, int left, int top, int right, int bottom) {
    IndexedImage part{right - left + 1, bottom - top + 1, {}};
    for (int y = top; y <= bottom; ++y) {
      auto row = screen.pixels.begin() + static_cast<std::ptrdiff_t>(y) * screen.width;
      part.pixels.insert(part.pixels.end(), row + left, row + right + 1);
    }
    IndexedImage big = scaled(part, scaleX_, scaleY_);
    png_->addFrame(AnimationFrame{left * scaleX_, top * scaleY_, big.width, big.height, std::move(big.pixels)});
    last_ = screen.pixels;
  }

  int scaleX_, scaleY_, fps_;
  std::unique_ptr<AnimatedPng> png_;
  std::vector<std::uint8_t> last_;
};

// The journal up to its last whole item, without its snaps; a fault in it is
// found before the run.
ScriptItems journalScript(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::string script(wholeItemsOf(text.str()));
  for (KeyScriptReader check(script); check.next();) {
  }
  return [reader = std::make_shared<KeyScriptReader>(std::move(script))] {
    std::optional<ScriptItem> item = reader->next();
    while (item && std::holds_alternative<SnapScreen>(*item)) item = reader->next();
    return item;
  };
}

fs::path sessionFolder(const TimelapseOptions& options) {
  if (options.dir) return *options.dir;
  const fs::path journals = fs::absolute(options.journal).parent_path();
  if (isJournalFolderName(journals.filename().string())) return journals.parent_path();
  return fs::current_path();
}

TimelapseOptions parseTimelapse(const std::vector<std::string>& args) {
  TimelapseOptions options;
  std::vector<std::string> files;
  bool aspect = false;
  int scale = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].empty() || args[i][0] != '-') {
      files.push_back(args[i]);
      continue;
    }
    OptionArg option = splitOption(args[i]);
    auto value = [&]() -> std::string {
      if (option.attached) return *option.attached;
      if (i + 1 == args.size()) throw CommandLineError{option.name + " needs a value"};
      return args[++i];
    };
    auto number = [&](int low, int high) {
      std::optional<long long> n = wholeNumber(value(), low, high);
      if (!n) throw CommandLineError{option.name + " needs a whole number from " + std::to_string(low) + " to " +
                               std::to_string(high)};
      return static_cast<int>(*n);
    };
    if (option.name == "--every") {
      options.every = number(1, 1'000'000);
    } else if (option.name == "--fps") {
      options.fps = number(1, 100);
    } else if (option.name == "--scale") {
      scale = number(1, 16);
    } else if (option.name == "--dir") {
      options.dir = value();
    } else if ((option.name == "--aspect" || option.name == "--title" || option.name == "--force") &&
               !option.attached) {
      aspect = aspect || option.name == "--aspect";
      options.title = options.title || option.name == "--title";
      options.force = options.force || option.name == "--force";
    } else {
      throw CommandLineError{"unknown option " + args[i]};
    }
  }
  if (files.size() != 2) throw CommandLineError{"expected JOURNAL and OUT.png"};
  options.journal = files[0];
  options.out = files[1];
  options.scaleX = aspect ? 5 * scale : scale;
  options.scaleY = aspect ? 6 * scale : scale;
  return options;
}

}  // namespace

TimelapseResult makeTimelapse(const TimelapseOptions& options) {
  HeadlessOptions run;
  run.script = journalScript(options.journal);
  run.redirected = true;
  std::ostringstream console;
  run.console = &console;
  const fs::path out = isStandardStream(options.out) ? options.out : fs::absolute(options.out);
  FolderCopy copy(sessionFolder(options));

  HeadlessHost headless(std::move(run));
  FrameCollector frames(options.scaleX, options.scaleY, options.fps);
  TimelapseResult result;
  // The screen before a key is what the keys before it made.
  headless.keys.watch({[&](const std::optional<KeyEvent>& key, KeyReader) {
                         const bool inTitle = result.keys == 0;
                         if (key) ++result.keys;
                         if (inTitle ? options.title : key && (result.keys - 2) % options.every == 0) {
                           frames.offer(snapshotOf(headless.frame));
                         }
                       },
                       {}});
  runProgram(headless, copy.path(), runEditor);
  frames.offer(snapshotOf(headless.frame));
  if (!frames.png()) throw std::runtime_error(options.journal.string() + ": the program never showed its drawing screen");
  writeOutputFile(out, options.force ? Existing::Replace : Existing::Refuse,
                  [&](const fs::path& file) { frames.png()->write(file); });
  result.frames = frames.png()->frames();
  return result;
}

int timelapseCommand(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return 0;
    }
  }
  try {
    const auto start = std::chrono::steady_clock::now();
    TimelapseResult result = makeTimelapse(parseTimelapse(args));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cerr << "pentra2-pic: timelapse: " << result.keys << " keys, " << result.frames << " frames, "
              << seconds << " s\n";
    return 0;
  } catch (const CommandLineError& error) {
    std::cerr << "pentra2-pic: timelapse: " << error.message << " (see pentra2-pic timelapse --help)\n";
    return 2;
  } catch (const ConvertError& error) {
    std::cerr << "pentra2-pic: " << error.file << ": " << error.text << "\n";
    return 1;
  } catch (const KeyScriptError& error) {
    std::cerr << "pentra2-pic: timelapse: " << error.what() << "\n";
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "pentra2-pic: timelapse: " << error.what() << "\n";
    return 1;
  }
}
