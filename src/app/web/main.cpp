// The program in a web page: the page calls pentra2_run once per start, in
// the drive folder it has prepared (web/host_library.js); its runs one after
// another (undo, redo, go on: host/replay/undo_runs.h) end there.
#include <emscripten.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "editor/editor.h"
#include "host/replay/undo_runs.h"
#include "host/web/web_host.h"

// The page's side, in web/host_library.js: the journal of this run (its
// file name), and that it ended.
extern "C" {
void web_journal_started(const char* name);
void web_journal_ended();
}

namespace {

// The runs of the start going on, for the page's requests.
struct PageRuns {
  WebHost* host = nullptr;
  UndoRuns* runs = nullptr;
};
PageRuns current;

}  // namespace

// keepJournal: the page's setting; undo, redo and go on need the journal.
// The page keeps PENTRA2.JNL in the browser's storage as the program writes
// it, and counts the space the journals take as free in the drive's free
// space (host_library.js).
extern "C" EMSCRIPTEN_KEEPALIVE int pentra2_run(int keepJournal) {
  WebHost host;
  UndoRuns runs;
  current = PageRuns{&host, &runs};
  RunNotes notes;
  notes.goOnAfterQuit = true;
  notes.journalMade = [](const std::filesystem::path& path) { web_journal_started(path.filename().c_str()); };
  notes.runEnded = [](const KeyJournal* journal, StopKind, const std::string&) {
    if (journal && !journal->path().empty()) web_journal_ended();
  };
  // The page has made the drive in the current folder (host_library.js).
  const int status =
      runWithUndo(host, runs, std::filesystem::current_path(), std::nullopt, keepJournal != 0, runEditor, notes);
  current = PageRuns{};
  return status;
}

// The page's undo (redo 0) or redo key or button; fromCtrl for Ctrl+Z and
// Ctrl+Y, which are the host's only while the program waits for a command.
// 1: the request ends the run; 2: there is nothing to undo or redo, and the
// undo line says so; 0: not now (Ctrl+Z and Ctrl+Y then go to the program).
extern "C" EMSCRIPTEN_KEEPALIVE int pentra2_request(int redo, int fromCtrl) {
  if (!current.runs) return 0;
  const RunRequest request = redo ? RunRequest::Redo : RunRequest::Undo;
  if (current.runs->wants(request, fromCtrl != 0)) return current.host->requestRestart(request) ? 1 : 0;
  const std::optional<std::string> nothing = current.runs->nothingToDo(request, fromCtrl != 0);
  if (!nothing) return 0;
  current.host->showMessage(*nothing);
  return 2;
}

// What the page's buttons offer now: 1 undo, 2 redo.
extern "C" EMSCRIPTEN_KEEPALIVE int pentra2_undo_state() {
  if (!current.runs) return 0;
  return (current.runs->wants(RunRequest::Undo, false) ? 1 : 0) | (current.runs->wants(RunRequest::Redo, false) ? 2 : 0);
}

// The error the page's drive gives for a write beyond the browser's storage.
extern "C" EMSCRIPTEN_KEEPALIVE int pentra2_no_space() { return ENOSPC; }
