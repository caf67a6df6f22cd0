// pentra2: the program in a window. It takes no arguments. Every run keeps
// its keys in a journal (PENTRA2.JNL), unless PENTRA2_JOURNAL=off.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "device/program.h"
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

}  // namespace

int main() {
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
    return status;
  });
}
