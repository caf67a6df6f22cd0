/*
 * Checks the directory listing by creating real folders under a temporary root, listing them
 * through a Display and a Drive, and taking apart the console text that the fake host collects.
 * That text is a header, lines of 18-character entries and a free-space line, which the helpers
 * split and check. One test reads the cursor position instead of the text, and the last one calls
 * the entry formatter directly.
 */
#include "storage/folder_listing.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fake_host.h"
#include "temp_folder.h"
#include "test_site.h"

namespace fs = std::filesystem;

namespace {

// Empty lines are kept as empty strings. Text after the last CR LF is not returned; it fails the
// expectation at the end instead.
std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto end = text.find("\r\n"); end != std::string_view::npos; end = text.find("\r\n", start)) {
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, text.size()) << "the listing ends with a line end";
  return lines;
}

// A length that is no multiple of 18 fails the test but does not stop it; the loop then returns
// the complete entries only.
std::vector<std::string> entriesOf(const std::string& line) {
  EXPECT_EQ(line.size() % 18, 0u) << line;
  std::vector<std::string> entries;
  for (std::size_t i = 0; i + 18 <= line.size(); i += 18) entries.push_back(line.substr(i, 18));
  return entries;
}

// Eight columns for the name, here blank, four for the dot and extension, and six for the folder
// mark make 18.
const std::string kDot = "        .   <DIR> ";
const std::string kDotDot = "        ..  <DIR> ";

class FolderListingTest : public testing::Test {
 protected:
  // The pxpic folder must exist already, in lower case on a case-sensitive host: a stream that
  // cannot open its file reports nothing here.
  void addFiles(const std::vector<std::string>& names) {
    for (const auto& name : names) std::ofstream(root_ / "pxpic" / name) << " 1 \r\n";
  }

  std::uint64_t freeBytes() {
    struct statvfs space {};
    EXPECT_EQ(statvfs((root_ / "pxpic").c_str(), &space), 0);
    return static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
  }

  // Other programs may use the disk between the listing and this measurement, so the figure may be
  // off by 1% plus a million bytes. A failed ASSERT leaves only this helper, not the calling test.
  void expectFreeSpaceLine(const std::string& line) {
    ASSERT_TRUE(line.starts_with(" ") && line.ends_with(" Bytes free")) << line;
    std::string digits = line.substr(1, line.size() - 1 - std::string(" Bytes free").size());
    ASSERT_FALSE(digits.empty());
    ASSERT_TRUE(std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }));
    double shown = std::stod(digits);
    double actual = static_cast<double>(freeBytes());
    EXPECT_NEAR(shown, actual, actual * 0.01 + 1e6);
  }

  // The order matters: display_ is built from host_ and drive_ from root_, so both must come
  // first.
  TempFolder root_{"pentra2_listing"};
  FakeHost host_;
  Display display_{host_};
  Drive drive_{root_.path()};
};

TEST_F(FolderListingTest, EmptyFolderListsDotEntriesThenFreeSpace) {
  fs::create_directory(root_ / "pxpic");
  listDirectory(display_, drive_, "pxpic\\");
  auto lines = linesOf(host_.console);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "C:\\");
  EXPECT_EQ(lines[1], kDot + kDotDot);
  expectFreeSpaceLine(lines[2]);
}

TEST_F(FolderListingTest, FivePicturesFillOneLineAndStartAnother) {
  fs::create_directory(root_ / "pxpic");
  addFiles({"TESTER.PIC", "QUEEN.PIC", "A.PIC", "HOUSE.PIC", "LONGNAME.PIC"});
  listDirectory(display_, drive_, "pxpic\\");
  auto lines = linesOf(host_.console);
  ASSERT_EQ(lines.size(), 4u);
  auto first = entriesOf(lines[1]);
  auto second = entriesOf(lines[2]);
  ASSERT_EQ(first.size(), 4u);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(first[0], kDot);
  EXPECT_EQ(first[1], kDotDot);

  // A folder is read in no fixed order, so the files are compared as a multiset across both lines;
  // only the dot entries have fixed places.
  std::multiset<std::string> shown{first[2], first[3]};
  shown.insert(second.begin(), second.end());
  EXPECT_EQ(shown, (std::multiset<std::string>{"TESTER  .PIC      ", "QUEEN   .PIC      ",
                                               "A       .PIC      ", "HOUSE   .PIC      ",
                                               "LONGNAME.PIC      "}));
  expectFreeSpaceLine(lines[3]);
}

