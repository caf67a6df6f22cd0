/*
 * Tests the reading and writing of numbers as text lines, and the listing of folders, against a
 * temporary folder that stands for drive C:. Each test has its own folder, a Drive rooted there
 * and a DataFile fed by that Drive's opener. One side of a check goes past DataFile: the test puts
 * raw bytes on the disk and reads numbers back, or writes numbers and compares the bytes. Errors
 * arrive as numeric codes through stopCodeOf, where -1 means that nothing stopped. A DataFile
 * holds one open file at a time, so a test has to close or abandon it before the next open.
 */
#include "device/data_file.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "counted_transfer.h"
#include "device/drive.h"
#include "device/number_text.h"
#include "fake_host.h"
#include "file_bytes.h"
#include "temp_folder.h"
#include "test_site.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no fixed order, so without the sort a comparison with a
  // literal list could fail at random.
  std::sort(names.begin(), names.end());
  return names;
}

// A private mount namespace, so that mounts made by a test vanish with the
// test process. Only root may have one.
bool havePrivateMounts() {
  // The static runs these steps once per process and remembers a failure as well. The && order
  // matters: an ordinary user never gets to unshare, and MS_PRIVATE on the whole tree comes last
  // because a new namespace may still pass its mounts on to the one it was copied from.
  static const bool ready = geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
                            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return ready;
}

// File modes bind root only after it gives up its effective user id.
class AsUnprivilegedUser {
 public:
  AsUnprivilegedUser() : wasRoot_(geteuid() == 0) {
    // Only the effective id changes. The real id stays root, which is what lets the destructor
    // switch back.
    if (wasRoot_) active_ = seteuid(65534) == 0;
  }
  ~AsUnprivilegedUser() {
    // A test's local object dies before the fixture does, so the fixture removes its folder with
    // root's rights again.
    if (wasRoot_ && active_) (void)seteuid(0);
  }
  // True for an ordinary user too, whom file modes bind already; false only when root could not
  // switch, and then the test must skip.
  bool ready() const { return !wasRoot_ || active_; }

 private:
  bool wasRoot_;
  bool active_ = false;
};

fs::path makeDrive() {
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/pentra2_disk_XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  fs::path root = pattern;
  // mkdtemp makes the folder with mode 0700. Without the wider mode the tests that give up root
  // could not even enter it, and would see the wrong error.
  fs::permissions(root, fs::perms(0755));
  fs::create_directory(root / "pxpic");
  return root;
}

// A fresh drive C: with an empty "pxpic" folder.
class DataFileTest : public testing::Test {
 protected:
  ~DataFileTest() override {
    // Unmounting comes before remove_all, which could not delete a folder that is still a mount
    // point. MNT_DETACH works even if a file in it is still open.
    for (const auto& mounted : mounts_) umount2(mounted.c_str(), MNT_DETACH);
    std::error_code ignored;
    // One test takes the write permission from this folder; an ordinary user could not delete its
    // entries without getting it back. The error_code forms keep a failure from throwing out of a
    // destructor.
    fs::permissions(root_ / "pxpic", fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }

  // Returns false when the test cannot have a mount of its own, and the caller then skips. Only a
  // mount that succeeded is recorded, so the destructor detaches nothing else.
  bool mountTmpfs(const fs::path& folder, const char* options) {
    if (!havePrivateMounts()) return false;
    fs::create_directories(folder);
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options) != 0) return false;
    mounts_.push_back(folder);
    return true;
  }

  void writeAll(std::string_view name, const std::vector<float>& values) {
    file_.openForWriting(name, kTestSite);
    for (float v : values) file_.writeNumber(v, kTestSite);
    // Closing is what puts the file in place under its name. With no values at all, open and close
    // still leave an empty file.
    file_.closeFile(kTestSite);
  }

  // Every number up to the end of the data.
  std::vector<double> readAll(std::string_view name,
                              NumberTarget target = NumberTarget::Single) {
    // The loop asks atEndOfFile before each readNumber, because reading at the end stops with 62.
    // If readNumber stops for another reason, closeFile is not reached and the caller has to free
    // file_ itself.
    file_.openForReading(name, kTestSite);
    std::vector<double> values;
    while (!file_.atEndOfFile(kTestSite)) values.push_back(file_.readNumber(target, kTestSite));
    file_.closeFile(kTestSite);
    return values;
  }

  std::vector<double> readBytes(std::string_view bytes) {
    writeBytes(root_ / "pxpic" / "DATA.TXT", bytes);
    return readAll("pxpic\\data.txt");
  }

  // The order of these members matters: drive_ is built from root_, and file_ from drive_.
  // countedTransfer feeds the counters that the system call test reads.
  fs::path root_ = makeDrive();
  std::vector<fs::path> mounts_;
  Drive drive_{root_};
  DataFile file_{drive_.opener(), countedTransfer()};
};

struct WriteCase {
  float value;
  std::string line;
};

