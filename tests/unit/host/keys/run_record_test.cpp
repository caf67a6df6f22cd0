/*
 * Checks the record kept beside a key journal: how the run stopped, the lines its commands began
 * at and the journal it went on from. Records go out through recordText and writeRecord and come
 * back through parseRecord and readRecord, so the pairs must agree. Further tests turn a record
 * into the number of lines a resumed run replays, cut a journal's text into lines and pick a
 * folder's newest journal.
 */
#include "host/keys/run_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(RunRecordTest, ARecordIsReadBackAsWritten) {
  const std::vector<RunRecord> records{
      {"", 0, "quit", {}},
      {"", 0, "error", {1, 4, 8}},
      {"2025-03-14_15-04-05.keys", 57, "break", {1, 2, 56}},
  };
  TempFolder folder("record");
  for (const RunRecord& record : records) {
    EXPECT_EQ(parseRecord(recordText(record)), record) << recordText(record);
    // The same name serves for every record, so a write must replace the earlier one whole.
    writeRecord(folder.path() / "run.keys", record);
    EXPECT_EQ(readRecord(folder.path() / "run.keys"), record);
  }
  // Lines count from 1 in the file.
  EXPECT_EQ(recordText(records[2]), "continues 2025-03-14_15-04-05.keys 57\nstop break\ncommands 2 3 57\n");
  EXPECT_FALSE(readRecord(folder.path() / "none.keys"));
}

// Retention asks each journal which it went on from: the first line alone
// tells, however many commands the record lists after it.
TEST(RunRecordTest, TheContinuedJournalIsReadFromTheFirstLine) {
  TempFolder folder("record-continues");
  std::vector<std::size_t> commands(20000);
  for (std::size_t i = 0; i < commands.size(); ++i) commands[i] = i;
  writeRecord(folder.path() / "later.keys", {"2025-03-14_15-04-05.keys", 57, "error", commands});
  writeRecord(folder.path() / "first.keys", {"", 0, "quit", commands});
  EXPECT_EQ(continuedJournalOf(folder.path() / "later.keys"), "2025-03-14_15-04-05.keys");
  // A run that continued nothing and a missing record both give the empty string.
  EXPECT_EQ(continuedJournalOf(folder.path() / "first.keys"), "");
  EXPECT_EQ(continuedJournalOf(folder.path() / "none.keys"), "");
}

// A link planted at the record's name is not written through.
TEST(RunRecordTest, ARecordIsNeverWrittenThroughALink) {
  TempFolder folder("record-link");
  const fs::path target = folder.path() / "target.txt";
  std::ofstream(target) << "theirs\n";
  // writeRecord takes the journal's path and adds .run, so the link must sit at that name.
  fs::create_symlink(target, folder.path() / "run.keys.run");
  writeRecord(folder.path() / "run.keys", {"", 0, "quit", {1}});
  std::ifstream in(target);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "theirs\n");
}

TEST(RunRecordTest, TextThatIsNoRecordIsRefused) {
  // In order: no text, no stop line, stop without its word, a command line below 1, a number that
  // is none, an unknown line, and continues without its line count.
  for (const std::string text : {"", "commands 1 2\n", "stop\n", "stop quit\ncommands 0\n", "stop quit\ncommands 1 x\n",
                                 "stop quit\nsomething else\n", "continues a.keys\nstop quit\n"}) {
    EXPECT_FALSE(parseRecord(text)) << text;
  }
}

// A run that went on from another: before the command that ended it,
// unless a close ended it (or there is no record: a crash).
TEST(RunRecordTest, AResumedRunReplaysUpToTheCommandThatEndedIt) {
  struct Case {
    std::optional<RunRecord> record;
    std::size_t lines;
  };
  const std::vector<Case> cases{
      {std::nullopt, 9},
      {RunRecord{"", 0, "quit", {1, 5, 8}}, 8},
      {RunRecord{"", 0, "error", {1, 5}}, 5},
      {RunRecord{"", 0, "break", {1, 5}}, 5},
      {RunRecord{"", 0, "close", {1, 5, 8}}, 9},
      {RunRecord{"", 0, "quit", {}}, 9},
  };
  for (const Case& c : cases) EXPECT_EQ(resumeLines(c.record, 9), c.lines) << (c.record ? recordText(*c.record) : "none");
}

TEST(RunRecordTest, AJournalsKeyLinesLeaveOutTheLastWaitsAndACutItem) {
  EXPECT_EQ(journalKeyLines("{wait 3}{Enter}\n6\n{wait 2} \n{wait 40}\n"),
            (std::vector<std::string>{"{wait 3}{Enter}\n", "6\n", "{wait 2} \n"}));
  // The cut item takes its wait with it, while a bare q at the end is a whole key and gains its
  // newline.
  EXPECT_EQ(journalKeyLines("{Enter}\n{wait 2}{Ent"), (std::vector<std::string>{"{Enter}\n"}));
  EXPECT_EQ(journalKeyLines("{Enter}\nq"), (std::vector<std::string>{"{Enter}\n", "q\n"}));
  EXPECT_TRUE(journalKeyLines("").empty());
}

TEST(RunRecordTest, TheNewestJournalIsTheLastWritten) {
  TempFolder folder("record");
  EXPECT_FALSE(newestJournal(folder.path()));
  const auto write = [&](const std::string& name, int secondsAgo) {
    std::ofstream(folder.path() / name) << "q";
    // Times are set by hand, since files made this quickly could share one.
    fs::last_write_time(folder.path() / name, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
  };
  write("2025-03-14_15-04-05.keys", 10);
  write("2025-03-14_15-04-01.keys", 5);
  // Newer than both journals, yet passed over: one is a record, the other's name is no date and
  // time.
  write("2025-03-14_15-04-09.keys.run", 1);
  write("notes.keys", 0);
  EXPECT_EQ(newestJournal(folder.path()), folder.path() / "2025-03-14_15-04-01.keys");
}

}  // namespace
