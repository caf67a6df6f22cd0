#include "host/replay/command_history.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "device/program.h"
#include "editor/editor.h"
#include "host/headless/headless_host.h"
#include "host/keys/key_journal.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Taken {
  std::string line;
  KeyReader reader;
};

// The program run on the headless host with script, its journal telling
// history each line: what the window does.
void runWithHistory(const std::string& script, CommandHistory& history) {
  TempFolder folder("history", {"pxdat", "pxpic"});
  std::ofstream(folder.path() / "pxdat" / "PENTRA2.DAT") << " 4 \r\n 24 \r\n 2 \r\n 513 \r\n 1027 \r\n 1541 \r\n";
  HeadlessOptions options;
  options.script = itemsOf(script);
  std::ostringstream console;
  options.console = &console;
  HeadlessHost host(std::move(options));
  auto journal = KeyJournal::startFor(host, folder.path());
  journal->onLine([&](const std::string& line, const KeyEvent& key, KeyReader reader) { history.took(line, key, reader); });
  history.beginRun(0);
  runProgram(host, folder.path(), runEditor);
}

std::vector<std::size_t> firstLines(const CommandHistory& history) {
  std::vector<std::size_t> lines;
  for (const auto& command : history.commands()) lines.push_back(command.firstLine);
  return lines;
}

std::vector<std::string> names(const CommandHistory& history) {
  std::vector<std::string> all;
  for (const auto& command : history.commands()) all.push_back(command.name);
  return all;
}

// A command is the key the command loop takes and all the program takes
// until its next command read; the title's key is none.
TEST(CommandHistoryTest, TheProgramsKeysAreCutIntoCommands) {
  struct Case {
    std::string script;
    std::vector<std::size_t> firstLines;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases{
      {"{Enter}", {}, {}},
      {"{Enter}6 4", {1, 2, 3}, {"move", "line", "move"}},
      {"{Enter}i9{Enter}c40{Enter}+", {1, 4, 8}, {"circle", "colour", "next colour"}},
      {"{Enter}6sAB{Enter}{Enter}4", {1, 2, 7}, {"move", "Save AB", "move"}},
      // Line editing shows in the name as it was typed.
      {"{Enter}sAX{Backspace}B{Enter}{Enter}", {1}, {"Save AB"}},
      {"{Enter}lnosuch{Enter} ", {1}, {"Load nosuch"}},
      {"{Enter}66q", {1, 2, 3}, {"move", "move", "quit"}},
  };
  for (const Case& c : cases) {
    CommandHistory history;
    runWithHistory(c.script, history);
    EXPECT_EQ(firstLines(history), c.firstLines) << c.script;
    EXPECT_EQ(names(history), c.names) << c.script;
    EXPECT_EQ(history.done(), c.firstLines.size()) << c.script;
    EXPECT_EQ(history.lines().size(), history.taken()) << c.script;
  }
}

// Feeds history a run's lines as the program takes them.
void take(CommandHistory& history, const std::vector<Taken>& keys) {
  for (const Taken& key : keys) {
    const std::string text = key.line.substr(key.line.find('}') == std::string::npos ? 0 : key.line.find('}') + 1);
    history.took(key.line + "\n", KeyEvent{static_cast<std::uint8_t>(text[0]), 0}, key.reader);
  }
}

const std::vector<Taken> kRun{{"{wait 9}x", KeyReader::Poll}, {"6", KeyReader::Poll}, {"i", KeyReader::Poll},
                              {"5", KeyReader::Wait},        {"\r", KeyReader::Wait}, {"{wait 3} ", KeyReader::Poll},
                              {"4", KeyReader::Poll}};

// A new run replays the prefix, goes live: what the history then holds.
void replayPrefix(CommandHistory& history, std::size_t lines) {
  history.beginRun(lines);
  std::vector<Taken> prefix(kRun.begin(), kRun.begin() + static_cast<long>(lines));
  take(history, prefix);
  history.goLive();
}

TEST(CommandHistoryTest, UndoAndRedoStepThroughTheCommandsUntilANewOne) {
  CommandHistory history;
  history.beginRun(0);
  take(history, kRun);
  ASSERT_EQ(firstLines(history), (std::vector<std::size_t>{1, 2, 5, 6}));
  // Undo to the first command, one at a time.
  const std::vector<std::pair<std::size_t, std::string>> undos{
      {6, "Undone: move"}, {5, "Undone: line"}, {2, "Undone: circle"}, {1, "Undone: move"}};
  for (const auto& [lines, message] : undos) {
    const auto step = history.undo();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->lines, lines);
    EXPECT_EQ(step->message, message);
    replayPrefix(history, step->lines);
    EXPECT_TRUE(history.canRedo());
  }
  EXPECT_FALSE(history.undo());
  EXPECT_FALSE(history.canUndo());
  EXPECT_EQ(history.script(1), "{wait 9}x\n");
  // Redo gives them back in order, the last one up to the end of the run.
  for (const std::size_t lines : {2u, 5u, 6u, 7u}) {
    const auto step = history.redo();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->lines, lines);
    replayPrefix(history, step->lines);
  }
  EXPECT_FALSE(history.redo());
  // Undone twice, then a key of the run's own: nothing is left to redo.
  replayPrefix(history, history.undo()->lines);
  replayPrefix(history, history.undo()->lines);
  take(history, {{"8", KeyReader::Poll}});
  EXPECT_FALSE(history.redo());
  EXPECT_EQ(firstLines(history), (std::vector<std::size_t>{1, 2, 5}));
  EXPECT_EQ(history.script(99), "{wait 9}x\n6\ni\n5\n\r\n8\n");
}

TEST(CommandHistoryTest, GoingOnIsFromBeforeTheLastCommand) {
  CommandHistory history;
  history.beginRun(0);
  EXPECT_FALSE(history.beforeLast());
  take(history, {kRun.begin(), kRun.begin() + 5});
  const auto step = history.beforeLast();
  ASSERT_TRUE(step);
  EXPECT_EQ(step->lines, 2u);
  EXPECT_EQ(step->message, "Gone on from before circle");
}

// Ctrl+Z and Ctrl+Y are the host's only while the command loop waits.
TEST(CommandHistoryTest, TheProgramAwaitsACommandOnlyInTheCommandLoop) {
  CommandHistory history;
  history.beginRun(0);
  history.tookNothing(KeyReader::Poll);
  EXPECT_FALSE(history.awaitsCommand()) << "the title";
  take(history, {kRun[0]});
  history.tookNothing(KeyReader::Poll);
  EXPECT_TRUE(history.awaitsCommand());
  take(history, {kRun[2]});
  EXPECT_FALSE(history.awaitsCommand()) << "a command runs";
  history.tookNothing(KeyReader::Wait);
  EXPECT_FALSE(history.awaitsCommand()) << "a question";
}

// A run that goes on from a journal has its commands named from the lines,
// and keeps the ones after its replay for redo.
TEST(CommandHistoryTest, ARestoredRunIsNamedAsItIsReplayed) {
  CommandHistory history;
  std::vector<std::string> lines;
  for (const Taken& key : kRun) lines.push_back(key.line + "\n");
  history.restore(lines, {1, 2, 5, 6});
  replayPrefix(history, 6);
  EXPECT_EQ(names(history), (std::vector<std::string>{"move", "circle", "line", "move"}));
  EXPECT_EQ(history.undo()->message, "Undone: line");
  EXPECT_EQ(history.redo()->lines, 7u);
  EXPECT_EQ(history.redo()->message, "Redone: move");
}

}  // namespace