TEST_F(DataFileTest, WritesNumberTextBlankAndCrLf) {
  // A number without a minus gets a blank in the sign's place, and a blank follows each number
  // before CR LF. Negative zero loses its sign: -0.0f gives " 0 ", just as 0.0f does.
  const WriteCase cases[] = {{0.0f, " 0 \r\n"},  {-0.0f, " 0 \r\n"}, {255.0f, " 255 \r\n"},
                             {-1.0f, "-1 \r\n"}, {3.0f, " 3 \r\n"},  {147.5f, " 147.5 \r\n"}};
  for (const auto& c : cases) {
    writeAll("pxpic\\one.dat", {c.value});
    EXPECT_EQ(bytesOf(root_ / "pxpic" / "ONE.DAT"), c.line) << c.value;
  }
}

TEST_F(DataFileTest, FourPixelValuesGive28Bytes) {
  writeAll("PXPIC\\TESTER.PIC", {150, 151, 109, 110});
  // Each line is a blank, three digits, a blank, CR and LF: 7 bytes, so 4 lines make 28.
  EXPECT_EQ(bytesOf(root_ / "pxpic" / "TESTER.PIC"),
            " 150 \r\n 151 \r\n 109 \r\n 110 \r\n");
}

TEST_F(DataFileTest, WritesSixteenBitIntegers) {
  file_.openForWriting("image.dat", kTestSite);
  file_.writeInt16(-14336, kTestSite);
  file_.writeInt16(32767, kTestSite);
  file_.writeInt16(0, kTestSite);
  file_.closeFile(kTestSite);
  EXPECT_EQ(bytesOf(root_ / "IMAGE.DAT"), "-14336 \r\n 32767 \r\n 0 \r\n");
}

TEST_F(DataFileTest, NothingReachesTheDiskBeforeTheBufferFillsOrCloses) {
  file_.openForWriting("a.dat", kTestSite);
  // This line has 5 bytes, far fewer than the 512 that the buffer holds, so only closeFile brings
  // it out.
  file_.writeNumber(1, kTestSite);
  EXPECT_EQ(bytesOf(root_ / "A.DAT"), "");
  file_.closeFile(kTestSite);
  EXPECT_EQ(bytesOf(root_ / "A.DAT"), " 1 \r\n");
}

TEST_F(DataFileTest, OpenForWritingCutsAnExistingFile) {
  // The old content is much longer than the new, so a file written over without being cut would
  // show a tail of 7s.
  writeBytes(root_ / "pxpic" / "TESTER.PIC", std::string(5000, '7'));
  writeAll("pxpic\\tester.pic", {1, 2});
  EXPECT_EQ(bytesOf(root_ / "pxpic" / "TESTER.PIC"), " 1 \r\n 2 \r\n");

  writeAll("pxpic\\tester.pic", {});
  EXPECT_TRUE(fs::exists(root_ / "pxpic" / "TESTER.PIC"));
  EXPECT_EQ(bytesOf(root_ / "pxpic" / "TESTER.PIC"), "");
}

TEST_F(DataFileTest, NamesMatchExistingEntriesWithoutCase) {
  writeBytes(root_ / "pxpic" / "queen.pic", " 5 \r\n");
  EXPECT_EQ(readAll("PXPIC\\QUEEN.PIC"), std::vector<double>{5});

  // Writing the same name again overwrites the lower-case file.
  writeAll("PxPiC\\Queen.Pic", {6});
  // A single entry shows that no upper-case QUEEN.PIC was made beside the file that was there.
  EXPECT_EQ(namesIn(root_ / "pxpic"), std::vector<std::string>{"queen.pic"});
  EXPECT_EQ(bytesOf(root_ / "pxpic" / "queen.pic"), " 6 \r\n");
}

TEST_F(DataFileTest, NewFilesGetUpperCaseNames) {
  writeAll("pxpic\\tester.pic", {1});
  // A drive letter, a forward slash and a name without an extension are all accepted.
  writeAll("c:/newone", {2});
  EXPECT_EQ(namesIn(root_ / "pxpic"), std::vector<std::string>{"TESTER.PIC"});
  EXPECT_TRUE(fs::exists(root_ / "NEWONE"));
  EXPECT_EQ(readAll("pxpic\\TESTER.pic"), std::vector<double>{1});
}

TEST_F(DataFileTest, ExactNameWinsOverOtherCases) {
  // Two folders that differ only in case. The exact name is the upper-case form, not the one
  // typed: "pxpic" finds PXPIC and reads 1, although a folder spelled just as typed exists.
  fs::create_directory(root_ / "PXPIC");
  writeBytes(root_ / "PXPIC" / "A.PIC", " 1 \r\n");
  writeBytes(root_ / "pxpic" / "A.PIC", " 2 \r\n");
  EXPECT_EQ(readAll("pxpic\\a.pic"), std::vector<double>{1});
}

