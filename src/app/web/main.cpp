// The program in a web page: the page calls pentra2_run once per start, in
// the drive folder it has prepared (web/host_library.js).
#include <emscripten.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "device/program.h"
#include "editor/editor.h"
#include "host/keys/key_journal.h"
#include "host/web/web_host.h"

// The page's side, in web/host_library.js: the journal of this run (its
// file name) and how the run ended.
extern "C" {
void web_journal_started(const char* name);
void web_journal_ended(int stoppedByReport);
}

// keepJournal: the page's setting. The page keeps PENTRA2.JNL in the
// browser's storage as the program writes it, and counts the space the
// journals take as free in the drive's free space (host_library.js).
extern "C" EMSCRIPTEN_KEEPALIVE int pentra2_run(int keepJournal) {
  WebHost host;
  // The page has made the drive in the current folder (host_library.js).
  const std::filesystem::path startFolder = std::filesystem::current_path();
  std::unique_ptr<KeyJournal> journal;
  if (keepJournal) {
    journal = KeyJournal::startFor(host, startFolder, [](const std::filesystem::path& path) {
      web_journal_started(path.filename().c_str());
    });
  }
  StopKind stoppedBy = StopKind::Quit;
  const int status = runProgram(host, startFolder, runEditor, &stoppedBy);
  if (journal && !journal->path().empty()) {
    journal->finish();
    web_journal_ended(stoppedBy != StopKind::Quit ? 1 : 0);
  }
  return status;
}

// The error the page's drive gives for a write beyond the browser's storage.
extern "C" EMSCRIPTEN_KEEPALIVE int pentra2_no_space() { return ENOSPC; }
