// The runs of the program in the window: the first, then one for each undo,
// redo and "go on" after a report or a break (host/replay/undo_runs.h).
#pragma once
#include <filesystem>
#include <optional>

#include "host/replay/undo_runs.h"
#include "host/window/sdl_host.h"

// Sets the host's wantsRequest and nothingToDo to ask runs.
void answerRequests(SdlHost& host, UndoRuns& runs);

// On the program's thread. resume: the journal of a run to go on from (its
// keys replayed up to the command that ended it), else a fresh start.
// Returns the exit status.
int runInWindow(SdlHost& host, UndoRuns& runs, const std::filesystem::path& startFolder,
                const std::optional<std::filesystem::path>& resume);