TEST_F(DataFileTest, NineCharacterNamesAndTypedExtensionsAreRefused) {
  // "mypicture" has nine characters, one more than a name may have before the dot. The following
  // names fail for a second dot, for nothing before the dot, for having no file name, and for
  // climbing out with "..".
  EXPECT_EQ(stopCodeOf([&] { file_.openForWriting("PXPIC\\mypicture.PIC", kTestSite); }), 64);
  EXPECT_EQ(stopCodeOf([&] { file_.openForWriting("PXPIC\\tester.pic.PIC", kTestSite); }), 64);
  EXPECT_EQ(stopCodeOf([&] { file_.openForWriting("PXPIC\\.PIC", kTestSite); }), 64);
  EXPECT_EQ(stopCodeOf([&] { file_.openForReading("pxpic\\.pic", kTestSite); }), 64);
  EXPECT_EQ(stopCodeOf([&] { file_.openForWriting("", kTestSite); }), 64);
  EXPECT_EQ(stopCodeOf([&] { file_.openForWriting("pxpic\\", kTestSite); }), 64);
  EXPECT_EQ(stopCodeOf([&] { file_.openForReading("..\\etc\\passwd", kTestSite); }), 64);
  EXPECT_EQ(namesIn(root_ / "pxpic"), std::vector<std::string>{});
  // A refused name leaves no file open.
  EXPECT_EQ(stopCodeOf([&] { file_.openForWriting("ok.dat", kTestSite); }), -1);
}

TEST_F(DataFileTest, FileErrors) {
  writeBytes(root_ / "data.txt", " 1 \r\n");
  // The codes tell the cases apart: 53 is a missing file in a folder that exists, 76 a folder that
  // is missing or is really a file, and 68 a drive other than C:.
  EXPECT_EQ(stopCodeOf([&] { file_.openForReading("pxpic\\missing.pic", kTestSite); }), 53);
  EXPECT_EQ(stopCodeOf([&] { file_.openForReading("nofolder\\x.pic", kTestSite); }), 76);
  EXPECT_EQ(stopCodeOf([&] { file_.openForWriting("nofolder\\x.pic", kTestSite); }), 76);
  EXPECT_EQ(stopCodeOf([&] { file_.openForWriting("data.txt\\x.pic", kTestSite); }), 76);
  EXPECT_EQ(stopCodeOf([&] { file_.openForReading("d:\\x.pic", kTestSite); }), 68);
  EXPECT_EQ(stopCodeOf([&] { file_.openForWriting("a:x", kTestSite); }), 68);
  // A folder opened as a file.
  EXPECT_EQ(stopCodeOf([&] { file_.openForReading("pxpic", kTestSite); }), 75);
  EXPECT_EQ(stopCodeOf([&] { file_.openForWriting("PXPIC", kTestSite); }), 75);
  EXPECT_TRUE(fs::is_directory(root_ / "pxpic"));
}

TEST_F(DataFileTest, OneFileAtATime) {
  writeBytes(root_ / "data.txt", " 1 \r\n");
  file_.openForReading("data.txt", kTestSite);
  EXPECT_EQ(stopCodeOf([&] { file_.openForReading("data.txt", kTestSite); }), 55);
  EXPECT_EQ(stopCodeOf([&] { file_.openForWriting("other.txt", kTestSite); }), 55);
  EXPECT_FALSE(fs::exists(root_ / "OTHER.TXT"));
  // The refused opens left the first file untouched, still at its first number.
  EXPECT_EQ(file_.readNumber(NumberTarget::Single, kTestSite), 1);
  file_.closeFile(kTestSite);
  file_.openForWriting("other.txt", kTestSite);
  EXPECT_EQ(stopCodeOf([&] { file_.openForReading("data.txt", kTestSite); }), 55);
}

TEST_F(DataFileTest, WrongModeAndNoFile) {
  EXPECT_EQ(stopCodeOf([&] { file_.readNumber(NumberTarget::Single, kTestSite); }), 52);
  EXPECT_EQ(stopCodeOf([&] { file_.writeNumber(1, kTestSite); }), 52);
  EXPECT_EQ(stopCodeOf([&] { file_.writeInt16(1, kTestSite); }), 52);
  EXPECT_EQ(stopCodeOf([&] { file_.atEndOfFile(kTestSite); }), 52);
  // Closing with no file open is allowed, so clean-up code may close without asking first.
  EXPECT_EQ(stopCodeOf([&] { file_.closeFile(kTestSite); }), -1);

  writeBytes(root_ / "data.txt", " 1 \r\n");
  file_.openForReading("data.txt", kTestSite);
  EXPECT_EQ(stopCodeOf([&] { file_.writeNumber(1, kTestSite); }), 54);
  EXPECT_EQ(stopCodeOf([&] { file_.writeInt16(1, kTestSite); }), 54);
  file_.closeFile(kTestSite);
  EXPECT_EQ(bytesOf(root_ / "data.txt"), " 1 \r\n");

  file_.openForWriting("out.txt", kTestSite);
  EXPECT_EQ(stopCodeOf([&] { file_.atEndOfFile(kTestSite); }), 54);
  // Reading from a file open for writing gives 62, the code for reading past the end, while
  // atEndOfFile gives 54 for the wrong mode.
  EXPECT_EQ(stopCodeOf([&] { file_.readNumber(NumberTarget::Single, kTestSite); }), 62);
  file_.closeFile(kTestSite);
  file_.closeFile(kTestSite);
}

