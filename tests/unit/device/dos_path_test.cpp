/*
 * Checks how a typed DOS file name becomes a full path or is refused with a stop code. A table of
 * names goes through outcome, which turns both results into text so that one comparison serves for
 * either. Separate tests look at the parts of the returned DosPath and at the length limit, which
 * applies to the finished path and not to what was typed.
 */
#include "device/dos_path.h"

#include <gtest/gtest.h>

#include <string>

#include "test_site.h"

namespace {

// The path text, or "error N" when the name is refused.
std::string outcome(std::string_view name) {
  // A refused name arrives as a ProgramStop exception. Catching it here lets a table row state the
  // expected code as plain text; other exceptions pass through and fail the test.
  try {
    return dosPath(name, kTestSite).text();
  } catch (const ProgramStop& stop) {
    return "error " + std::to_string(stop.code);
  }
}

struct NameCase {
  std::string name;
  std::string expected;
};

// GoogleTest finds this overload by the argument's type and uses it to show the parameter.
// PrintToString escapes control characters, so names holding a NUL or a tab stay readable.
void PrintTo(const NameCase& c, std::ostream* os) { *os << testing::PrintToString(c.name); }

class DosPathTable : public testing::TestWithParam<NameCase> {};

TEST_P(DosPathTable, GivesPathOrError) {
  EXPECT_EQ(outcome(GetParam().name), GetParam().expected) << "name: " << GetParam().name;
}

// Has the same form as the text built by outcome for stop code 64, the one refusal this table
// expects.
const std::string kBad = "error 64";

INSTANTIATE_TEST_SUITE_P(
    Names, DosPathTable,
    testing::Values(
        // Upper case, both separators, the current drive and its root.
        NameCase{"tester.pic", "C:\\TESTER.PIC"},
        NameCase{"pxpic\\tester.pic", "C:\\PXPIC\\TESTER.PIC"},
        NameCase{"PXPIC\\TESTER.PIC", "C:\\PXPIC\\TESTER.PIC"},
        NameCase{"pxpic/tester.pic", "C:\\PXPIC\\TESTER.PIC"},
        NameCase{"\\pxpic\\tester.pic", "C:\\PXPIC\\TESTER.PIC"},
        NameCase{"/pxdat/pentra2.dat", "C:\\PXDAT\\PENTRA2.DAT"},
        NameCase{"pxpic\\", "C:\\PXPIC\\"},
        NameCase{"", "C:\\"},
        NameCase{"a b", "C:\\A B"},
        // Drives.
        NameCase{"c:pxpic\\x", "C:\\PXPIC\\X"},
        NameCase{"C:\\x", "C:\\X"},
        NameCase{"c:", "C:\\"},
        NameCase{"d:x", "D:\\X"},
        NameCase{"z:\\a\\b", "Z:\\A\\B"},
        NameCase{"1:x", kBad},
        NameCase{"c:d:x", kBad},
        NameCase{"pxpic\\c:x", kBad},
        // 8 + 3.
        NameCase{"mypictur.pic", "C:\\MYPICTUR.PIC"},
        NameCase{"mypicture", "C:\\MYPICTUR.E"},
        NameCase{"abcdefghijklmnop", "C:\\ABCDEFGH.IJK"},
        NameCase{"tester.pictures", "C:\\TESTER.PIC"},
        NameCase{"a.", "C:\\A"},
        NameCase{"longfoldername\\x", "C:\\LONGFOLD.ERN\\X"},
        // The editor's picture names: folder + typed name + ".PIC".
        NameCase{"PXPIC\\tester.PIC", "C:\\PXPIC\\TESTER.PIC"},
        NameCase{"PXPIC\\mypicture.PIC", kBad},
        NameCase{"PXPIC\\tester.pic.PIC", kBad},
        NameCase{"PXPIC\\.PIC", kBad},
        NameCase{"pxpic\\.pic", kBad},
        // Dots.
        NameCase{"a.b.c", kBad},
        NameCase{".hidden", kBad},
        NameCase{"...", kBad},
        NameCase{"a\\.b\\c", kBad},
        NameCase{"a\\.\\b", "C:\\A\\B"},
        NameCase{".\\x", "C:\\X"},
        NameCase{"a\\.", "C:\\A\\"},
        NameCase{"a\\..\\b", "C:\\B"},
        NameCase{"a\\b\\..\\..\\c", "C:\\C"},
        NameCase{"a\\..", "C:\\"},
        NameCase{"..\\b", kBad},
        NameCase{"..", kBad},
        NameCase{"a\\..\\..\\b", kBad},
        NameCase{"\\..\\b", kBad},
        NameCase{"c:..\\b", kBad},
        NameCase{"a\\\\b", kBad},
        // Forbidden characters and wildcards.
        NameCase{"a+b", kBad}, NameCase{"a,b", kBad}, NameCase{"ab:c", kBad},
        NameCase{"a;b", kBad}, NameCase{"a<b", kBad}, NameCase{"a=b", kBad},
        NameCase{"a>b", kBad}, NameCase{"a[b", kBad}, NameCase{"a]b", kBad},
        NameCase{"a|b", kBad}, NameCase{"a\"b", kBad}, NameCase{"a*b", kBad},
        NameCase{"*.pic", kBad}, NameCase{"tester.pi?", kBad}, NameCase{"a\tb", kBad},
        NameCase{std::string("a\0b", 3), kBad}, NameCase{"a\x1f", kBad},
        NameCase{"pxpic\\a\rb", kBad},
        // Bytes from 128 up stay as they are; only ASCII letters change case.
        NameCase{"caf\x82.pic", "C:\\CAF\x82.PIC"},
        NameCase{"\xe1\xff", "C:\\\xe1\xff"},
        NameCase{"a~b!#$%&'()-@^_`{}", "C:\\A~B!#$%&.'()"}));

TEST(DosPath, SplitsIntoFoldersAndName) {
  // Mixes both separators and a lower-case drive to show that neither survives in the parts.
  DosPath path = dosPath("c:/pxpic\\sub/tester.pic", kTestSite);
  EXPECT_EQ(path.drive, 'C');
  EXPECT_EQ(path.folders, (std::vector<std::string>{"PXPIC", "SUB"}));
  EXPECT_EQ(path.name, "TESTER.PIC");

  // A trailing separator makes the last part a folder and leaves the name empty.
  DosPath folder = dosPath("pxpic\\", kTestSite);
  EXPECT_EQ(folder.folders, std::vector<std::string>{"PXPIC"});
  EXPECT_EQ(folder.name, "");
}

std::string repeated(std::string_view part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

// The limit counts the whole path text, "C:\" included, after the parts have
// been cut to 8 + 3 and "." and ".." resolved.
TEST(DosPath, PathOf129CharactersIsTheLongest) {
  // Thirteen parts of nine characters. With "C:\" in front that is 120, so nine more characters
  // reach the limit of 129.
  std::string folders = repeated("ABCDEFGH\\", 13);  // 117 characters
  // A refusal would give the 8 characters of "error 64", so the size also proves the name was
  // accepted.
  ASSERT_EQ(outcome(folders + "ABCDE.PIC").size(), 129u);
  // One letter more makes 130 characters.
  EXPECT_EQ(outcome(folders + "ABCDEF.PIC"), kBad);
  // A typed drive and root are not counted a second time: 3 + 117 + 8 is 128.
  EXPECT_EQ(outcome("c:\\" + folders + "abcd.pic"), "C:\\" + folders + "ABCD.PIC");
}

TEST(DosPath, LimitAppliesToTheResolvedPath) {
  // Each repetition enters a folder and leaves it again, so nothing of the 240 characters remains
  // in the result.
  std::string detour = repeated("abcdefgh\\..\\", 20);  // 240 characters typed
  EXPECT_EQ(outcome(detour + "x"), "C:\\X");
  // A long typed part is cut to 8 + 3 before the length counts.
  EXPECT_EQ(outcome(repeated("abcdefghijklmnopqrstuvwxyz", 6)), "C:\\ABCDEFGH.IJK");
}

}  // namespace
