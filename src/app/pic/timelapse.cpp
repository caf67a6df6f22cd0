/*
 * Replays a key journal through the editor on the headless host and records the screens that come
 * up as an animated PNG. timelapseCommand parses the arguments, calls makeTimelapse and prints the
 * outcome; makeTimelapse reads the journal once to check it, then has replayInto run it from the
 * start in a copy of the session's folder. During that run a watcher of the keys offers the
 * current screen to FrameCollector, which passes on only what changed.
 */
#include "app/pic/timelapse.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "app/pic/animated_png.h"
#include "app/shared/cli_options.h"
#include "app/shared/folder_copy.h"
#include "app/shared/key_source.h"
#include "convert/faults.h"
#include "convert/host_data_file.h"
#include "convert/scaled_rows.h"
#include "device/palette.h"
#include "device/row_difference.h"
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

The journal must be a regular file; it is read as the replay goes, and the
frames are written as they are made, so any length takes the same memory.
Its {snap FILE} items are skipped (a journal is data). OUT is never the
journal itself, nor a link to it, even with --force; it is written to a
temporary file beside it and renamed into place when complete.
)";

// The frames of the animation, each written to the file as it is made: the
// first whole, each later one the rectangle that differs from the frame
// before.
class FrameCollector {
 public:
  FrameCollector(fs::path file, int scaleX, int scaleY, int fps)
      : file_(std::move(file)), scaleX_(scaleX), scaleY_(scaleY), fps_(fps) {}

  // Passes over screens in other modes. From the second screen on it draws one rectangle around
  // all the differences; each screen must have the size of the first, since last_ is read by this
  // screen's width and height.
  void offer(const FrameSnapshot& screen) {
    if (screen.mode != ScreenMode::Vga13) return;
    if (!png_) {
      // Size and palette come from this first screen and hold for the whole animation.
      png_.emplace(file_, screen.width * scaleX_, screen.height * scaleY_, eightBitPalette(screen.palette), fps_);
      emit(screen, 0, 0, screen.width - 1, screen.height - 1);
      return;
    }
    // Starts inside out, so that the first differing row sets all four edges and right stays -1
    // when nothing differs.
    int left = screen.width, right = -1, top = screen.height, bottom = -1;
    const auto width = static_cast<std::size_t>(screen.width);
    for (int y = 0; y < screen.height; ++y) {
      const std::uint8_t* now = screen.pixels.data() + y * width;
      const std::uint8_t* before = last_.data() + y * width;
      if (std::memcmp(now, before, width) == 0) continue;
      const ColumnRange columns = differingColumns(now, before, screen.width);
      // columns.right is one past the last differing column, right is that column itself. Changes
      // in columns 50 to 52 of row 10 and 40 to 44 of row 12 give left 40, right 52, top 10,
      // bottom 12.
      left = std::min(left, columns.left);
      right = std::max(right, columns.right - 1);
      top = std::min(top, y);
      bottom = y;
    }
    if (right >= 0) emit(screen, left, top, right, bottom);
  }

  AnimatedPng* png() { return png_ ? &*png_ : nullptr; }

 private:
  // The edges are inclusive, hence each + 1. The rectangle is cut out first and scaled after, its
  // corner by the same factors: columns 40 to 52 and rows 10 to 12 at scale 2 become 26 x 6 pixels
  // at (80, 20).
  void emit(const FrameSnapshot& screen, int left, int top, int right, int bottom) {
    IndexedImage part{right - left + 1, bottom - top + 1, {}};
    for (int y = top; y <= bottom; ++y) {
      auto row = screen.pixels.begin() + static_cast<std::ptrdiff_t>(y) * screen.width;
      part.pixels.insert(part.pixels.end(), row + left, row + right + 1);
    }
    IndexedImage big = scaled(part, scaleX_, scaleY_);
    png_->addFrame(AnimationFrame{left * scaleX_, top * scaleY_, big.width, big.height, std::move(big.pixels)});
    // Kept whole and unscaled for the next comparison, and set only after addFrame has taken the
    // frame.
    last_ = screen.pixels;
  }

  fs::path file_;
  int scaleX_, scaleY_, fps_;
  std::optional<AnimatedPng> png_;
  std::vector<std::uint8_t> last_;
};

// The journal's items for the run, without its snaps: a journal is data,
// and the timelapse writes only its output.
ScriptItems withoutSnaps(KeyScriptReader& reader) {
  // The closure holds a reference, so the reader must outlive it. Several snaps in a row are
  // skipped in one call, and the empty item at the journal's end is passed on.
  return [&reader] {
    std::optional<ScriptItem> item = reader.next();
    while (item && std::holds_alternative<SnapScreen>(*item)) item = reader.next();
    return item;
  };
}

// Checks the whole journal before the run (a fault in it is found then);
// returns how many snaps it has.
long checkedSnaps(KeySource& journal) {
  long snaps = 0;
  // Apart from the count, the items are read only to make the reader meet any fault; an empty one
  // ends the loop.
  for (KeyScriptReader check(journal.fromStart()); const std::optional<ScriptItem> item = check.next();) {
    snaps += std::holds_alternative<SnapScreen>(*item) ? 1 : 0;
  }
  return snaps;
}