TEST_F(DataFileTest, ReadingPastTheEndStops) {
  writeBytes(root_ / "EMPTY.TXT", "");
  file_.openForReading("empty.txt", kTestSite);
  EXPECT_TRUE(file_.atEndOfFile(kTestSite));
  EXPECT_EQ(stopCodeOf([&] { file_.readNumber(NumberTarget::Single, kTestSite); }), 62);
  file_.closeFile(kTestSite);

  writeBytes(root_ / "ONE.TXT", " 7 \r\n  ");
  file_.openForReading("one.txt", kTestSite);
  EXPECT_EQ(file_.readNumber(NumberTarget::Single, kTestSite), 7);
  EXPECT_FALSE(file_.atEndOfFile(kTestSite));  // blanks are still data until readNumber skips them
  EXPECT_EQ(stopCodeOf([&] { file_.readNumber(NumberTarget::Single, kTestSite); }), 62);
}

struct ReadCase {
  std::string bytes;
  std::vector<double> values;  // read while atEndOfFile is false
};

// googletest finds this overload by its argument type and shows the input as an escaped string,
// not as a dump of the struct's memory.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << testing::PrintToString(c.bytes); }

class ReadingRules : public DataFileTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadingRules, ReadsTheNumbers) {
  EXPECT_EQ(readBytes(GetParam().bytes), GetParam().values);
}

// A comma, a blank or a line end closes an item. A tab or LF right after a digit does not, so the
// digits on both sides join: 1, tab, 2 reads 12. An LF after a blank forms an item without digits,
// which reads 0, hence 15, 0, 20, 0. The padded cases aim at the edge of the 512-byte buffer:
// after 511 blanks, the 1 of "12" is the last byte of one buffer and the 2 the first of the next.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadingRules,
    testing::Values(
        ReadCase{" 147.5 \r\n", {147.5}},
        ReadCase{" 150 \r\n 151 \r\n 109 \r\n 110 \r\n", {150, 151, 109, 110}},
        ReadCase{"-1 \r\n 0 \r\n", {-1, 0}},
        ReadCase{" 1 \r\n 2", {1, 2}},                      // last line without CR LF
        ReadCase{" 1 \r\n\r\n 2 \r\n", {1, 0, 2}},          // an empty line reads 0
        ReadCase{" 1 \r\n\r\n\r\n", {1, 0, 0}},             // one 0 per extra empty line
        ReadCase{"1,2,3\r\n", {1, 2, 3}},
        ReadCase{"1 2 3\r\n", {1, 2, 3}},
        ReadCase{"1 , 2\r\n", {1, 2}},
        ReadCase{",5\r\n", {0, 5}},
        ReadCase{"1\t2\r\n", {12}},                         // a tab is no separator
        ReadCase{" 15 \n 20 \n", {15, 0, 20, 0}},           // LF alone ends no line
        ReadCase{"7\n\r\n8 \r\n", {78}},                    // a CR after a LF ends no item
        ReadCase{"5\r\r\n6\r\n", {5, 0, 6}},
        ReadCase{" 1 \r\n\x1A 2 \r\n", {1}},                // 1Ah ends the data
        ReadCase{"3\x1A", {3}},
        ReadCase{"\x1A", {}},
        ReadCase{"", {}},
        ReadCase{"12abc\r\n", {12}},
        ReadCase{"abc\r\n", {0}},
        ReadCase{" 1E3 \r\n 2.5D-1 \r\n", {1000, 0.25}},
        ReadCase{"   \r\n", {0}},
        ReadCase{std::string(700, ' ') + "42" + std::string(700, ' ') + "\r\n 9 \r\n", {42, 9}},
        ReadCase{"5" + std::string(5000, 'x') + " 7 \r\n", {5, 7}},
        ReadCase{std::string(511, ' ') + "12\r\n34", {12, 34}},
        ReadCase{std::string(510, ' ') + "1\r\n2", {1, 2}},   // CR LF split over two buffers
        ReadCase{std::string(510, ' ') + "1\n\r2 ", {12}}));  // LF and CR split

TEST_F(DataFileTest, SixteenBitTarget) {
  writeBytes(root_ / "N.TXT", " 1.5 \r\n 2.5 \r\n-14336 \r\n");
  // Halves round to the even neighbour: 1.5 goes up to 2 and 2.5 goes down to 2.
  EXPECT_EQ(readAll("n.txt", NumberTarget::Int16), (std::vector<double>{2, 2, -14336}));

  // 40000 is above 32767, the largest 16-bit value, and stops with 6 instead of wrapping round.
  writeBytes(root_ / "N.TXT", " 40000 \r\n");
  file_.openForReading("n.txt", kTestSite);
  EXPECT_EQ(stopCodeOf([&] { file_.readNumber(NumberTarget::Int16, kTestSite); }), 6);
}

TEST_F(DataFileTest, TypeCharacterThatDoesNotFitIsATypeMismatch) {
  // The % marks the number as a whole one, which 1.5 is not. The stop comes even though the target
  // is a float that could hold 1.5.
  writeBytes(root_ / "N.TXT", " 1.5% \r\n");
  file_.openForReading("n.txt", kTestSite);
  EXPECT_EQ(stopCodeOf([&] { file_.readNumber(NumberTarget::Single, kTestSite); }), 13);
}

