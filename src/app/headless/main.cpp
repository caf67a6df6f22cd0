// pentra2-headless: the program on the headless host, driven by a key script.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/shared/cli_options.h"
#include "app/shared/folder_copy.h"
#include "device/program.h"
#include "editor/editor.h"
#include "host/headless/headless_host.h"
#include "host/signals/close_on_signals.h"
#include "png/indexed_png_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: pentra2-headless [--dir DIR | --copy-dir DIR] [--keys SCRIPT | --keys-file FILE] "
    "[--screen OUT.png] [--until-stop] [--tones OUT.txt] [--redirected]";

constexpr const char* kHelp = R"(

Runs Pentra 2 without a window, with scripted keys and a virtual clock.
What the program writes to the terminal comes out on standard output.

  --dir DIR          the folder the program runs in (default: the current
                     folder); it needs pxdat/ and, for Save and Load, pxpic/
  --copy-dir DIR     run in a temporary copy of DIR (without its key
                     journals), removed afterwards: DIR is not changed
  --keys SCRIPT      the keys to type: characters type themselves; {Enter},
                     {Esc}, {F5}, {Ctrl+C}, {Pad4}, {Alt+130} ... are named
                     keys, {{ is a {, {wait N} lets N frames pass, {snap
                     FILE.png} writes the screen at that moment
  --keys-file FILE   the key script from a file, such as a key journal of
                     the window program (PENTRA2.JNL/*.keys); a file cut
                     inside its last {...} runs up to that item
  --screen OUT.png   the graphics screen at the end, as an indexed PNG
  --until-stop       when the program stopped by itself (a fatal report, a
                     break, q), --screen is the screen just before the
                     command key that stopped it: the last drawing
  --tones OUT.txt    one line per note the speaker played
  --redirected       the console counts as redirected (no key prompt after
                     a failure)
  --help, --version  this text, the version

Option values may also be given as --opt=value. The run ends when the
program ends or when the script is used up; the last line on standard error
says which. Exit status 0 then, 1 when an output file cannot be written, 2
for a wrong command line or key script. SIGTERM, SIGHUP and SIGINT close
the run as a window's close does (a picture being saved is dropped, the
file it was to replace kept); it then ends by that signal.
)";

struct Options {
  std::optional<fs::path> dir;
  std::optional<fs::path> copyDir;
  bool untilStop = false;
  std::optional<std::string> keys;
  std::optional<fs::path> keysFile;
  std::optional<fs::path> screen;
  std::optional<fs::path> tones;
  bool redirected = false;
  bool help = false;
  bool version = false;
};

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    auto [option, attached] = splitOption(argv[i]);
    if (option == "--redirected" || option == "--until-stop" || option == "--help" || option == "--version") {
      if (attached) throw CommandLineError{option + " takes no value"};
      options.redirected = options.redirected || option == "--redirected";
      options.untilStop = options.untilStop || option == "--until-stop";
      options.help = options.help || option == "--help";
      options.version = options.version || option == "--version";
      continue;
    }
    if (option != "--dir" && option != "--copy-dir" && option != "--keys" && option != "--keys-file" &&
        option != "--screen" && option != "--tones") {
      throw CommandLineError{"unknown option " + option};
    }
    if (!attached && i + 1 == argc) throw CommandLineError{option + " needs a value"};
    std::string value = attached ? *attached : argv[++i];
    if (option == "--dir") options.dir = value;
    if (option == "--copy-dir") options.copyDir = value;
    if (option == "--keys") options.keys = value;
    if (option == "--keys-file") options.keysFile = value;
    if (option == "--screen") options.screen = value;
    if (option == "--tones") options.tones = value;
  }
  if (options.keys && options.keysFile) throw CommandLineError{"--keys and --keys-file exclude each other"};
  if (options.dir && options.copyDir) throw CommandLineError{"--dir and --copy-dir exclude each other"};
  return options;
}

// Output files are named relative to the folder the runner was started in,
// not the program's folder; their folder must exist before the run starts.
bool hasFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(fs::absolute(path).parent_path(), error);
}

CommandLineError noFolderFor(const fs::path& path) { return CommandLineError{"no folder for the output file " + path.string()}; }

fs::path outputPath(const fs::path& path) {
  if (!hasFolder(path)) throw noFolderFor(path);
  return fs::absolute(path);
}

// Where the keys come from: the --keys text or the keys file, read from its
// start for each pass, so that no more of it is held than the item being read.
struct KeySource {
  std::unique_ptr<std::istream> in;
  std::size_t length = ScriptBytes::kWholeStream;

  ScriptBytes fromStart() {
    in->rdbuf()->pubseekpos(0, std::ios::in);
    return ScriptBytes(*in, length);
  }
};

// A file on disk is read where it lies, once to check it and again as the
// run goes (a file changed meanwhile is run as it is then); anything else (a
// pipe) cannot be read twice, so it is read once and held.
KeySource keysFileSource(const fs::path& path) {
  auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*file) throw CommandLineError{"cannot read the keys file " + path.string()};
  std::error_code error;
  if (fs::is_regular_file(path, error)) return KeySource{std::move(file)};
  auto held = std::make_unique<std::stringstream>();
  *held << file->rdbuf();
  return KeySource{std::move(held)};
}

// A key file cut short (a journal of a run that was killed) is taken up to
// its last whole item.
void takeWholeItems(KeySource& source, const fs::path& path) {
  ScriptBytes bytes = source.fromStart();
  const std::size_t whole = wholeItemsLength(bytes);
  if (whole < bytes.position()) {
    std::cerr << "pentra2-headless: " << path.string() << " is cut inside its last {...} at byte "
              << whole + 1 << "; running what comes before it" << std::endl;
    source.length = whole;
  }
}

// The script's faults are all found before the run starts, nothing of it
// kept: a fault of the script itself first, then the first snap whose file
// has no folder.
void checkScript(KeySource& source) {
  KeyScriptReader reader(source.fromStart());
  std::optional<fs::path> unplacedSnap;
  try {
    while (const std::optional<ScriptItem> item = reader.next()) {
      const auto* snap = std::get_if<SnapScreen>(&*item);
      if (snap && !unplacedSnap && !hasFolder(snap->path)) unplacedSnap = snap->path;
    }
  } catch (const KeyScriptError& error) {
    throw CommandLineError{error.what()};
  }
  if (unplacedSnap) throw noFolderFor(*unplacedSnap);
}

KeySource checkedScript(const Options& options) {
  KeySource source = options.keysFile ? keysFileSource(*options.keysFile)
                                      : KeySource{std::make_unique<std::istringstream>(options.keys.value_or(""))};
  if (options.keysFile) takeWholeItems(source, *options.keysFile);
  checkScript(source);
  return source;
}

// The script's items for the run; snaps are written where the runner was started.
ScriptItems runItems(KeyScriptReader& reader) {
  return [&reader] {
    std::optional<ScriptItem> item = reader.next();
    if (auto* snap = item ? std::get_if<SnapScreen>(&*item) : nullptr) snap->path = fs::absolute(snap->path).string();
    return item;
  };
}

// The folder the program runs in: it must be a folder the runner may enter.
fs::path driveFolder(const fs::path& dir) {
  std::error_code error;
  if (!fs::is_directory(dir, error)) throw CommandLineError{"no folder " + dir.string()};
  if (access(dir.c_str(), X_OK) != 0) {
    throw CommandLineError{"cannot enter " + dir.string() + ": " + std::generic_category().message(errno)};
  }
  return fs::absolute(dir);
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The signal that closed the run (SIGTERM, SIGHUP, SIGINT), 0 while none did.
std::atomic<int> closingSignal{0};

// A run closed by a signal ends by that signal once it is tidied up, so
// scripts and shells see the status they saw before.
void endBySignal(int signal) {
  std::cerr << "pentra2-headless: closed by " << sigabbrev_np(signal) << std::endl;
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

int run(int argc, char** argv) {
  Options options = parseOptions(argc, argv);
  if (options.help) {
    std::cout << kUsage << kHelp;
    return 0;
  }
  if (options.version) return printVersion("pentra2-headless");
  KeySource source = checkedScript(options);
  KeyScriptReader keys(source.fromStart());
  HeadlessOptions host;
  host.script = runItems(keys);
  host.redirected = options.redirected;
  if (options.screen) options.screen = outputPath(*options.screen);
  if (options.tones) options.tones = outputPath(*options.tones);
  std::ostringstream toneLog;
  host.toneLog = &toneLog;
  host.closingSignal = &closingSignal;
  std::optional<FolderCopy> copy;
  if (options.copyDir) {
    if (!fs::is_directory(*options.copyDir)) throw CommandLineError{"no folder " + options.copyDir->string()};
    copy.emplace(*options.copyDir);
  }
  const fs::path root = driveFolder(copy ? copy->path() : options.dir.value_or("."));

  HeadlessHost headless(std::move(host));
  // The screen each time the program reads a command key, before the key.
  std::optional<FrameSnapshot> beforeCommand;
  if (options.untilStop) {
    headless.keys.watch({[&](const std::optional<KeyEvent>& key, KeyReader reader) {
                           if (key && reader == KeyReader::Poll) beforeCommand = snapshotOf(headless.frame);
                         },
                         {}});
  }
  runProgram(headless, root, runEditor);
  std::cout.flush();

  // The display leaves the last graphics screen in the frame buffer when
  // text mode comes back.
  const bool stoppedItself = !headless.scriptEnded();
  if (options.screen) {
    writeIndexedPng(options.screen->string(),
                    stoppedItself && beforeCommand ? *beforeCommand : snapshotOf(headless.frame));
  }
  if (options.tones) writeFile(*options.tones, toneLog.str());
  if (closingSignal.load() != 0) return 0;
  std::cerr << (headless.scriptEnded() ? "pentra2-headless: script ended"
                                       : "pentra2-headless: program ended")
            << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int status = [&] {
      // SIGTERM, SIGHUP and SIGINT close the run as a window's close does:
      // the program ends at its next look, an unfinished picture is dropped
      // and the file it was to replace stays.
      const CloseOnSignals signals([](int signal) {
        int none = 0;
        closingSignal.compare_exchange_strong(none, signal);
      });
      return run(argc, argv);
    }();
    if (int signal = closingSignal.load()) endBySignal(signal);
    return status;
  } catch (const CommandLineError& error) {
    std::cerr << "pentra2-headless: " << error.message << "; " << kUsage << std::endl;
    return 2;
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << "pentra2-headless: " << error.what() << std::endl;
    return 1;
  }
}
