// The runs of the program in the window: the first, then one for each undo,
// redo and "go on" after a stop, each replaying the keys of the one before
// up to a command, with a key journal of its own (host/replay/run_record.h
// says how each journal tells what it continues).
#pragma once
#include <atomic>
#include <filesystem>
#include <optional>

#include "host/replay/command_history.h"
#include "host/window/sdl_host.h"

// What the event thread reads too (whether an undo or redo is to be asked
// for): it outlives the host's run.
struct WindowRuns {
  CommandHistory history;
  std::atomic<bool> journalMade{false};  // undo needs the run's journal
};

// Sets the host's wantsRequest to ask runs.
void answerRequests(SdlHost& host, WindowRuns& runs);

// On the program's thread. resume: the journal of a run to go on from (its
// keys replayed up to the command that ended it), else a fresh start.
// Returns the exit status.
int runInWindow(SdlHost& host, WindowRuns& runs, const std::filesystem::path& startFolder,
                const std::optional<std::filesystem::path>& resume);
