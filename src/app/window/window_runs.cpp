/*
 * Ties the window's host to the chain of runs that undo and redo make. answerRequests lets the
 * host ask runs whether a request applies; runInWindow then hands runWithUndo the notes it calls
 * as a journal starts and a run ends. The callbacks hold references, so host and runs must outlive
 * their use.
 */
#include "app/window/window_runs.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "device/upper_case.h"
#include "editor/editor.h"
#include "host/keys/key_journal.h"

namespace fs = std::filesystem;

namespace {

// pentra2-headless beside this program, else the one on the PATH.
std::string headlessProgram() {
  std::error_code error;
  // On failure self is empty and beside would name a file in the current folder; the test of error
  // below keeps that one from being chosen.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  const fs::path beside = self.parent_path() / "pentra2-headless";
  if (!error && access(beside.c_str(), X_OK) == 0) return beside.string();
  return "pentra2-headless";
}

// The title image is looked for as the program does, without regard to case.
bool hasTitleImage(const fs::path& folder) {
  std::error_code error;
  // A folder that cannot be opened sets error and gives an empty loop, so it counts as having no
  // title image. The search goes on past a PXDAT without the file, since names differing only in
  // case can stand side by side.
  for (const auto& data : fs::directory_iterator(folder, error)) {
    if (upperCase(data.path().filename().string()) != "PXDAT") continue;
    for (const auto& file : fs::directory_iterator(data.path(), error)) {
      if (upperCase(file.path().filename().string()) == "PENTRA2.DAT") return true;
    }
  }
  return false;
}

}  // namespace

void answerRequests(SdlHost& host, UndoRuns& runs) {
  host.wantsRequest = [&runs](RunRequest request, bool fromCtrl) { return runs.wants(request, fromCtrl); };
  host.nothingToDo = [&runs](RunRequest request, bool fromCtrl) { return runs.nothingToDo(request, fromCtrl); };
}

int runInWindow(SdlHost& host, UndoRuns& runs, const fs::path& startFolder, const std::optional<fs::path>& resume) {
  RunNotes notes;
  notes.journalStarted = [&host](KeyJournal& journal) {
    // Set anew for each journal started; it refers to that journal and is valid only while the
    // journal lives.
    host.ownFilesBytes = [&journal](const fs::path& folder) { return journal.bytesOn(folder); };
  };
  // After a report or a break the rescue command on standard error, as
  // without undo.
  notes.runEnded = [&startFolder](const KeyJournal* journal, StopKind stoppedBy, const std::string& stop) {
    if (journal && !journal->path().empty() && (stop == "error" || stop == "break")) {
      std::cerr << rescueAdvice(*journal, startFolder, headlessProgram());
    }
    // Kept apart from the journal test above, so the hint also appears when no journal is kept.
    if (stoppedBy == StopKind::Error && !hasTitleImage(startFolder)) {
      std::cerr << "pentra2: this folder has no title image pxdat/PENTRA2.DAT; pentra2-start makes a drawing "
                   "folder with one (~/Pentra2/) and starts the program there\n";
    }
  };
  return runWithUndo(host, runs, startFolder, resume, journalsWanted(std::getenv("PENTRA2_JOURNAL")), runEditor, notes);
}
