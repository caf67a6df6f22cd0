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

#include "app/headless/canvas_picture.h"
#include "app/shared/cli_options.h"
#include "app/shared/folder_copy.h"
#include "app/shared/key_source.h"
#include "device/program.h"
#include "editor/editor.h"
#include "host/headless/headless_host.h"
#include "host/signals/close_on_signals.h"
#include "png/indexed_png_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: pentra2-headless [--dir DIR | --copy-dir DIR] [--keys SCRIPT | --keys-file FILE] "
    "[--screen OUT.png] [--rescue-pic NAME.PIC] [--until-stop] [--tones OUT.txt] [--redirected]";

constexpr const char* kHelp = R"(

Runs Pentra 2 without a window, with scripted keys and a virtual clock.
What the program writes to the terminal comes out on standard output.

  --dir DIR          the folder the program runs in (default: the current
                     folder); it needs pxdat/ and, for Save and Load, pxpic/
  --copy-dir DIR     run in a temporary copy of DIR (without its key
                     journals, and without FIFOs, sockets and devices,
                     each named on standard error), removed afterwards:
                     DIR is not changed
  --keys SCRIPT      the keys to type: characters type themselves; {Enter},
                     {Esc}, {F5}, {Ctrl+C}, {Pad4}, {Alt+130} ... are named
                     keys, {{ is a {, {wait N} lets N frames pass, {snap
                     FILE.png} writes the screen at that moment
  --keys-file FILE   the key script from a file, such as a key journal of
                     the window program (PENTRA2.JNL/*.keys); a file cut
                     inside its last {...} runs up to that item. It must
                     be a regular file (not a FIFO or a device)
  --screen OUT.png   the graphics screen at the end, as an indexed PNG
  --rescue-pic NAME.PIC  the canvas of that screen as a picture file of the
                     program (its frame's bounds and interior): put in
                     pxpic/, Load NAME shows it where it was
  --until-stop       when the program stopped by itself (a fatal report, a
                     break, q), --screen and --rescue-pic are the screen
                     just before the command key that stopped it: the
                     last drawing
  --tones OUT.txt    one line per note the speaker played
  --redirected       the console counts as redirected (no key prompt after
                     a failure)
  --help, --version  this text, the version

A run with --copy-dir or --until-stop is a journal replay: its script is
taken as data, and its {snap FILE} items are skipped (standard error says
how many), so that it writes only the files its options name.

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
  std::optional<fs::path> rescuePic;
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
        option != "--screen" && option != "--rescue-pic" && option != "--tones") {
      throw CommandLineError{"unknown option " + option};
    }
    if (!attached && i + 1 == argc) throw CommandLineError{option + " needs a value"};
    std::string value = attached ? *attached : argv[++i];
    if (option == "--dir") options.dir = value;
    if (option == "--copy-dir") options.copyDir = value;
    if (option == "--keys") options.keys = value;
    if (option == "--keys-file") options.keysFile = value;
    if (option == "--screen") options.screen = value;
    if (option == "--rescue-pic") options.rescuePic = value;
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

// A journal replay: a run with --copy-dir or --until-stop, the options of
// the rescue command. Its script is data (a journal of another run, from
// anywhere): its {snap} items are skipped, so that it writes only the files
// its command line names.
bool isJournalReplay(const Options& options) { return options.copyDir || options.untilStop; }

// The script's faults are all found before the run starts, nothing of it
// kept: a fault of the script itself first, then the first snap whose file
// has no folder (of a script whose snaps are written). Returns how many
// snaps it has.
long checkScript(KeySource& source, bool snapsWritten) {
  KeyScriptReader reader(source.fromStart());
  std::optional<fs::path> unplacedSnap;
  long snaps = 0;
  try {
    while (const std::optional<ScriptItem> item = reader.next()) {
      const auto* snap = std::get_if<SnapScreen>(&*item);
      if (!snap) continue;
      ++snaps;
      if (snapsWritten && !unplacedSnap && !hasFolder(snap->path)) unplacedSnap = snap->path;
    }
  } catch (const KeyScriptError& error) {
    throw CommandLineError{error.what()};
  }
  if (unplacedSnap) throw noFolderFor(*unplacedSnap);
  return snaps;
}

KeySource checkedScript(const Options& options) {
  KeySource source = [&] {
    try {
      return options.keysFile ? KeySource::ofFile(*options.keysFile) : KeySource::ofText(options.keys.value_or(""));
    } catch (const KeyFileError& error) {
      throw CommandLineError{error.what()};
    }
  }();
  if (auto cut = source.cutAt()) {
    std::cerr << "pentra2-headless: " << options.keysFile->string() << " is cut inside its last {...} at byte "
              << *cut << "; running what comes before it" << std::endl;
  }
  const bool replay = isJournalReplay(options);
  const long snaps = checkScript(source, !replay);
  if (replay && snaps > 0) {
    std::cerr << "pentra2-headless: " << snaps << " {snap} item" << (snaps == 1 ? "" : "s")
              << " of the script skipped: a replay with --copy-dir or --until-stop writes only the files its "
                 "options name"
              << std::endl;
  }
  return source;
}

// The script's items for the run; snaps are written where the runner was
// started, or skipped in a journal replay.
ScriptItems runItems(KeyScriptReader& reader, bool snapsWritten) {
  return [&reader, snapsWritten] {
    std::optional<ScriptItem> item = reader.next();
    while (!snapsWritten && item && std::holds_alternative<SnapScreen>(*item)) item = reader.next();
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
  host.script = runItems(keys, !isJournalReplay(options));
  host.redirected = options.redirected;
  if (options.screen) options.screen = outputPath(*options.screen);
  if (options.rescuePic) options.rescuePic = outputPath(*options.rescuePic);
  if (options.tones) options.tones = outputPath(*options.tones);
  std::ostringstream toneLog;
  host.toneLog = &toneLog;
  host.closingSignal = &closingSignal;
  std::optional<FolderCopy> copy;
  if (options.copyDir) {
    if (!fs::is_directory(*options.copyDir)) throw CommandLineError{"no folder " + options.copyDir->string()};
    copy.emplace(*options.copyDir);
    copy->tellSkipped(std::cerr, "pentra2-headless");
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
  const FrameSnapshot last = stoppedItself && beforeCommand ? *beforeCommand : snapshotOf(headless.frame);
  if (options.screen) writeIndexedPng(options.screen->string(), last);
  if (options.rescuePic) writeCanvasPicture(*options.rescuePic, last);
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
