// The keys of a run as the key journal writes them, one line a key, cut
// into commands: a command is a key the command loop takes together with
// everything the program takes until its next command read (a circle's
// radius, a Save's name and border...). The first key read that way is the
// title's; it starts no command, and no undo takes it back.
//
// Undo and redo start a new run that replays the lines up to a command
// (replayTo); the lines after it stay, for redo, until the new run's
// program takes a key of its own. Plain C++: the window and the page keep
// one each, on the thread that runs the program.
#pragma once
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "device/key_queue.h"

class CommandHistory {
 public:
  struct Command {
    std::size_t firstLine = 0;  // the line of its command key
    std::string name;           // "circle", "Save TESTER"...
    bool named = false;         // its name is whole (a Save's name ends with Enter)
  };
  // Where a new run replays to and what it takes back or gives back.
  struct Step {
    std::size_t lines = 0;  // the journal lines the new run replays
    std::string message;    // "Undone: circle", "Redone: Save TESTER"
  };

  // A new run replays the first `lines` lines (0: none), then goes live.
  void beginRun(std::size_t lines);
  // The replay is over: the keys the program takes from now on are new.
  void goLive() { live_ = true; }
  // A key the program took, as its journal line.
  void took(const std::string& line, const KeyEvent& key, KeyReader reader);
  // The program looked for a key and found none.
  void tookNothing(KeyReader reader);

  // The run before the last command that is in effect; the one after it.
  std::optional<Step> undo();
  std::optional<Step> redo();
  // Before the command that the run took last (the one that stopped it).
  std::optional<Step> beforeLast() const;

  // The lines from `lines` on are gone (no redo gives them back).
  void forget(std::size_t lines);

  // The first `lines` lines as one key script.
  std::string script(std::size_t lines) const;
  // Lines of an earlier run, with the lines its commands start at, for a
  // run that goes on from it (--resume); the commands are named from them.
  void restore(std::vector<std::string> lines, const std::vector<std::size_t>& commandLines);

  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<Command>& commands() const { return commands_; }
  // Commands in effect in this run: those taken so far; lines taken so far.
  std::size_t done() const { return done_; }
  std::size_t taken() const { return taken_; }

  // Read by the window's event thread: undo and redo have something to do,
  // and the program waits for a command now (Ctrl+Z and Ctrl+Y are then the
  // host's; at a question they are the program's).
  bool canUndo() const { return doneShown_.load() > 0; }
  bool canRedo() const { return doneShown_.load() < countShown_.load(); }
  bool awaitsCommand() const { return awaitsCommand_.load(); }

 private:
  void cutAt(std::size_t line);
  void startCommand(std::size_t at, const KeyEvent& key);
  static void nameCommand(Command& command, const KeyEvent& key);
  static void nameOn(Command& command, const KeyEvent& key);
  void publish();

  std::vector<std::string> lines_;
  std::vector<Command> commands_;
  std::size_t taken_ = 0;  // lines the run has taken
  std::size_t done_ = 0;   // commands the run has taken
  bool titleTaken_ = false;
  bool live_ = true;
  std::atomic<std::size_t> doneShown_{0};
  std::atomic<std::size_t> countShown_{0};
  std::atomic<bool> awaitsCommand_{false};
};

// What a command key does, as the window title names it ("circle").
std::string commandName(const KeyEvent& key);