TEST_F(DataFileTest, ManyLinesRoundTripThroughTheBuffer) {
  std::vector<float> values;
  // Eighths are exact in binary and need at most three decimals, for example 2999 / 8 = 374.875,
  // so the text must give back the very same float and the check needs no tolerance.
  for (int i = 0; i < 3000; ++i) values.push_back(static_cast<float>(i % 7 == 0 ? -i : i) / 8);
  writeAll("pxpic\\big.pic", values);
  std::vector<double> read = readAll("pxpic\\big.pic");
  ASSERT_EQ(read.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(read[i], values[i]) << i;
}

// Whole-number lines are read and written straight in the buffer; a line
// split across two 512-byte blocks takes the general way. Both ways must
// give the same values, to the sign of zero, and the same bytes.
TEST_F(DataFileTest, LinesInOneBlockAndAcrossTwoReadAlike) {
  // The values sit around the limits where a short cut could go wrong: the 16-bit range, seven
  // digits, 16777217 as the first whole number a float cannot hold, and the 32-bit range. After
  // them come exponents, type characters, stray characters and blank lines.
  const std::vector<std::string> texts = {
      " 0", "-0", "-000", " 7", "007", "-1", " 255", " 32767", "-32768", " 32768", "-32769",
      " 1234567", "-9999999", " 16777217", " 123456789", " 1234567890", "-2147483649",
      " 1e3", " 1E+02", "-2.5E-3", " 2.5", " 1d2", " &H1F", " 12%", "  42  ", "\t9", " 5 ",
      " +5", " -", " 12a", " 1,2", "", "     "};
  for (NumberTarget target : {NumberTarget::Single, NumberTarget::Int16}) {
    for (const std::string& text : texts) {
      // The second line shows that the first was consumed exactly: a reader left at the wrong
      // place would return something other than 1.
      const std::string line = text + " \r\n 1 \r\n";
      // In the middle of the first block, and with its first byte as the
      // last of the block.
      const std::string inOneBlock = std::string(100, ' ') + line;
      const std::string acrossTwo = std::string(511, ' ') + line;
      auto readBoth = [&](const std::string& bytes) {
        writeBytes(root_ / "pxpic" / "DATA.TXT", bytes);
        std::vector<double> values;
        // When readAll stops, the assignment never happens and values stays empty, so two runs
        // that stop alike also compare as equal.
        const int stop = stopCodeOf([&] { values = readAll("pxpic\\data.txt", target); });
        // A stop skips the closeFile in readAll, and the next open would then fail with 55. After
        // a normal run there is nothing left to abandon.
        file_.abandonFile();
        return std::make_pair(stop, values);
      };
      const auto [stopOne, one] = readBoth(inOneBlock);
      const auto [stopTwo, two] = readBoth(acrossTwo);
      const std::string what = "\"" + text + "\" as " + (target == NumberTarget::Single ? "float" : "int16");
      EXPECT_EQ(stopOne, stopTwo) << what;
      ASSERT_EQ(one.size(), two.size()) << what;
      for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i], two[i]) << what;
        // -0.0 == 0.0 holds, so the check above cannot see a lost sign.
        EXPECT_EQ(std::signbit(one[i]), std::signbit(two[i])) << what;
      }
    }
  }
  EXPECT_TRUE(std::signbit(readBytes("-0 \r\n")[0]));
  // 16777217 is 2^24 + 1, halfway between two floats, and rounds to the even one, 16777216.
  EXPECT_EQ(readBytes(" 16777217 \r\n")[0], 16777216.0);  // as a float
}

TEST_F(DataFileTest, WholeNumbersAreWrittenAsTheirNumberText) {
  const std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 255.0f, 32767.0f, -32768.0f,
                                     9999999.0f, -9999999.0f, 1e7f, -1e7f, 16777216.0f, 0.5f, -2.5f,
                                     1e-3f, 123456.7f};
  // Each value at every place of a block's end, so lines are also split.
  std::string expected;
  std::vector<float> written;
  for (int pad = 0; pad < 12; ++pad) {
    for (float v : values) {
      written.push_back(v);
      // numberText supplies the expected digits, so whatever way the writer takes for a whole
      // number must produce the same text.
      expected += numberText(v) + " \r\n";
    }
    written.push_back(1.0f);
    expected += " 1 \r\n";
  }
  writeAll("pxpic\\text.dat", written);
  EXPECT_EQ(bytesOf(root_ / "pxpic" / "TEXT.DAT"), expected);
}

