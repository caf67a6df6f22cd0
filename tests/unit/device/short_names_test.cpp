#include "device/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "device/data_file.h"
#include "device/drive.h"
#include "fake_host.h"
#include "temp_folder.h"
#include "test_site.h"

namespace {

TEST(ShortNames, WhatFits) {
  for (std::string name : {"TESTER.PIC", "tester.pic", "A", "PXPIC", "MY PIC.PIC", "ABCDEFGH.ABC", "A~1.PIC"}) {
    EXPECT_TRUE(fitsShortName(name)) << name;
  }
  for (std::string name : {"kcachegrind_xtree.pic", "ABCDEFGHI.PIC", "A.PICT", "a.b.c", "abc.", "a+b.pic",
                           "caf\xc3\xa9.pic", "tab\there", ".hidden", ""}) {
    EXPECT_FALSE(fitsShortName(name)) << name;
  }
}

TEST(ShortNames, AliasesNumberedInByteOrderAroundTheNamesShown) {
  const std::vector<std::string> folder = {"kcachegrind_xtree.pic", "QUEEN.PIC", "KCACHE~2.PIC",
                                           "kcachegrind_other.pic", "a+b=c.pic", "archive.tar.gz",
                                           "+++.pic", "caf\xc3\xa9.pic", "Long Folder Name"};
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

TEST(ShortNames, FromTheTenthOnTheBaseIsShorter) {
  std::vector<std::string> folder;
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
  for (const auto& [name, value] : std::vector<std::pair<std::string, double>>{
           {"pxpic\\kcache~1.pic", 7}, {"pxpic\\QUEEN.PIC", 8}, {"pxpic\\olddra~1\\a.pic", 9}}) {
    file.openForReading(name, kTestSite);
    EXPECT_EQ(file.readNumber(NumberTarget::Single, kTestSite), value) << name;
    file.closeFile(kTestSite);
  }
  EXPECT_EQ(stopCodeOf([&] { file.openForReading("pxpic\\kcache~2.pic", kTestSite); }), 53);
  EXPECT_EQ(stopCodeOf([&] { file.openForReading("pxpic\\kcachegr.pic", kTestSite); }), 53);
}

}  // namespace
