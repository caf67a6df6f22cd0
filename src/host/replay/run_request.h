// What a host's undo and redo keys ask for: the run ends, and the next one
// replays to the command before (undo) or after (redo).
#pragma once

enum class RunRequest { Nothing, Undo, Redo };