TEST_F(DataFileTest, CallsTheSystemOncePer512Bytes) {
  // The counters are static and shared by the tests of this process, so counts from earlier ones
  // have to be cleared.
  TransferCounts::reads = TransferCounts::writes = 0;
  file_.openForWriting("lines.dat", kTestSite);
  for (int i = 0; i < 2000; ++i) file_.writeNumber(1, kTestSite);  // 5 bytes a line
  file_.closeFile(kTestSite);
  ASSERT_EQ(fs::file_size(root_ / "LINES.DAT"), 10000u);
  // 10000 bytes are 19 buffers of 512, which make 9728, and a last one of 272.
  EXPECT_EQ(TransferCounts::writes, 20u);  // 19 full buffers and the rest

  file_.openForReading("lines.dat", kTestSite);
  while (!file_.atEndOfFile(kTestSite)) file_.readNumber(NumberTarget::Single, kTestSite);
  file_.closeFile(kTestSite);
  // The short block of 272 bytes does not count as the end; only a read that returns nothing does.
  EXPECT_EQ(TransferCounts::reads, 21u);  // 20 buffers and the empty read at the end
}

// A file being written replaces its target only when closed: abandoned (a
// stop in the middle of a Save) it leaves the old file, or none, and no
// trace in the folder.
TEST_F(DataFileTest, AnUnfinishedFileLeavesTheOldOneAsItWas) {
  writeBytes(root_ / "OLD.DAT", " 1 \r\n");
  // One name has an old file to keep, the other has none. In both rounds the DataFile goes out of
  // scope while still open, which must have the same effect as abandonFile.
  for (std::string name : {"old.dat", "new.dat"}) {
    SCOPED_TRACE(name);
    // The Drive is a temporary that is gone after this line, while the file is opened later, so
    // the opener has to work without it.
    DataFile other(Drive(root_).opener());
    other.openForWriting(name, kTestSite);
    // 300 lines of 5 bytes are 1500 bytes: two full buffers have gone out and 476 bytes are still
    // waiting.
    for (int i = 0; i < 300; ++i) other.writeNumber(4, kTestSite);  // several buffers out already
  }
  EXPECT_EQ(bytesOf(root_ / "OLD.DAT"), " 1 \r\n");
  EXPECT_FALSE(fs::exists(root_ / "NEW.DAT"));
  file_.openForWriting("old.dat", kTestSite);
  file_.writeNumber(2, kTestSite);
  file_.abandonFile();
  EXPECT_EQ(bytesOf(root_ / "OLD.DAT"), " 1 \r\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  // The exact list also rules out a leftover working file under some other name.
  EXPECT_EQ(names, (std::vector<std::string>{"OLD.DAT", "pxpic"}));
  // Closed, the new file takes the old one's place.
  file_.openForWriting("old.dat", kTestSite);
  file_.writeNumber(3, kTestSite);
  file_.closeFile(kTestSite);
  EXPECT_EQ(bytesOf(root_ / "OLD.DAT"), " 3 \r\n");
}

// Links: a file reached through a linked file is replaced, not written
// through; a folder reached through a link is not written in.
TEST_F(DataFileTest, WritingNeverLeavesTheStartFolder) {
  TempFolder outside;
  writeBytes(outside.path() / "TARGET.PIC", " 9 \r\n");
  fs::create_symlink(outside.path() / "TARGET.PIC", root_ / "pxpic" / "LINKED.PIC");
  fs::create_directory_symlink(outside.path(), root_ / "OUT");
  fs::create_directory_symlink(root_ / "pxpic", root_ / "IN");

  file_.openForWriting("pxpic\\linked.pic", kTestSite);
  file_.writeNumber(1, kTestSite);
  file_.closeFile(kTestSite);
  EXPECT_EQ(bytesOf(outside.path() / "TARGET.PIC"), " 9 \r\n");
  EXPECT_EQ(bytesOf(root_ / "pxpic" / "LINKED.PIC"), " 1 \r\n");
  // The link itself gave way to a plain file, which is why its former target still holds 9.
  EXPECT_FALSE(fs::is_symlink(root_ / "pxpic" / "LINKED.PIC"));

  EXPECT_EQ(stopCodeOf([&] { file_.openForWriting("out\\target.pic", kTestSite); }), 76);
  EXPECT_EQ(stopCodeOf([&] { file_.openForWriting("out\\new.pic", kTestSite); }), 76);
  EXPECT_EQ(bytesOf(outside.path() / "TARGET.PIC"), " 9 \r\n");
  EXPECT_FALSE(fs::exists(outside.path() / "NEW.PIC"));
  // Reading follows links; writing follows none, not even one that stays inside.
  EXPECT_EQ(readAll("out\\target.pic"), std::vector<double>{9});
  EXPECT_EQ(stopCodeOf([&] { file_.openForWriting("in\\inside.pic", kTestSite); }), 76);
  EXPECT_FALSE(fs::exists(root_ / "pxpic" / "INSIDE.PIC"));
}

TEST_F(DataFileTest, ReadOnlyFileOpenedForWriting) {
  writeBytes(root_ / "pxpic" / "LOCKED.PIC", " 1 \r\n");
  // The file is set up before root is given up, because the unprivileged user may have no right to
  // create anything here.
  fs::permissions(root_ / "pxpic" / "LOCKED.PIC", fs::perms(0444));
  AsUnprivilegedUser user;
  if (!user.ready()) GTEST_SKIP() << "cannot give up root";
  // 75 stands for a file that is itself read-only; a folder or disk that takes no writes gives 70.
  EXPECT_EQ(stopCodeOf([&] { file_.openForWriting("pxpic\\locked.pic", kTestSite); }), 75);
  EXPECT_EQ(readAll("pxpic\\locked.pic"), std::vector<double>{1});
}

TEST_F(DataFileTest, NewFileInReadOnlyFolder) {
  fs::permissions(root_ / "pxpic", fs::perms(0555));
  AsUnprivilegedUser user;
  if (!user.ready()) GTEST_SKIP() << "cannot give up root";
  EXPECT_EQ(stopCodeOf([&] { file_.openForWriting("pxpic\\new.pic", kTestSite); }), 70);
}

TEST_F(DataFileTest, UnreadableFile) {
  writeBytes(root_ / "SECRET.DAT", " 1 \r\n");
  // Mode 0200 allows writing but not reading, so the file is found and then refused: 70, not 53.
  fs::permissions(root_ / "SECRET.DAT", fs::perms(0200));
  AsUnprivilegedUser user;
  if (!user.ready()) GTEST_SKIP() << "cannot give up root";
  EXPECT_EQ(stopCodeOf([&] { file_.openForReading("secret.dat", kTestSite); }), 70);
}

TEST_F(DataFileTest, WriteProtectedDisk) {
  fs::path disk = root_ / "ro";
  if (!mountTmpfs(disk, "size=64k")) GTEST_SKIP() << "needs root to mount a tmpfs";
  fs::create_directory(disk / "pxpic");
  writeBytes(disk / "pxpic" / "OLD.PIC", " 1 \r\n");
  // The remount comes after the files are made, since nothing can be created on the disk from here
  // on.
  ASSERT_EQ(mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);

  DataFile onDisk(Drive(disk).opener());
  EXPECT_EQ(stopCodeOf([&] { onDisk.openForWriting("pxpic\\new.pic", kTestSite); }), 70);
  // The old file's own mode is not the obstacle here, so the code is 70 for the disk and not 75.
  EXPECT_EQ(stopCodeOf([&] { onDisk.openForWriting("pxpic\\old.pic", kTestSite); }), 70);
  onDisk.openForReading("pxpic\\old.pic", kTestSite);
  EXPECT_EQ(onDisk.readNumber(NumberTarget::Single, kTestSite), 1);
}

TEST_F(DataFileTest, DiskFullStopsAndKeepsTheOldFile) {
  fs::path disk = root_ / "small";
  if (!mountTmpfs(disk, "size=64k")) GTEST_SKIP() << "needs root to mount a tmpfs";
  writeBytes(disk / "FULL.DAT", " 7 \r\n");

  for (std::string name : {"full.dat", "new.dat"}) {
    SCOPED_TRACE(name);
    DataFile onDisk(Drive(disk).opener());
    onDisk.openForWriting(name, kTestSite);
    int code = -1;
    int lines = 0;
    // The error shows only when a full buffer goes out, so most calls succeed. At 7 bytes a line,
    // 64 KiB is used up after fewer than 9400 lines; the limit of 100000 just keeps the loop from
    // running for ever if no error comes.
    while (code == -1 && lines < 100000) {
      code = stopCodeOf([&] { onDisk.writeNumber(123, kTestSite); });
      ++lines;
    }
    EXPECT_EQ(code, 61);
    // The file was closed by the failure: nothing more is written at close.
    EXPECT_EQ(stopCodeOf([&] { onDisk.closeFile(kTestSite); }), -1);
    EXPECT_EQ(stopCodeOf([&] { onDisk.writeNumber(1, kTestSite); }), 52);
  }
  EXPECT_EQ(bytesOf(disk / "FULL.DAT"), " 7 \r\n");
  EXPECT_FALSE(fs::exists(disk / "NEW.DAT"));
  // Only FULL.DAT is left: neither failed round kept its partly written data in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1);
}

TEST_F(DataFileTest, DiskFullAtClose) {
  fs::path disk = root_ / "small";
  if (!mountTmpfs(disk, "size=64k")) GTEST_SKIP() << "needs root to mount a tmpfs";
  // Fill the disk, leaving no room for the buffered lines.
  {
    std::FILE* filler = std::fopen((disk / "FILLER").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    std::string block(4096, 'x');
    // fwrite returns less than a whole block once the disk is full, and that ends the loop.
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    std::fclose(filler);
  }
  DataFile onDisk(Drive(disk).opener());
  onDisk.openForWriting("late.dat", kTestSite);
  // The number only goes into the buffer, so this succeeds on the full disk and the error waits
  // for closeFile.
  onDisk.writeNumber(1, kTestSite);
  EXPECT_EQ(stopCodeOf([&] { onDisk.closeFile(kTestSite); }), 61);
  EXPECT_EQ(stopCodeOf([&] { onDisk.closeFile(kTestSite); }), -1);
}

TEST_F(DataFileTest, NoFileHandleFree) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit none = saved;
  // A soft limit of 0 blocks new descriptors but leaves open ones usable. The hard limit is
  // unchanged, so even an ordinary user can raise the soft one again.
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  int code = stopCodeOf([&] { file_.openForWriting("x.dat", kTestSite); });
  // The limit goes back before anything is checked, because a report or the fixture's clean-up may
  // need to open files.
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(code, 67);
}

TEST_F(DataFileTest, ListsAFolder) {
  fs::create_directory(root_ / "pxpic" / "sub");
  writeBytes(root_ / "pxpic" / "TESTER.PIC", "");
  // Of the entries made here, the dot file, the link that leads nowhere and the pipe must not be
  // listed. A link to a real file counts as a file under its own name.
  writeBytes(root_ / "pxpic" / ".hidden", "");
  fs::create_symlink("TESTER.PIC", root_ / "pxpic" / "link.pic");
  fs::create_symlink("nowhere", root_ / "pxpic" / "dangling");
  mkfifo((root_ / "pxpic" / "fifo").c_str(), 0600);

  FolderContents contents = drive_.listFolder("PXPIC\\", kTestSite);
  std::vector<std::string> listed;
  for (const auto& entry : contents.entries) {
    listed.push_back(entry.name + (entry.isFolder ? "/" : ""));
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"TESTER.PIC", "link.pic", "sub/"}));

  // The word struct is needed because a function has the same name.
  struct statvfs space {};
  ASSERT_EQ(statvfs((root_ / "pxpic").c_str(), &space), 0);
  double expected = static_cast<double>(space.f_bavail) * space.f_frsize;
  // Other programs can use or free space between the two calls, hence the margin of 1% plus a
  // megabyte.
  EXPECT_NEAR(static_cast<double>(contents.freeBytes), expected, expected * 0.01 + 1e6);
}

