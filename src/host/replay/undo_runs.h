// The runs of the program in a host that offers undo, redo and going on
// after a stop (the window, the page): the first, then one for each of
// them, each replaying the keys of the one before up to a command, with a
// key journal of its own (host/keys/run_record.h says how each journal
// tells what it continues).
//
// RunHost is the host's class, a Host with:
//   void replayFirst(const std::string& script, const std::string& message,
//                    std::function<void()> live);  // script's keys first, on a virtual clock
//   bool replaying() const;
//   RunRequest takeRequest();                       // the undo or redo that ended the run
//   bool askGoOn(const std::vector<std::string>& message);  // Enter (true) or close
#pragma once
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "device/program.h"
#include "host/keys/key_journal.h"
#include "host/replay/command_history.h"
#include "host/replay/host_message.h"
#include "host/replay/kept_files.h"
#include "host/replay/replay_drive.h"
#include "host/replay/run_request.h"

// What the host reads too (whether an undo or redo is to be asked for, on
// the window's event thread): it outlives the host's run.
struct UndoRuns {
  CommandHistory history;
  std::atomic<bool> journalMade{false};  // undo needs the run's journal

  // F9 and F10 ask always; Ctrl+Z and Ctrl+Y (fromCtrl) only while the
  // program waits for a command.
  bool wants(RunRequest request, bool fromCtrl) const;
  // What the host says for a key that asks with nothing to undo or redo:
  // "Nothing to undo", "Nothing to redo". nullopt when it is wanted, when
  // the key is the program's (Ctrl+Z and Ctrl+Y at a question) or without
  // the run's journal (the keys do nothing then).
  std::optional<std::string> nothingToDo(RunRequest request, bool fromCtrl) const;

 private:
  bool hostsKey(bool fromCtrl) const;
  bool canDo(RunRequest request) const;
};

// What differs between the hosts around a run.
struct RunNotes {
  // The page offers to go on after a quit too; the window after a report
  // or a break (a quit there ends the window: --resume goes on).
  bool goOnAfterQuit = false;
  // A run's journal was started (before the program runs) and made (its
  // file is there); a run ended (its journal finished, if it has one; stop:
  // quit, close, error, break).
  std::function<void(KeyJournal&)> journalStarted;
  std::function<void(const std::filesystem::path& journal)> journalMade;
  std::function<void(const KeyJournal* journal, StopKind stoppedBy, const std::string& stop)> runEnded;
};

// Where the next run starts from: the run before it (its journal, the lines
// of it replayed, the files it kept) and the message for the host to show.
struct Continuation {
  std::string journal;
  std::size_t lines = 0;
  KeptFiles kept;
  std::string message;
};

// The earlier run of journal, to go on from before the command that ended it.
Continuation resumed(CommandHistory& history, const std::filesystem::path& journal);

// The run's journal fed by the program's keys, and the history by it;
// taking is told the line each key is before the history hears of it.
void watchKeys(Host& host, KeyJournal& journal, CommandHistory& history,
               std::function<void(std::size_t line)> taking);

// The journal finished and its record beside it.
void finishJournal(KeyJournal& journal, const CommandHistory& history, const Continuation& from,
                   const std::string& stop);

std::string stopName(StopKind kind, bool closed);

// Whether the host asks to go on after a run that ended so.
bool asksToGoOn(StopKind stoppedBy, const RunNotes& notes);

// The message after a stop, and the step to go on with (none: start again).
std::vector<std::string> goOnMessage(const CommandHistory& history, const std::string& stopText);