fs::path sessionFolder(const TimelapseOptions& options) {
  if (options.dir) return *options.dir;
  // Made absolute first, so that a bare file name has a parent folder too. For
  // s/PENTRA2.JNL/a.keys the session folder is s.
  const fs::path journals = fs::absolute(options.journal).parent_path();
  if (isJournalFolderName(journals.filename().string())) return journals.parent_path();
  return fs::current_path();
}

TimelapseOptions parseTimelapse(const std::vector<std::string>& args) {
  TimelapseOptions options;
  std::vector<std::string> files;
  // aspect and scale are put together after the loop, since they may come in either order: --scale
  // 2 --aspect gives 10 and 12.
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
      // Each || keeps what an earlier argument set. A value attached to one of the three, as in
      // --title=1, ends as an unknown option.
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

// The run of the journal in a copy of the session's folder, its frames
// written to file as they come. A frame that cannot be written closes the
// run at the program's next look, and is thrown after it.
TimelapseResult replayInto(const TimelapseOptions& options, KeySource& journal, const fs::path& folder,
                           const fs::path& file) {
  // reader, closing and console are declared before headless, which is given references to them,
  // so they are destroyed after it.
  KeyScriptReader reader(journal.fromStart());
  std::atomic<int> closing{0};
  HeadlessOptions run;
  run.script = withoutSnaps(reader);
  run.redirected = true;
  run.closingSignal = &closing;
  std::ostringstream console;
  run.console = &console;
  HeadlessHost headless(std::move(run));
  FrameCollector frames(file, options.scaleX, options.scaleY, options.fps);
  TimelapseResult result;
  std::exception_ptr failed;
  auto offer = [&] {
    // The exception is not let through the running program: closing asks it to stop, and failed
    // carries the exception out.
    try {
      frames.offer(snapshotOf(headless.frame));
    } catch (...) {
      failed = std::current_exception();
      closing = 1;
    }
  };
  // The screen before a key is what the keys before it made.
  headless.keys.watch({[&](const std::optional<KeyEvent>& key, KeyReader) {
                         // Read before the key is counted, so the first key still belongs to the
                         // title.
                         const bool inTitle = result.keys == 0;
                         if (key) ++result.keys;
                         // The first key counts as the title's, so --every starts at the second,
                         // when keys is 2: with --every 3 a screen is offered before keys 2, 5 and
                         // 8. After the title a call without a key offers nothing.
                         if (!failed && (inTitle ? options.title : key && (result.keys - 2) % options.every == 0)) {
                           offer();
                         }
                       },
                       {}});
  runProgram(headless, folder, runEditor);
  // The screen after the last key, which no later key would offer; when it is unchanged, the
  // collector adds no frame.
  if (!failed) offer();
  if (failed) std::rethrow_exception(failed);
  if (!frames.png()) failOn(options.journal, "the program never showed its drawing screen");
  frames.png()->finish();
  result.frames = frames.png()->frames();
  return result;
}

}  // namespace

TimelapseResult makeTimelapse(const TimelapseOptions& options) {
  // Standard output's name stays as it is, since absolute would turn it into the path of a file.
  const fs::path out = isStandardStream(options.out) ? options.out : fs::absolute(options.out);
  Faults faults;
  faults.run(Rank::Output, out, [&] { refuseItsInput(options.journal, out); });
  std::optional<KeySource> journal;
  long snaps = 0;
  faults.run(Rank::Input, options.journal, [&] {
    requireInputFile(options.journal);
    journal.emplace(KeySource::ofFile(options.journal));
    snaps = checkedSnaps(*journal);
  });
  // Must come before journal is used, which is empty when the step above failed.
  faults.report();
  if (snaps > 0) {
    std::cerr << "pentra2-pic: timelapse: " << snaps << " {snap} item" << (snaps == 1 ? "" : "s")
              << " of the journal skipped: a timelapse writes only its output\n";
  }
  TimelapseResult result;
  fillOutputFile(out, options.force ? Existing::Replace : Existing::Refuse, faults,
                 [&](const std::optional<fs::path>& file) {
                   if (!file) return;  // the journal was read whole already, for its faults
                   const fs::path session = sessionFolder(options);
                   std::optional<FolderCopy> copy;
                   // Made inside run, so that a failure is noted against the session's folder;
                   // report() has to follow before copy is used.
                   faults.run(Rank::Input, session, [&] { copy.emplace(session); });
                   faults.report();
                   copy->tellSkipped(std::cerr, "pentra2-pic: timelapse");
                   result = replayInto(options, *journal, copy->path(), *file);
                 });
  faults.report();
  return result;
}

int timelapseCommand(const std::vector<std::string>& args) {
  // Searched before anything is parsed, so --help works without JOURNAL and OUT.png.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return 0;
    }
  }
  try {
    const auto start = std::chrono::steady_clock::now();
    const TimelapseOptions options = parseTimelapse(args);
    TimelapseResult result = makeTimelapse(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The animation's length is frames over fps, with one decimal: 25 frames at 10 fps are 2.5 s.
    std::cerr << std::fixed << std::setprecision(1) << "pentra2-pic: timelapse: " << result.frames << " frames, "
              << static_cast<double>(result.frames) / options.fps << " s of animation at " << options.fps
              << " fps, written in " << std::setprecision(2) << seconds << " s (" << result.keys << " keys)\n";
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