TEST_F(DataFileTest, ListingNamesTheSameFolderInAnyForm) {
  writeBytes(root_ / "pxpic" / "A.PIC", "");
  for (const char* name : {"pxpic", "PXPIC\\", "c:\\pxpic", "pxpic\\.", "/pxpic/"}) {
    FolderContents contents = drive_.listFolder(name, kTestSite);
    ASSERT_EQ(contents.entries.size(), 1u) << name;
    EXPECT_EQ(contents.entries[0].name, "A.PIC");
  }
}

TEST_F(DataFileTest, ListingAMissingFolder) {
  writeBytes(root_ / "data.txt", "");
  // A missing folder gives 53 when listed, but 76 when it is part of a file name to open. A file
  // in the folder's place gives 53 here too.
  EXPECT_EQ(stopCodeOf([&] { drive_.listFolder("nofolder\\", kTestSite); }), 53);
  EXPECT_EQ(stopCodeOf([&] { drive_.listFolder("data.txt\\", kTestSite); }), 53);
  EXPECT_EQ(stopCodeOf([&] { drive_.listFolder("d:\\pxpic\\", kTestSite); }), 68);
  EXPECT_EQ(stopCodeOf([&] { drive_.listFolder("..\\", kTestSite); }), 64);
}

// Random and cut-off files never crash the reader: every readNumber takes at
// least one byte or stops with an error of its own.
TEST_F(DataFileTest, RandomFilesReadSafely) {
  // The fixed seed gives the same files in each run, so a failure can be repeated.
  std::mt19937 generator(20240601);
  // Blanks, commas, CR and LF appear more than once to make them likelier, so that separators and
  // odd line ends meet often.
  const std::string alphabet = "0123456789   ,,\r\r\n\n\x1A.-+EeDd%&!#\t$x";
  std::string valid;
  for (int i = 0; i < 300; ++i) valid += " " + std::to_string(i * 37 % 1000) + " \r\n";

  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    if (round % 3 == 0) {
      // Every third round cuts the valid text at a random place, possibly in the middle of a
      // number or between CR and LF, or down to nothing.
      bytes = valid.substr(0, generator() % valid.size());
    } else {
      std::size_t length = generator() % 1200;
      for (std::size_t i = 0; i < length; ++i) {
        bytes += generator() % 8 == 0 ? static_cast<char>(generator() % 256)
                                   : alphabet[generator() % alphabet.size()];
      }
    }
    writeBytes(root_ / "FUZZ.DAT", bytes);
    file_.openForReading("fuzz.dat", kTestSite);
    // The target changes every round and the kind of file every three, so both targets meet
    // cut-off and random files.
    NumberTarget target = round % 2 == 0 ? NumberTarget::Single : NumberTarget::Int16;
    std::size_t calls = 0;
    int code = stopCodeOf([&] {
      while (!file_.atEndOfFile(kTestSite)) {
        file_.readNumber(target, kTestSite);
        // With at least one byte taken per call, there can be no more calls than bytes; a reader
        // that stands still fails here instead of looping for ever. The ASSERT leaves only the
        // lambda, so the round still goes on to closeFile.
        ASSERT_LE(++calls, bytes.size());
      }
    });
    // Blanks after the last number leave atEndOfFile false and end in 62.
    EXPECT_TRUE(code == -1 || code == 6 || code == 13 || code == 62) << "code " << code;
    // A stop skips the rest of the lambda, and a file still open would make the next round's open
    // fail with 55.
    file_.closeFile(kTestSite);
  }
}

}  // namespace
