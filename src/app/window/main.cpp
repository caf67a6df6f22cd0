// pentra2: the program in a window. --help and --version answer and exit;
// --resume [JOURNAL] goes on from the last run (or JOURNAL); anything else
// is refused. Every run keeps its keys in a journal (PENTRA2.JNL), unless
// PENTRA2_JOURNAL=off.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

#include "app/shared/cli_options.h"
#include "app/window/window_runs.h"
#include "device/drive.h"
#include "host/keys/run_record.h"
#include "host/window/sdl_host.h"

namespace {

constexpr const char* kHelp = R"(usage: pentra2 [--help | --version | --resume [JOURNAL]]

Pentra 2, a keyboard-driven pixel drawing program, in a window. It works in
the folder it is started in: the title image in pxdat/, pictures in pxpic/
(pentra2-start makes such a folder, ~/Pentra2/, and starts it there).
The keys, the questions and the files are in `man pentra2`.
Host keys: F1 the key card, F2 the palette, F9 (or Ctrl+Z at a command)
undo, F10 (or Ctrl+Y) redo, F12 a screenshot, Alt+Enter full screen.
--resume goes on from the last run's journal (PENTRA2.JNL), replayed to just
before the command that ended it; --resume JOURNAL from that journal.
)";

struct Arguments {
  std::optional<int> answered;               // --help, --version, a refusal
  std::optional<std::filesystem::path> resume;
};

Arguments readArguments(int argc, char** argv) {
  if (argc == 1) return {};
  const std::string_view arg = argv[1];
  if (argc == 2 && arg == "--help") {
    std::cout << kHelp;
    return {0, {}};
  }
  if (argc == 2 && arg == "--version") return {printVersion("pentra2"), {}};
  if (arg == "--resume" && argc <= 3) {
    if (argc == 3) return {std::nullopt, std::filesystem::absolute(argv[2])};
    if (std::optional<std::filesystem::path> last = newestJournal(kJournalFolder)) {
      return {std::nullopt, std::filesystem::absolute(*last)};
    }
    std::cerr << "pentra2: no journal in " << kJournalFolder << " to go on from: a new start\n";
    return {};
  }
  std::cerr << "pentra2: takes no arguments (only --help, --version or --resume [JOURNAL]), not " << arg << "\n";
  return {2, {}};
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = readArguments(argc, argv);
  if (arguments.answered) return *arguments.answered;
  if (arguments.resume && !std::filesystem::is_regular_file(*arguments.resume)) {
    std::cerr << "pentra2: no journal " << arguments.resume->string() << "\n";
    return 2;
  }
  SdlHost host;
  UndoRuns runs;
  answerRequests(host, runs);
  const std::filesystem::path startFolder = std::filesystem::current_path();
  // Each run's journal is finished on the program's thread as soon as the
  // program has ended: a window destroyed from outside ends the process
  // right after.
  return host.run([&] { return runInWindow(host, runs, startFolder, arguments.resume); });
}