// Where the next run replays to: an undo's or a redo's place, or, after a
// stop when the host's message is answered with Enter (askToGoOn), before
// the command that stopped the run; nullopt: no next run.
template <class RunHost>
std::optional<CommandHistory::Step> nextStep(RunHost& host, CommandHistory& history, RunRequest request,
                                             bool askToGoOn, const std::string& stopText) {
  if (askToGoOn) {
    if (host.askGoOn(goOnMessage(history, stopText))) {
      const std::optional<CommandHistory::Step> before = history.beforeLast();
      // The command that stopped the run is not kept for redo: it would
      // stop the program again.
      if (before) history.forget(before->lines);
      return before ? *before : CommandHistory::Step{};
    }
    request = host.takeRequest();
  }
  if (request == RunRequest::Undo) return history.undo();
  if (request == RunRequest::Redo) return history.redo();
  return std::nullopt;
}

// On the program's thread: runs program in startFolder, again after each
// undo, redo or go on. resume: the journal of a run to go on from (its keys
// replayed up to the command that ended it), else a fresh start. Returns
// the exit status.
template <class RunHost>
int runWithUndo(RunHost& host, UndoRuns& runs, const std::filesystem::path& startFolder,
                const std::optional<std::filesystem::path>& resume, bool journals,
                const std::function<void(Devices&)>& program, const RunNotes& notes) {
  namespace fs = std::filesystem;
  CommandHistory& history = runs.history;
  Continuation from;
  if (journals && resume) from = resumed(history, *resume);
  int status = 0;
  for (;;) {
    KeptFiles kept;
    std::unique_ptr<KeyJournal> journal;
    if (journals) {
      journal = KeyJournal::startFor(host, startFolder, [&](const fs::path& made) {
        kept = KeptFiles(made);
        kept.inherit(from.kept);
        runs.journalMade = true;
        if (notes.journalMade) notes.journalMade(made);
      });
    }
    std::optional<ReplayDrive> drive;
    // The folder as the live runs had it where a replay takes their keys.
    const std::vector<std::size_t> states = from.kept.stateLines();
    if (journal) {
      if (notes.journalStarted) notes.journalStarted(*journal);
      journal->holdWrites(from.lines > 0);
      watchKeys(host, *journal, history, [&](std::size_t line) {
        if (drive && host.replaying() && std::find(states.begin(), states.end(), line) != states.end()) {
          from.kept.stateAt(line).putBack(drive->scratch());
        }
      });
    }
    std::set<std::string> replayWrote;
    host.beforeWrite = [&](const fs::path& file) {
      if (host.replaying()) {
        replayWrote.insert(file.string());
      } else {
        kept.keep(startFolder, file);
      }
    };

    if (from.lines > 0) {
      try {
        drive.emplace(startFolder, from.kept);
      } catch (const fs::filesystem_error& failure) {
        std::fprintf(stderr, "pentra2: cannot replay the keys: %s\n", failure.what());
        break;
      }
    }
    history.beginRun(from.lines);
    host.replayFirst(history.script(from.lines), from.message, [&] {
      if (drive) {
        kept.noteState(from.lines, startFolder, drive->scratch(), replayWrote);
        drive->goLive();
      }
      if (journal) journal->holdWrites(false);
      history.goLive();
    });
    StopKind stoppedBy = StopKind::Quit;
    std::string stopText;
    status = runProgram(host, drive ? drive->root() : startFolder, program, &stoppedBy, &stopText);
    const RunRequest request = host.takeRequest();
    const bool closed = host.closeRequested();
    drive.reset();
    runs.journalMade = false;
    const std::string stop = stopName(stoppedBy, closed || request != RunRequest::Nothing);
    if (journal) finishJournal(*journal, history, from, stop);
    if (notes.runEnded) notes.runEnded(journal.get(), stoppedBy, stop);

    const bool askToGoOn = request == RunRequest::Nothing && !closed && asksToGoOn(stoppedBy, notes) && journal &&
                           !journal->path().empty();
    const std::optional<CommandHistory::Step> next = nextStep(host, history, request, askToGoOn, stopText);
    if (!next || !journal) break;
    from = Continuation{journal->path().filename().string(), next->lines, kept, next->message};
  }
  return status;
}