// Two dot entries and two files make exactly four, so the line is already full when the listing
// ends its entries, and an empty line results.
TEST_F(FolderListingTest, FullLastLineIsFollowedByAnEmptyLine) {
  fs::create_directory(root_ / "pxpic");
  addFiles({"ONE.PIC", "TWO.PIC"});
  listDirectory(display_, drive_, "PXPIC\\");
  auto lines = linesOf(host_.console);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(entriesOf(lines[1]).size(), 4u);
  EXPECT_EQ(lines[2], "");
}

TEST_F(FolderListingTest, FoldersHiddenEntriesAndCase) {
  fs::create_directory(root_ / "Pxpic");
  fs::create_directory(root_ / "Pxpic" / "old");
  std::ofstream(root_ / "Pxpic" / ".hidden") << "";
  std::ofstream(root_ / "Pxpic" / "queen.pic") << "";
  listDirectory(display_, drive_, "pxpic\\");
  auto lines = linesOf(host_.console);
  // The hidden file is left out: the dot entries, old and queen.pic fill one line, followed by the
  // empty line and the free space.
  ASSERT_EQ(lines.size(), 4u);
  auto entries = entriesOf(lines[1]);
  std::multiset<std::string> shown(entries.begin() + 2, entries.end());
  EXPECT_EQ(shown, (std::multiset<std::string>{"OLD         <DIR> ", "QUEEN   .PIC      "}));
}

TEST_F(FolderListingTest, MissingFolderStopsAfterTheHeader) {
  EXPECT_EQ(stopCodeOf([&] { listDirectory(display_, drive_, "pxpic\\"); }), 53);
  EXPECT_EQ(host_.console, "C:\\\r\n");
}

// Four entries a line on the 80-column screen, two on the 40-column one.
TEST_F(FolderListingTest, EntriesPerLineFollowTheScreenWidth) {
  fs::create_directory(root_ / "pxpic");
  addFiles({"A.PIC", "B.PIC", "C.PIC", "D.PIC", "E.PIC"});

  display_.setScreenMode(0x12, kTestSite);
  listDirectory(display_, drive_, "pxpic\\");
  // From row 1, the header, two entry lines and the free space take rows 1 to 4, leaving the
  // cursor on row 5. In the second listing four entry lines leave it on row 7, which also needs
  // the mode change to put the cursor back at the top.
  EXPECT_EQ(display_.textRow(), 5);  // header, 4 + 3 entries, free space
  EXPECT_EQ(display_.textColumn(), 1);

  display_.setScreenMode(0x13, kTestSite);
  listDirectory(display_, drive_, "pxpic\\");
  EXPECT_EQ(display_.textRow(), 7);  // header, 2 + 2 + 2 + 1 entries, free space
}

struct EntryCase {
  std::string hostName;
  bool isFolder;
  std::string entry;
};

TEST(ListingEntry, EighteenCharactersForAnyHostName) {
  // Names are cut to eight characters and extensions to three, taken after the first dot, so
  // archive.tar.gz gives TAR. A dot with nothing after it is dropped, and control characters
  // become question marks. Widths count bytes: the two bytes of the accented letter pass unchanged
  // and leave three blanks of padding, not four.
  const EntryCase cases[] = {
      {"TESTER.PIC", false, "TESTER  .PIC      "},
      {"tester.pic", false, "TESTER  .PIC      "},
      {"PXPIC", true, "PXPIC       <DIR> "},
      {"README", false, "README            "},
      {"abc.", false, "ABC               "},
      {"A.B", true, "A       .B  <DIR> "},
      {"averyverylongname.text", false, "AVERYVER.TEX      "},
      {"archive.tar.gz", false, "ARCHIVE .TAR      "},
      {"line\nbreak.p\x01", false, "LINE?BRE.P?       "},
      {"caf\xc3\xa9.pic", false, "CAF\xc3\xa9   .PIC      "},
  };
  for (const auto& c : cases) {
    std::string entry = listingEntry(c.hostName, c.isFolder);
    EXPECT_EQ(entry, c.entry) << c.hostName;
    EXPECT_EQ(entry.size(), 18u);
  }
}

}  // namespace
