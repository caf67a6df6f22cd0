// pentra2: the program in a window. The program takes no arguments; --help
// and --version answer and exit, anything else is refused. Every run keeps
// its keys in a journal (PENTRA2.JNL), unless PENTRA2_JOURNAL=off.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>

#include "app/shared/cli_options.h"
#include "device/program.h"
#include "device/upper_case.h"
#include "editor/editor.h"
#include "host/keys/key_journal.h"
#include "host/window/sdl_host.h"

namespace {

// pentra2-headless beside this program, else the one on the PATH.
std::string headlessProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path beside = self.parent_path() / "pentra2-headless";
  if (!error && access(beside.c_str(), X_OK) == 0) return beside.string();
  return "pentra2-headless";
}

constexpr const char* kHelp = R"(usage: pentra2 [--help | --version]

Pentra 2, a keyboard-driven pixel drawing program, in a window. It works in
the folder it is started in: the title image in pxdat/, pictures in pxpic/
(pentra2-start makes such a folder, ~/Pentra2/, and starts it there).
The keys, the questions and the files are in `man pentra2`.
Host keys: F1 the key card, F2 the palette, F12 a screenshot, Alt+Enter full
screen.
)";

// The title image is looked for as the program does, without regard to case.
bool hasTitleImage(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& data : std::filesystem::directory_iterator(folder, error)) {
    if (upperCase(data.path().filename().string()) != "PXDAT") continue;
    for (const auto& file : std::filesystem::directory_iterator(data.path(), error)) {
      if (upperCase(file.path().filename().string()) == "PENTRA2.DAT") return true;
    }
  }
  return false;
}

// Answers --help and --version; nullopt when the program is to run.
std::optional<int> answerArguments(int argc, char** argv) {
  if (argc == 1) return std::nullopt;
  const std::string_view arg = argv[1];
  if (argc == 2 && arg == "--help") {
    std::cout << kHelp;
    return 0;
  }
  if (argc == 2 && arg == "--version") return printVersion("pentra2");
  std::cerr << "pentra2: takes no arguments (only --help or --version), not " << arg << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> answered = answerArguments(argc, argv)) return *answered;
  SdlHost host;
  const std::filesystem::path startFolder = std::filesystem::current_path();
  std::unique_ptr<KeyJournal> journal;
  if (journalsWanted(std::getenv("PENTRA2_JOURNAL"))) journal = KeyJournal::startFor(host, startFolder);
  if (journal) {
    host.ownFilesBytes = [&journal](const std::filesystem::path& folder) { return journal->bytesOn(folder); };
  }
  // The journal is finished on the program's thread as soon as the program
  // has ended: a window destroyed from outside ends the process right after.
  return host.run([&] {
    StopKind stoppedBy = StopKind::Quit;
    const int status = runProgram(host, startFolder, runEditor, &stoppedBy);
    if (journal) {
      journal->finish();
      if (stoppedBy != StopKind::Quit) std::cerr << rescueAdvice(*journal, startFolder, headlessProgram());
    }
    if (stoppedBy == StopKind::Error && !hasTitleImage(startFolder)) {
      std::cerr << "pentra2: this folder has no title image pxdat/PENTRA2.DAT; pentra2-start makes a drawing "
                   "folder with one (~/Pentra2/) and starts the program there\n";
    }
    return status;
  });
}
