/*
 * Records the keys a run takes as lines and groups them into commands, so that a new run can be
 * replayed up to any command. took is the way in: it either steps over a line that is already
 * recorded or cuts the record there and appends. taken_ and done_ are positions in lines_ and
 * commands_; what lies beyond them is what redo can give back. undo, redo and beforeLast change
 * nothing themselves: they return how many lines the next run has to replay, which beginRun is
 * then told.
 */
#include "host/replay/command_history.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "device/scan_codes.h"
#include "host/keys/key_script.h"

namespace {

// The commands that ask for a name, which their own name shows.
bool asksName(const KeyEvent& key) { return key.code == 's' || key.code == 'l' || key.code == 'L'; }

}  // namespace

std::string commandName(const KeyEvent& key) {
  switch (key.code) {
    case 'i': return "circle";
    case 'c': return "colour";
    case '+': return "next colour";
    case '-': return "colour before";
    case 'p': return "colour picked";
    case 'e': return "erase";
    case 'm': return "step";
    case 'd': return "Save box reset";
    case 'n': return "new picture";
    case 'h': return "shade";
    case 'f': return "fill";
    case ' ': return "line";
    case 's': return "Save";
    case 'l':
    case 'L': return "Load";
    case 'q':
    case 'Q':
    case 'x':
    case 'X': return "quit";
    case '4':
    case '6':
    case '8':
    case '2': return "move";
    default: break;
  }
  if (key.code > 32 && key.code < 127) return std::string("key ") + char(key.code);
  return "key";
}

// The record itself stays and only the positions go back to the start. With 0 lines the run is
// live at once, so its first key drops everything recorded.
void CommandHistory::beginRun(std::size_t lines) {
  taken_ = 0;
  done_ = 0;
  titleTaken_ = false;
  live_ = lines == 0;
  awaitsCommand_ = false;
  publish();
}

// A command that began before line stays, even when some of its later lines go. Callers pass a
// line within lines_, since resize would otherwise add empty lines.
void CommandHistory::cutAt(std::size_t line) {
  lines_.resize(line);
  while (!commands_.empty() && commands_.back().firstLine >= line) commands_.pop_back();
}

void CommandHistory::took(const std::string& line, const KeyEvent& key, KeyReader reader) {
  awaitsCommand_ = false;
  // A key of the run's own, or one that a replay takes otherwise than the
  // run it replays: what was recorded after it is gone.
  if (taken_ < lines_.size() && (live_ || lines_[taken_] != line)) cutAt(taken_);
  // At the end of the record the key is new; otherwise the same line stands there already and only
  // the position moves.
  if (taken_ == lines_.size()) lines_.push_back(line);
  const std::size_t at = taken_++;
  if (reader == KeyReader::Poll) {
    if (titleTaken_) startCommand(at, key);
    titleTaken_ = true;
  } else if (done_ > 0 && !commands_[done_ - 1].named) {
    nameOn(commands_[done_ - 1], key);
  }
  publish();
}

// The command at line at: the one recorded there, else a new one (those
// recorded from there on, taken otherwise, are gone).
void CommandHistory::startCommand(std::size_t at, const KeyEvent& key) {
  // The same keys may be taken by other reads than before, so a recorded command can start at
  // another line than this one. It and those after it then no longer fit.
  if (done_ < commands_.size() && commands_[done_].firstLine != at) commands_.resize(done_);
  if (done_ == commands_.size()) commands_.push_back(Command{at, "", true});
  Command& command = commands_[done_++];
  if (command.name.empty()) nameCommand(command, key);
}

// For Save and Load the name ends in a blank, "Save ", and stays open: nameOn adds the typed
// letters behind that blank until Enter.
void CommandHistory::nameCommand(Command& command, const KeyEvent& key) {
  command.name = commandName(key);
  command.named = !asksName(key);
  if (!command.named) command.name += ' ';
}

// A key taken at a question of a command that shows a name: a letter of it.
void CommandHistory::nameOn(Command& command, const KeyEvent& key) {
  if (key.code == code::Enter) {
    command.named = true;
    // Enter without a letter typed leaves "Save ", which becomes "Save".
    if (command.name.back() == ' ') command.name.pop_back();
  } else if (key.code == code::Backspace) {
    // The blank is where erasing stops: "Save T" goes back to "Save " and no further. Typed blanks
    // are not added to the name, so the last blank is the one nameCommand put there.
    if (command.name.back() != ' ') command.name.pop_back();
  } else if (key.code > 32 && key.code < 127) {
    command.name += char(key.code);
  }
}

// Waiting at the title does not count as waiting for a command.
void CommandHistory::tookNothing(KeyReader reader) {
  awaitsCommand_ = reader == KeyReader::Poll && titleTaken_;
}

// Must follow each change of done_ or of the number of commands, because canUndo and canRedo look
// only at these copies.
void CommandHistory::publish() {
  doneShown_ = done_;
  countShown_ = commands_.size();
}

std::optional<CommandHistory::Step> CommandHistory::undo() {
  if (done_ == 0) return std::nullopt;
  const Command& command = commands_[done_ - 1];
  std::string message = "Undone: " + command.name;
  if (command.name.starts_with("Save")) message += " (its file stays)";
  return Step{command.firstLine, message};
}

std::optional<CommandHistory::Step> CommandHistory::redo() {
  if (done_ >= commands_.size()) return std::nullopt;
  // The command to give back ends where the one after it starts, or at the end of the record when
  // it is the last.
  const std::size_t lines = done_ + 1 < commands_.size() ? commands_[done_ + 1].firstLine : lines_.size();
  return Step{lines, "Redone: " + commands_[done_].name};
}

std::optional<CommandHistory::Step> CommandHistory::beforeLast() const {
  if (done_ == 0) return std::nullopt;
  const Command& command = commands_[done_ - 1];
  return Step{command.firstLine, "Gone on from before " + command.name};
}

void CommandHistory::forget(std::size_t lines) {
  if (lines < lines_.size()) cutAt(lines);
  publish();
}

std::string CommandHistory::script(std::size_t lines) const {
  std::string text;
  for (std::size_t i = 0; i < std::min(lines, lines_.size()); ++i) text += lines_[i];
  return text;
}

// commandLines must be in ascending order: an entry that is passed without a match holds up all
// those after it. Keys before the first command are kept as lines but name nothing. The run's
// positions are not touched.
void CommandHistory::restore(std::vector<std::string> lines, const std::vector<std::size_t>& commandLines) {
  lines_ = std::move(lines);
  commands_.clear();
  std::size_t next = 0;  // the next of commandLines
  for (std::size_t at = 0; at < lines_.size(); ++at) {
    KeyEvent key;
    for (const ScriptItem& item : parseKeyScript(lines_[at])) {
      if (const auto* typed = std::get_if<KeyEvent>(&item)) key = *typed;
    }
    if (next < commandLines.size() && commandLines[next] == at) {
      commands_.push_back(Command{at, "", true});
      nameCommand(commands_.back(), key);
      ++next;
    } else if (!commands_.empty() && !commands_.back().named) {
      nameOn(commands_.back(), key);
    }
  }
  publish();
}
