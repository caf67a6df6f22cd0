/*
 * Decides whether an undo or redo key is the host's, picks up an earlier run, and records how a
 * run ended. During a run, keys pass from the host's queue to the journal, which reports them by
 * line to the command history. At the end the history's command lines go into the journal's
 * record, where resumed finds its starting point.
 */
#include "host/replay/undo_runs.h"

#include <utility>

#include "host/keys/run_record.h"

namespace fs = std::filesystem;

bool UndoRuns::hostsKey(bool fromCtrl) const { return journalMade && (!fromCtrl || history.awaitsCommand()); }

bool UndoRuns::canDo(RunRequest request) const {
  return request == RunRequest::Undo ? history.canUndo() : history.canRedo();
}

bool UndoRuns::wants(RunRequest request, bool fromCtrl) const { return hostsKey(fromCtrl) && canDo(request); }

std::optional<std::string> UndoRuns::nothingToDo(RunRequest request, bool fromCtrl) const {
  if (!hostsKey(fromCtrl) || canDo(request)) return std::nullopt;
  return request == RunRequest::Undo ? "Nothing to undo" : "Nothing to redo";
}

Continuation resumed(CommandHistory& history, const fs::path& journal) {
  std::vector<std::string> lines = readJournalKeyLines(journal);
  const std::optional<RunRecord> record = readRecord(journal);
  // With the last command at index 7 of 10 key lines, 7 are replayed; without a record all 10 are,
  // and the history gets no command lines.
  const std::size_t replayed = resumeLines(record, lines.size());
  // The command that stopped the run is not kept for redo: it would stop
  // the program again.
  lines.resize(replayed);
  history.restore(std::move(lines), record ? record->commandLines : std::vector<std::size_t>{});
  return Continuation{journal.filename().string(), replayed, KeptFiles(journal), "Resumed " + journal.filename().string()};
}

void watchKeys(Host& host, KeyJournal& journal, CommandHistory& history, std::function<void(std::size_t line)> taking) {
  journal.onLine([&history, taking](const std::string& line, const KeyEvent& key, KeyReader reader) {
    taking(history.taken());
    history.took(line, key, reader);
  });
  const KeyWatch journalWatch = journal.watch();
  // The journal hears of a key first, so a line it reports on the way reaches the history before
  // tookNothing does. The history is held by reference and must outlive these watches.
  host.keys.watch(KeyWatch{[&history, journalWatch](const std::optional<KeyEvent>& key, KeyReader reader) {
                             journalWatch.took(key, reader);
                             if (!key) history.tookNothing(reader);
                           },
                           journalWatch.waited});
}

void finishJournal(KeyJournal& journal, const CommandHistory& history, const Continuation& from,
                   const std::string& stop) {
  journal.finish();
  // Without a journal file there is nothing to lay a record beside.
  if (journal.path().empty()) return;
  std::vector<std::size_t> commandLines;
  for (const auto& command : history.commands()) commandLines.push_back(command.firstLine);
  writeRecord(journal.path(), RunRecord{from.journal, from.lines, stop, commandLines});
}

// An error or break keeps its name even when closed is set. runWithUndo also sets closed for an
// undo or redo, and resumeLines replays a "close" run whole.
std::string stopName(StopKind kind, bool closed) {
  switch (kind) {
    case StopKind::Error: return "error";
    case StopKind::Break: return "break";
    default: return closed ? "close" : "quit";
  }
}

bool asksToGoOn(StopKind stoppedBy, const RunNotes& notes) {
  return stoppedBy == StopKind::Error || stoppedBy == StopKind::Break || notes.goOnAfterQuit;
}

std::vector<std::string> goOnMessage(const CommandHistory& history, const std::string& stopText) {
  // With no command to go back before, the name stays empty and the list is not indexed.
  const std::string command = history.beforeLast() ? history.commands()[history.done() - 1].name : "";
  return stopMessage(stopText.empty() ? "quit" : stopText, command);
}
