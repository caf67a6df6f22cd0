/*
 * Checks how file names are shown in the 8.3 form of DOS and found again under it. fitsShortName
 * decides whether a name can stand as it is; shortAliases takes a whole folder and gives numbered
 * aliases to the names that cannot, or that equal an earlier one but for case. The first tests
 * call these two on plain lists. The later ones write real files, list them through Drive and open
 * the listed names through a DataFile.
 */
#include "device/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "device/data_file.h"
#include "device/drive.h"
#include "device/upper_case.h"
#include "fake_host.h"
#include "temp_folder.h"
#include "test_site.h"

namespace {

// The limits are eight characters before the one dot and three after it: ABCDEFGH.ABC just fits,
// ABCDEFGHI.PIC and A.PICT are each one too long. An alias such as A~1.PIC is itself a name that
// fits.
TEST(ShortNames, WhatFits) {
  for (std::string name : {"TESTER.PIC", "tester.pic", "A", "PXPIC", "ABCDEFGH.ABC", "A~1.PIC"}) {
    EXPECT_TRUE(fitsShortName(name)) << name;
  }
  // A blank is no character of a short name: "abc .pic" would list as ABC.PIC.
  for (std::string name : {"kcachegrind_xtree.pic", "ABCDEFGHI.PIC", "A.PICT", "a.b.c", "abc.", "a+b.pic",
                           "caf\xc3\xa9.pic", "tab\there", ".hidden", "", "MY PIC.PIC", "abc .pic", " abc.pic",
                           "abc.p c", "abc.pi "}) {
    EXPECT_FALSE(fitsShortName(name)) << name;
  }
}

// An alias keeps up to six usable characters of the base, then ~ and the lowest free number.
// a+b=c.pic loses + and = and becomes ABC~1.PIC; +++.pic has nothing left before the ~. In
// archive.tar.gz the last dot starts the extension.
TEST(ShortNames, AliasesNumberedInByteOrderAroundTheNamesShown) {
  const std::vector<std::string> folder = {"kcachegrind_xtree.pic", "QUEEN.PIC", "KCACHE~2.PIC",
                                           "kcachegrind_other.pic", "a+b=c.pic", "archive.tar.gz",
                                           "+++.pic", "caf\xc3\xa9.pic", "Long Folder Name"};
  // Holds only the names that need an alias; QUEEN.PIC and KCACHE~2.PIC fit and must be absent
  // from the result.
  const std::map<std::string, std::string> expected = {
      {"kcachegrind_other.pic", "KCACHE~1.PIC"},  // first in byte order
      {"kcachegrind_xtree.pic", "KCACHE~3.PIC"},  // ~2 is a name of the folder
      {"a+b=c.pic", "ABC~1.PIC"},
      {"archive.tar.gz", "ARCHIV~1.GZ"},
      {"+++.pic", "~1.PIC"},
      {"caf\xc3\xa9.pic", "CAF~1.PIC"},
      {"Long Folder Name", "LONGFO~1"},
  };
  EXPECT_EQ(shortAliases(folder), expected);
  std::vector<std::string> reversed(folder.rbegin(), folder.rend());
  EXPECT_EQ(shortAliases(reversed), expected);
}

// Of names equal without case the first in byte order keeps its name (the
// all upper-case one sorts first), whatever order the folder gives them in.
TEST(ShortNames, CaseTwinsAfterTheFirstInByteOrderGetAliases) {
  struct Case {
    std::vector<std::string> folder;
    std::map<std::string, std::string> expected;
  };
  // In the second case DUP.PIC sorts first and stays, Dup.pic takes ~1 and dup.pic ~2. Real names
  // are avoided too: with DUP~1.PIC in the folder, dup.pic goes on to ~2. In the fifth, "abc .pic"
  // takes ~1 ahead of abc.pic because a blank sorts before a dot.
  const std::vector<Case> cases = {
      {{"dup.pic", "DUP.PIC"}, {{"dup.pic", "DUP~1.PIC"}}},
      {{"dup.pic", "Dup.pic", "DUP.PIC"}, {{"Dup.pic", "DUP~1.PIC"}, {"dup.pic", "DUP~2.PIC"}}},
      {{"dup.pic", "Dup.Pic"}, {{"dup.pic", "DUP~1.PIC"}}},
      {{"dup.pic", "DUP.PIC", "DUP~1.PIC"}, {{"dup.pic", "DUP~2.PIC"}}},
      {{"abc .pic", "ABC.PIC", "abc.pic"}, {{"abc .pic", "ABC~1.PIC"}, {"abc.pic", "ABC~2.PIC"}}},
      {{"sub", "SUB", "Sub"}, {{"Sub", "SUB~1"}, {"sub", "SUB~2"}}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(shortAliases(test.folder), test.expected) << test.folder.front();
    std::vector<std::string> reversed(test.folder.rbegin(), test.folder.rend());
    EXPECT_EQ(shortAliases(reversed), test.expected) << test.folder.front();
  }
}

// The ~ and the number count towards the eight characters of the base: PICTUR~9 fills them, so the
// tenth name gives up a letter and becomes PICTU~10.
TEST(ShortNames, FromTheTenthOnTheBaseIsShorter) {
  std::vector<std::string> folder;
  // Starting at 100 keeps three digits throughout, so byte order is counting order; from 0, number
  // 10 would sort before number 2.
  for (int i = 0; i < 12; ++i) folder.push_back("picture_number_" + std::to_string(100 + i) + ".pic");
  const auto aliases = shortAliases(folder);
  EXPECT_EQ(aliases.at(folder[0]), "PICTUR~1.PIC");
  EXPECT_EQ(aliases.at(folder[8]), "PICTUR~9.PIC");
  EXPECT_EQ(aliases.at(folder[9]), "PICTU~10.PIC");
  EXPECT_EQ(aliases.at(folder[11]), "PICTU~12.PIC");
}

// The drive lists the alias and opens the file it stands for; names that
// fit are listed and opened as they are.
TEST(ShortNames, TheDriveListsAndOpensAliases) {
  TempFolder root{"pentra2-alias", {"pxpic"}};
  std::ofstream(root.path() / "pxpic" / "kcachegrind_xtree.pic", std::ios::binary) << " 7 \r\n";
  std::ofstream(root.path() / "pxpic" / "queen.pic", std::ios::binary) << " 8 \r\n";
  std::filesystem::create_directory(root.path() / "pxpic" / "old drawings");
  std::ofstream(root.path() / "pxpic" / "old drawings" / "A.PIC", std::ios::binary) << " 9 \r\n";

  Drive drive(root.path());
  std::vector<std::string> shown;
  for (const auto& entry : drive.listFolder("pxpic\\", kTestSite).entries) shown.push_back(entry.name);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"KCACHE~1.PIC", "OLDDRA~1", "queen.pic"}));

  DataFile file(drive.opener());
  // Case is ignored in the lookup, and an alias also works for a folder within a path: olddra~1
  // leads into "old drawings".
  for (const auto& [name, value] : std::vector<std::pair<std::string, double>>{
           {"pxpic\\kcache~1.pic", 7}, {"pxpic\\QUEEN.PIC", 8}, {"pxpic\\olddra~1\\a.pic", 9}}) {
    file.openForReading(name, kTestSite);
    EXPECT_EQ(file.readNumber(NumberTarget::Single, kTestSite), value) << name;
    file.closeFile(kTestSite);
  }
  // Only the alias given out opens the file: ~2 was not assigned, and a plain cut to eight letters
  // is no name of it.
  EXPECT_EQ(stopCodeOf([&] { file.openForReading("pxpic\\kcache~2.pic", kTestSite); }), 53);
  EXPECT_EQ(stopCodeOf([&] { file.openForReading("pxpic\\kcachegr.pic", kTestSite); }), 53);
}

