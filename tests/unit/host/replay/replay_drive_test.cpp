#include "host/replay/replay_drive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::set<std::string> filesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(entry.path().lexically_relative(folder).string() + (entry.is_directory() ? "/" : ""));
  }
  return names;
}

// The scratch drive is the folder as the first run of the chain found it:
// each file as it was before the first write over it, the files made since
// left out, the journals not there.
TEST(ReplayDriveTest, TheScratchDriveIsTheFolderAsTheChainFoundIt) {
  TempFolder start("drive");
  const fs::path journals = start.path() / "PENTRA2.JNL";
  write(start.path() / "pxdat/PENTRA2.DAT", "title");
  write(start.path() / "pxpic/A.PIC", "a1");
  write(journals / "first.keys", "keys");
  // The first run replaces A.PIC twice and makes B.PIC.
  KeptFiles first(journals / "first.keys");
  first.keep(start.path(), "pxpic/A.PIC");
  write(start.path() / "pxpic/A.PIC", "a2");
  first.keep(start.path(), "pxpic/A.PIC");
  write(start.path() / "pxpic/A.PIC", "a3");
  first.keep(start.path(), "pxpic/B.PIC");
  write(start.path() / "pxpic/B.PIC", "b1");
  // The second run, which went on from it, makes C.PIC and replaces B.PIC.
  KeptFiles second(journals / "second.keys");
  second.inherit(KeptFiles(journals / "first.keys"));
  second.keep(start.path(), "pxpic/C.PIC");
  write(start.path() / "pxpic/C.PIC", "c1");
  second.keep(start.path(), "pxpic/B.PIC");
  write(start.path() / "pxpic/B.PIC", "b2");

  // Twice: a drive leaves nothing behind for the next.
  for (int run = 0; run < 2; ++run) {
    ReplayDrive drive(start.path(), second);
    EXPECT_EQ(filesIn(drive.root()),
              (std::set<std::string>{"PENTRA2.JNL/", "pxdat/", "pxdat/PENTRA2.DAT", "pxpic/", "pxpic/A.PIC"}));
    EXPECT_EQ(bytesOf(drive.root() / "pxpic/A.PIC"), "a1");
    // The replay's writes go to the scratch drive.
    write(drive.root() / "pxpic/D.PIC", "d");
    EXPECT_FALSE(fs::exists(start.path() / "pxpic/D.PIC"));
    drive.goLive();
    EXPECT_EQ(fs::canonical(drive.root()), fs::canonical(start.path()));
    EXPECT_EQ(bytesOf(drive.root() / "pxpic/A.PIC"), "a3");
  }
  // Nothing of the drives is left, and the folder is as the runs left it.
  EXPECT_EQ(filesIn(journals), (std::set<std::string>{"first.keys", "first.keys.before/", "first.keys.before/.absent",
                                                      "first.keys.before/pxpic/", "first.keys.before/pxpic/A.PIC",
                                                      "second.keys.before/", "second.keys.before/.absent",
                                                      "second.keys.before/pxpic/", "second.keys.before/pxpic/A.PIC"}));
  EXPECT_EQ(bytesOf(start.path() / "pxpic/B.PIC"), "b2");
}

// What a crashed program left is removed; a running replay's drive stays.
TEST(ReplayDriveTest, AScratchDriveLeftBehindIsRemoved) {
  TempFolder start("drive");
  const fs::path journals = start.path() / "PENTRA2.JNL";
  write(journals / "replay-ABC123/pxpic/A.PIC", "left");
  fs::create_directory_symlink(journals / "replay-ABC123", journals / "replay-ABC123.drive");
  write(journals / "replay-notes.txt", "kept");
  const KeptFiles none;
  ReplayDrive running(start.path(), none);
  {
    ReplayDrive next(start.path(), none);
    EXPECT_TRUE(fs::exists(running.scratch()));
  }
  EXPECT_FALSE(fs::exists(journals / "replay-ABC123"));
  EXPECT_FALSE(fs::is_symlink(journals / "replay-ABC123.drive"));
  EXPECT_TRUE(fs::exists(journals / "replay-notes.txt"));
  EXPECT_TRUE(fs::exists(running.scratch()));
}

TEST(ReplayDriveTest, KeptFilesAreReadBackFromTheJournalFolder) {
  TempFolder start("drive");
  write(start.path() / "pxpic/A.PIC", "a1");
  const fs::path journal = start.path() / "PENTRA2.JNL/run.keys";
  KeptFiles kept(journal);
  EXPECT_TRUE(kept.empty());
  kept.keep(start.path(), "pxpic/A.PIC");
  kept.keep(start.path(), "pxpic/N.PIC");
  write(start.path() / "pxpic/A.PIC", "a2");
  write(start.path() / "pxpic/N.PIC", "n");
  const KeptFiles read(journal);
  EXPECT_FALSE(read.empty());
  TempFolder scratch("scratch");
  read.fillScratch(start.path(), scratch.path());
  EXPECT_EQ(filesIn(scratch.path()), (std::set<std::string>{"PENTRA2.JNL/", "pxpic/", "pxpic/A.PIC"}));
  EXPECT_EQ(bytesOf(scratch.path() / "pxpic/A.PIC"), "a1");
}

// An undone Save leaves its file: a later replay finds it where the live
// run after the undo found it, and only from there on.
TEST(ReplayDriveTest, AReplayFindsTheFolderAsTheLiveRunsHadIt) {
  TempFolder start("drive");
  const fs::path journals = start.path() / "PENTRA2.JNL";
  write(start.path() / "pxpic/A.PIC", "a1");
  // The first run saves X and replaces A; both Saves are undone to line 7.
  KeptFiles first(journals / "first.keys");
  first.keep(start.path(), "pxpic/X.PIC");
  write(start.path() / "pxpic/X.PIC", "x1");
  first.keep(start.path(), "pxpic/A.PIC");
  write(start.path() / "pxpic/A.PIC", "a2");
  KeptFiles second(journals / "second.keys");
  second.inherit(first);
  {
    ReplayDrive drive(start.path(), first);
    write(drive.scratch() / "pxpic/B.PIC", "b");  // the replay saves B; the folder has none
    second.noteState(7, start.path(), drive.scratch(), {"pxpic/B.PIC"});
  }
  EXPECT_EQ(second.stateLines(), std::vector<std::size_t>{7});
  TempFolder scratch("scratch");
  second.stateAt(7).putBack(scratch.path());
  EXPECT_EQ(filesIn(scratch.path()), (std::set<std::string>{"pxpic/", "pxpic/A.PIC", "pxpic/X.PIC"}));
  EXPECT_EQ(bytesOf(scratch.path() / "pxpic/A.PIC"), "a2");
  EXPECT_EQ(bytesOf(scratch.path() / "pxpic/X.PIC"), "x1");
  // A run after it keeps the state; one that goes live at line 7 or before
  // puts its own in place of it.
  KeptFiles third(journals / "third.keys");
  third.inherit(second);
  EXPECT_EQ(third.stateLines(), std::vector<std::size_t>{7});
  EXPECT_EQ(bytesOf(journals / "third.keys.before/.at/7/pxpic/X.PIC"), "x1");
  {
    ReplayDrive drive(start.path(), third);
    third.noteState(5, start.path(), drive.scratch(), {});
  }
  EXPECT_EQ(third.stateLines(), std::vector<std::size_t>{5});
  EXPECT_EQ(second.stateLines(), std::vector<std::size_t>{7});
}

}  // namespace
