#include "app/window/window_runs.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "device/program.h"
#include "device/upper_case.h"
#include "editor/editor.h"
#include "host/keys/key_journal.h"
#include "host/replay/command_history.h"
#include "host/replay/host_message.h"
#include "host/replay/kept_files.h"
#include "host/replay/replay_drive.h"
#include "host/replay/run_record.h"

namespace fs = std::filesystem;

namespace {

// pentra2-headless beside this program, else the one on the PATH.
std::string headlessProgram() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  const fs::path beside = self.parent_path() / "pentra2-headless";
  if (!error && access(beside.c_str(), X_OK) == 0) return beside.string();
  return "pentra2-headless";
}

// The title image is looked for as the program does, without regard to case.
bool hasTitleImage(const fs::path& folder) {
  std::error_code error;
  for (const auto& data : fs::directory_iterator(folder, error)) {
    if (upperCase(data.path().filename().string()) != "PXDAT") continue;
    for (const auto& file : fs::directory_iterator(data.path(), error)) {
      if (upperCase(file.path().filename().string()) == "PENTRA2.DAT") return true;
    }
  }
  return false;
}

std::string stopName(StopKind kind, bool closed) {
  switch (kind) {
    case StopKind::Error: return "error";
    case StopKind::Break: return "break";
    default: return closed ? "close" : "quit";
  }
}

// Where the next run starts from: the run before it (its journal, the lines
// of it replayed, the files it kept) and the title message.
struct Continuation {
  std::string journal;
  std::size_t lines = 0;
  KeptFiles kept;
  std::string message;
};

// The earlier run of journal, to go on from before the command that ended it.
Continuation resumed(CommandHistory& history, const fs::path& journal) {
  std::vector<std::string> lines = readJournalKeyLines(journal);
  const std::optional<RunRecord> record = readRecord(journal);
  const std::size_t replayed = resumeLines(record, lines.size());
  // The q is not kept for redo: it would end the program again.
  if (record && record->stop == "quit") lines.resize(replayed);
  history.restore(std::move(lines), record ? record->commandLines : std::vector<std::size_t>{});
  return Continuation{journal.filename().string(), replayed, KeptFiles(journal), "Resumed " + journal.filename().string()};
}

}  // namespace

// The run's journal fed by the program's keys, and the history by it;
// taking is told the line each key is before the history hears of it.
void watchKeys(SdlHost& host, KeyJournal& journal, CommandHistory& history,
               std::function<void(std::size_t line)> taking) {
  host.ownFilesBytes = [&journal](const fs::path& folder) { return journal.bytesOn(folder); };
  journal.onLine([&history, taking](const std::string& line, const KeyEvent& key, KeyReader reader) {
    taking(history.taken());
    history.took(line, key, reader);
  });
  const KeyWatch journalWatch = journal.watch();
  host.keys.watch(KeyWatch{[&history, journalWatch](const std::optional<KeyEvent>& key, KeyReader reader) {
                             journalWatch.took(key, reader);
                             if (!key) history.tookNothing(reader);
                           },
                           journalWatch.waited});
}

// The journal finished and its record beside it; after a report or a break
// the rescue command on standard error, as without undo.
void finishJournal(KeyJournal& journal, const CommandHistory& history, const Continuation& from,
                   const std::string& stop, const fs::path& startFolder) {
  journal.finish();
  if (journal.path().empty()) return;
  std::vector<std::size_t> commandLines;
  for (const auto& command : history.commands()) commandLines.push_back(command.firstLine);
  writeRecord(journal.path(), RunRecord{from.journal, from.lines, stop, commandLines});
  if (stop == "error" || stop == "break") std::cerr << rescueAdvice(journal, startFolder, headlessProgram());
}

// Where the next run replays to: an undo's or a redo's place, or, after a
// report or a break when Enter answers the host's message (askToGoOn),
// before the command that stopped the run; nullopt: no next run.
std::optional<CommandHistory::Step> nextStep(SdlHost& host, CommandHistory& history, SdlHost::Request request,
                                             bool askToGoOn, const std::string& stopText) {
  if (askToGoOn) {
    const std::optional<CommandHistory::Step> before = history.beforeLast();
    const std::string command = before ? history.commands()[history.done() - 1].name : "";
    if (host.askGoOn(stopMessage(stopText, command))) return before ? *before : CommandHistory::Step{};
    request = host.takeRequest();
  }
  if (request == SdlHost::Request::Undo) return history.undo();
  if (request == SdlHost::Request::Redo) return history.redo();
  return std::nullopt;
}

void answerRequests(SdlHost& host, WindowRuns& runs) {
  host.wantsRequest = [&runs](SdlHost::Request request, bool fromCtrl) {
    if (!runs.journalMade || (fromCtrl && !runs.history.awaitsCommand())) return false;
    return request == SdlHost::Request::Undo ? runs.history.canUndo() : runs.history.canRedo();
  };
}

int runInWindow(SdlHost& host, WindowRuns& runs, const fs::path& startFolder, const std::optional<fs::path>& resume) {
  const bool journals = journalsWanted(std::getenv("PENTRA2_JOURNAL"));
  CommandHistory& history = runs.history;
  std::atomic<bool>& journalMade = runs.journalMade;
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
        journalMade = true;
      });
    }
    std::optional<ReplayDrive> drive;
    // The folder as the live runs had it where a replay takes their keys.
    const std::vector<std::size_t> states = from.kept.stateLines();
    if (journal) {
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
        std::cerr << "pentra2: cannot replay the keys: " << failure.what() << "\n";
        break;
      }
    }
    history.beginRun(from.lines);
    host.replayFirst(history.script(from.lines), from.message, [&] {
      if (drive) {
        kept.noteState(from.lines, startFolder, drive->scratch(), replayWrote);
        drive->goLive();
      }
      history.goLive();
    });
    StopKind stoppedBy = StopKind::Quit;
    std::string stopText;
    status = runProgram(host, drive ? drive->root() : startFolder, runEditor, &stoppedBy, &stopText);
    SdlHost::Request request = host.takeRequest();
    const bool closed = host.closeRequested();
    drive.reset();
    journalMade = false;
    const bool stopped = stoppedBy == StopKind::Error || stoppedBy == StopKind::Break;
    if (journal) {
      finishJournal(*journal, history, from, stopName(stoppedBy, closed || request != SdlHost::Request::Nothing),
                    startFolder);
    }
    if (stoppedBy == StopKind::Error && !hasTitleImage(startFolder)) {
      std::cerr << "pentra2: this folder has no title image pxdat/PENTRA2.DAT; pentra2-start makes a drawing "
                   "folder with one (~/Pentra2/) and starts the program there\n";
    }

    const bool askToGoOn = request == SdlHost::Request::Nothing && stopped && !closed && journal &&
                           !journal->path().empty();
    const std::optional<CommandHistory::Step> next = nextStep(host, history, request, askToGoOn, stopText);
    if (!next || !journal) break;
    from = Continuation{journal->path().filename().string(), next->lines, kept, next->message};
  }
  return status;
}