// Folders with blanks and case twins: every name the listing shows opens
// the one file (or folder) it stands for, and each file is reached.
TEST(ShortNames, EveryListedNameOpensItsOwnFile) {
  struct Entry {
    std::string name;
    bool isFolder = false;
  };
  // Each inner list becomes a fresh folder. In the fourth, DUP~1.PIC is a real file, so Dup.pic
  // and dup.pic must be shown as ~2 and ~3.
  const std::vector<std::vector<Entry>> folders = {
      {{"abc .pic"}},
      {{"abc .pic"}, {"ABC.PIC"}},
      {{"dup.pic"}, {"DUP.PIC"}},
      {{"dup.pic"}, {"Dup.pic"}, {"DUP.PIC"}, {"DUP~1.PIC"}},
      {{"my pic.pic"}, {"MY PIC.PIC"}, {" lead.pic"}, {"abc.p c"}, {"trail .pic"}, {"TRAIL.PIC"}},
      {{"sub", true}, {"SUB", true}, {"Sub.pic"}, {"SUB.PIC"}},
  };
  for (const auto& entries : folders) {
    TempFolder root{"pentra2-twins", {"pxpic"}};
    const std::filesystem::path pxpic = root.path() / "pxpic";
    std::set<int> values;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Entry i holds the number i + 1, so the number read back tells which file a name opened.
      const int value = static_cast<int>(i) + 1;
      values.insert(value);
      std::filesystem::path file = pxpic / entries[i].name;
      // A folder cannot hold a number itself, so it goes into X.PIC inside, and the typed path
      // adds that name again.
      if (entries[i].isFolder) {
        std::filesystem::create_directory(file);
        file /= "X.PIC";
      }
      std::ofstream(file, std::ios::binary) << " " << value << " \r\n";
    }
    Drive drive(root.path());
    DataFile file(drive.opener());
    std::set<int> reached;
    std::set<std::string> shown;
    for (const FolderEntry& entry : drive.listFolder("pxpic\\", kTestSite).entries) {
      // What one reads off the listing, where blanks only fill the columns.
      std::string typed = upperCase(entry.name);
      std::erase(typed, ' ');
      EXPECT_TRUE(shown.insert(typed).second) << "listed twice: " << typed;
      const std::string name = "pxpic\\" + typed + (entry.isFolder ? "\\x.pic" : "");
      const int code = stopCodeOf([&] {
        file.openForReading(name, kTestSite);
        reached.insert(static_cast<int>(file.readNumber(NumberTarget::Single, kTestSite)));
      });
      // Also runs after a stop, so the next name starts with the file closed.
      file.closeFile(kTestSite);
      EXPECT_EQ(code, -1) << "stopped with " << code << ": " << name;
    }
    EXPECT_EQ(reached, values) << entries.front().name;
  }
  // The blank is not typed: ABC is no name of "abc .pic".
  TempFolder root{"pentra2-twins", {"pxpic"}};
  std::ofstream(root.path() / "pxpic" / "abc .pic", std::ios::binary) << " 1 \r\n";
  DataFile file(Drive(root.path()).opener());
  EXPECT_EQ(stopCodeOf([&] { file.openForReading("pxpic\\abc.pic", kTestSite); }), 53);
}

}  // namespace
