/*
 * Checks two steps that meet in an ImageArray: loadTitleImage reads number lines from a file into
 * it, and putImage unpacks it onto a mode 13h screen. For loading, a text is written to a scratch
 * folder and read back through Drive and DataFile. For drawing, a FakeHost frame prefilled with
 * one colour shows which pixels changed. Refusals arrive as a ProgramStop, and the tests compare
 * its code. The last two tests join both steps, on the repository's own title file and then on
 * truncated and random files.
 */
#include "storage/title_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "device/drive.h"
#include "fake_host.h"
#include "temp_folder.h"
#include "test_site.h"

namespace {

namespace fs = std::filesystem;

// The title image file of a scratch drive with a pxdat folder.
void writeTitleFile(const TempFolder& drive, const std::string& text) {
  // Binary mode keeps CR LF and control bytes exactly as given; trunc lets a test replace the file
  // in the same folder. The stream does not create pxdat, so the caller's TempFolder must already
  // have it.
  std::ofstream out(drive / "pxdat" / "PENTRA2.DAT", std::ios::binary | std::ios::trunc);
  out << text;
}

// Number lines as the program writes them: sign position, digits, a blank, CR LF.
std::string numberLines(std::initializer_list<std::string> items) {
  std::string text;
  for (const std::string& item : items) {
    // The sign position is a blank unless the item brings its own minus: "4" becomes " 4 \r\n" and
    // "-1" becomes "-1 \r\n".
    text += (item.starts_with("-") ? "" : " ") + item + " \r\n";
  }
  return text;
}

// Lower case with a backslash, while writeTitleFile creates PENTRA2.DAT in upper case: on a
// case-sensitive host the loads rely on the Drive opener to match the two.
constexpr const char* kPath = "pxdat\\pentra2.dat";

ImageArray loadText(const std::string& text) {
  TempFolder drive{"title_image", {"pxdat"}};
  writeTitleFile(drive, text);
  DataFile file(Drive(drive.path()).opener());
  return loadTitleImage(file, kPath);
}

// Member order matters: display is built on host, so host must come first. Mode 0 skips
// setScreenMode altogether. The fill follows the mode change, so the background holds whatever
// that change does to the frame.
struct Screen {
  FakeHost host;
  Display display{host};

  explicit Screen(int mode = 0x13, std::uint8_t background = 77) {
    if (mode != 0) display.setScreenMode(mode, kTestSite);
    std::fill(host.frame.pixels.begin(), host.frame.pixels.end(), background);
  }
  int at(int x, int y) const { return pixelAt(host, x, y); }
  // Returns a copy, so a snapshot taken before a drawing call stays as it was for the comparison
  // afterwards.
  std::vector<std::uint8_t> pixels() const { return host.frame.pixels; }
};

// ---------------------------------------------------------------- loading

struct LoadCase {
  const char* name;
  std::string text;
  ImageArray expected;  // when stopCode is -1
  // -1 means the load must succeed and give expected; with another value expected is not looked
  // at.
  int stopCode;
};

TEST(LoadTitleImage, FilesAndTheirArraysOrStops) {
  // The first line is n, and elements 0 to n follow, so n = 4 takes five values. The array size is
  // n rounded, halves to even: 2.5 gives index 2 as the last, 4.6 gives 5. Elements round the same
  // way, 2.5 to 2 and 3.5 to 4. An n outside 16 bits is an Overflow, while a negative n that fits
  // is a SubscriptOutOfRange.
  const std::vector<LoadCase> cases = {
      {"three by two",
       numberLines({"4", "24", "2", "513", "1027", "1541"}),
       {24, 2, 513, 1027, 1541},
       -1},
      {"lines after element n ignored",
       numberLines({"4", "24", "2", "513", "1027", "1541", "99"}),
       {24, 2, 513, 1027, 1541},
       -1},
      {"one value short", numberLines({"4", "24", "2", "513", "1027"}), {}, error::InputPastEnd},
      {"n only", numberLines({"4"}), {}, error::InputPastEnd},
      {"empty file", "", {}, error::InputPastEnd},
      {"n of zero loads one element", numberLines({"0", "7"}), {7}, -1},
      {"n of -1", numberLines({"-1", "7"}), {}, error::SubscriptOutOfRange},
      {"n of -32768", numberLines({"-32768", "7"}), {}, error::SubscriptOutOfRange},
      {"n of 40000", numberLines({"40000", "7"}), {}, error::Overflow},
      {"n of -32769", numberLines({"-32769", "7"}), {}, error::Overflow},
      {"n of -0.4 rounds to 0", numberLines({"-.4", "7"}), {7}, -1},
      {"n of 2.5 rounds to 2", numberLines({"2.5", "8", "1", "3"}), {8, 1, 3}, -1},
      // i < 4.4 asks for a sixth value; the array ends at index 4.
      {"n of 4.4 stops at index 4",
       numberLines({"4.4", "1", "2", "3", "4", "5"}),
       {1, 2, 3, 4, 5},
       -1},
      {"n of 4.6 reads six",
       numberLines({"4.6", "1", "2", "3", "4", "5", "6", "7"}),
       {1, 2, 3, 4, 5, 6},
       -1},
      {"signed elements", numberLines({"2", "16", "1", "-14336"}), {16, 1, -14336}, -1},
      {"element rounded", numberLines({"1", "2.5", "3.5"}), {2, 4}, -1},
      {"element too large", numberLines({"1", "8", "32768"}), {}, error::Overflow},
      {"element too small", numberLines({"1", "8", "-32769"}), {}, error::Overflow},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stopCode == -1) {
      EXPECT_EQ(loadText(c.text), c.expected);
    } else {
      EXPECT_EQ(stopCodeOf([&] { loadText(c.text); }), c.stopCode);
    }
  }
}

TEST(LoadTitleImage, MissingFolderOrFileStopsWithTheOpenError) {
  TempFolder drive{"title_image", {"pxdat"}};
  // Both failing opens go through one DataFile, so the first failure must not change the error of
  // the second.
  DataFile file(Drive(drive.path()).opener());
  EXPECT_EQ(stopCodeOf([&] { loadTitleImage(file, kPath); }), error::FileNotFound);
  EXPECT_EQ(stopCodeOf([&] { loadTitleImage(file, "nodata\\pentra2.dat"); }), error::PathNotFound);
}

TEST(LoadTitleImage, ClosesTheFileSoAnotherCanBeOpened) {
  TempFolder drive{"title_image", {"pxdat"}};
  writeTitleFile(drive, numberLines({"0", "7"}));
  DataFile file(Drive(drive.path()).opener());
  loadTitleImage(file, kPath);
  EXPECT_EQ(loadTitleImage(file, kPath), ImageArray{7});
}

// ---------------------------------------------------------------- drawing

struct DrawnPixels {
  int x, y;
  std::vector<std::vector<int>> rows;
};

// Besides the rows themselves, this looks at one pixel to the right of each row and one below the
// first column. It therefore needs the default background of 77, a picture without that colour
// where it matters, and a free column and row beside it.
void expectDrawn(const Screen& screen, const DrawnPixels& d) {
  for (std::size_t r = 0; r < d.rows.size(); ++r) {
    for (std::size_t i = 0; i < d.rows[r].size(); ++i) {
      EXPECT_EQ(screen.at(d.x + static_cast<int>(i), d.y + static_cast<int>(r)), d.rows[r][i])
          << "at (" << d.x + i << ", " << d.y + r << ")";
    }
    // The pixel after the row is untouched.
    EXPECT_EQ(screen.at(d.x + static_cast<int>(d.rows[r].size()), d.y + static_cast<int>(r)), 77);
  }
  EXPECT_EQ(screen.at(d.x, d.y + static_cast<int>(d.rows.size())), 77);
}

TEST(PutImage, UnpacksLowByteFirstAndRunsRowsOn) {
  struct Case {
    const char* name;
    ImageArray image;
    DrawnPixels drawn;
  };
  ImageArray width12 = {100, 2};
  // Packs two pixels per element, the earlier one in the low byte: i = 0 gives 1 | 2 << 8 = 513, i
  // = 11 gives 23 | 24 << 8. Shifts bind tighter than the or.
  for (int i = 0; i < 12; ++i)
    width12.push_back(static_cast<std::int16_t>((2 * i + 1) | (2 * i + 2) << 8));
  // Element 0 is eight times the width, with the remainder dropped: 24 gives 3, 100 gives 12. Rows
  // are not padded: 1027 is 0x0403, so its low byte 3 ends the first row and its high byte 4
  // starts the second. -14336 is 0xC800, which unpacks to 0 and 200.
  const std::vector<Case> cases = {
      {"three by two", {24, 2, 513, 1027, 1541}, {0, 0, {{1, 2, 3}, {4, 5, 6}}}},
      {"five by one", {40, 1, 5130, 10270, 50}, {0, 0, {{10, 20, 30, 40, 50}}}},
      {"0 then 200 is -14336", {16, 1, -14336}, {0, 0, {{0, 200}}}},
      {"element 0 of 100 is 12 wide",
       width12,
       {0,
        0,
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}}}},
      {"surplus elements ignored", {8, 1, 0x0909, 1234, -5}, {0, 0, {{9}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    putImage(screen.display, c.drawn.x, c.drawn.y, c.image);
    expectDrawn(screen, c.drawn);
  }
}

TEST(PutImage, CornerRoundsHalvesToEven) {
  const ImageArray dot = {8, 1, 5};
  // Both corners land on 100. Rounding halves up would move 100.5 to 101, and truncation would
  // move 99.5 to 99; the neighbour checks catch either.
  for (double x : {99.5, 100.5}) {
    Screen screen;
    putImage(screen.display, x, 50, dot);
    EXPECT_EQ(screen.at(100, 50), 5) << x;
    EXPECT_EQ(screen.at(99, 50), 77) << x;
    EXPECT_EQ(screen.at(101, 50), 77) << x;
  }
}

ImageArray solidImage(int w, int h, std::uint8_t colour) {
  ImageArray image = {static_cast<std::int16_t>(w * 8), static_cast<std::int16_t>(h)};
  // Two pixels share an element, so an odd count is rounded up: 1 x 151 needs 76 elements after
  // the two header ones.
  image.resize(2 + (static_cast<std::size_t>(w) * h + 1) / 2,
               static_cast<std::int16_t>(colour | colour << 8));
  return image;
}

TEST(PutImage, FullScreenImageFillsTheScreen) {
  Screen screen;
  // Colour 0 differs from the background 77, so a pixel left out would show.
  putImage(screen.display, 0, 0, solidImage(320, 200, 0));
  EXPECT_EQ(screen.pixels(), std::vector<std::uint8_t>(320 * 200, 0));
}

TEST(PutImage, RefusesWhatWouldNotLieWhollyOnTheScreenAndDrawsNothing) {
  struct Case {
    const char* name;
    ImageArray image;
    double x, y;
  };
  // The limits are exact: 113 + 208 = 321 is one column too many, 50 + 151 = 201 one row too many.
  // A picture partly on the screen is refused, not clipped.
  const std::vector<Case> cases = {
      {"element 0 of 7", {7, 1, 1}, 0, 0},
      {"element 0 of 0", {0, 1, 1}, 0, 0},
      {"negative width", {-8, 1, 1}, 10, 10},
      {"element 1 of 0", {8, 0, 1}, 0, 0},
      {"negative height", {8, -1, 1}, 0, 0},
      {"negative x, partly on screen", {24, 2, 513, 1027, 1541}, -1, 0},
      {"negative y, partly on screen", {24, 2, 513, 1027, 1541}, 0, -1},
      {"full screen at (1, 0)", solidImage(320, 200, 9), 1, 0},
      {"full screen at (0, 1)", solidImage(320, 200, 9), 0, 1},
      {"past the right edge", solidImage(208, 1, 9), 113, 50},
      {"past the bottom", solidImage(1, 151, 9), 100, 50},
      {"widest element 0", {32767, 1, 1}, 0, 0},
      {"far away", {24, 2, 513, 1027, 1541}, 1e12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    auto before = screen.pixels();
    EXPECT_EQ(stopCodeOf([&] { putImage(screen.display, c.x, c.y, c.image); }),
              error::IllegalFunctionCall);
    EXPECT_EQ(screen.pixels(), before);
  }
}

TEST(PutImage, TitleLoopCornersForA208WideImage) {
  ImageArray wide = solidImage(208, 150, 44);
  for (int x = 100; x <= 112; ++x) {
    Screen screen;
    putImage(screen.display, x, 50, wide);
    // The bottom right pixel: at x = 112 it is column 319, and row 50 + 149 = 199, both the last
    // on the screen.
    EXPECT_EQ(screen.at(x + 207, 199), 44);
  }
  Screen screen;
  EXPECT_EQ(stopCodeOf([&] { putImage(screen.display, 113, 50, wide); }),
            error::IllegalFunctionCall);
}

// An array shorter than its header claims is refused, never read past its end.
TEST(PutImage, RefusesAnArrayShorterThanItsHeader) {
  const std::vector<ImageArray> cases = {
      {}, {24}, {24, 2}, {24, 2, 513, 1027}, {2560, 200, 1}, {8, 3, 1},
  };
  for (const ImageArray& image : cases) {
    Screen screen;
    auto before = screen.pixels();
    EXPECT_EQ(stopCodeOf([&] { putImage(screen.display, 0, 0, image); }),
              error::IllegalFunctionCall)
        << image.size();
    EXPECT_EQ(screen.pixels(), before);
  }
  Screen screen;
  // The counterpart that is just long enough: three pixels need two elements, and the first of
  // them serves two rows.
  putImage(screen.display, 0, 0, ImageArray{8, 3, 0x0201, 3});
  expectDrawn(screen, {0, 0, {{1}, {2}, {3}}});
}

TEST(PutImage, NeedsMode13h) {
  for (int mode : {0, 0x12}) {
    // The one-pixel image would fit in mode 13h, so the mode alone decides the refusal.
    Screen screen(mode);
    EXPECT_EQ(stopCodeOf([&] {
                putImage(screen.display, 0, 0, ImageArray{8, 1, 1});
              }),
              error::IllegalFunctionCall)
        << mode;
  }
}

// ---------------------------------------------------------------- our picture

TEST(ShippedTitleImage, LoadsAndFitsTheTitleLoop) {
  // Four steps up from tests/unit/storage/title_image_test.cpp reach the repository root, so
  // moving this file to another depth breaks the lookup.
  fs::path repository = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
  DataFile file(Drive(repository).opener());
  ImageArray image = loadTitleImage(file, kPath);
  // An ASSERT, because the next lines index elements 0 and 1.
  ASSERT_GE(image.size(), 2u);
  int w = image[0] / 8;
  int h = image[1];
  EXPECT_GE(w, 1);
  // The rightmost corner below is 82 + 31 = 113, and 113 + 207 = 320 just fits.
  EXPECT_LE(w, 207);
  EXPECT_GE(h, 1);
  // Below y = 50 + 94 the credit lines of the title screen begin.
  EXPECT_LE(h, 94);
  EXPECT_GE(image.size(), 2 + (static_cast<std::size_t>(w) * h + 1) / 2);

  for (int ping : {18, 31}) {
    Screen screen(0x13, 0);
    putImage(screen.display, 82 + ping, 50, image);
    // Its outer columns are black, so sliding one pixel leaves no trail.
    for (int y = 50; y < 50 + h; ++y) {
      EXPECT_EQ(screen.at(82 + ping, y), 0);
      EXPECT_EQ(screen.at(82 + ping + w - 1, y), 0);
    }
  }
}

// ---------------------------------------------------------------- bad files

TEST(LoadTitleImage, RandomAndTruncatedFilesLoadOrStopButNeverCrash) {
  // The fixed seed gives the same files on each run, so a failure can be repeated.
  std::mt19937 random(20240511);
  const std::string valid = numberLines({"4", "24", "2", "513", "1027", "1541"});
  std::vector<std::string> files;
  for (std::size_t length = 0; length < valid.size(); ++length)
    files.push_back(valid.substr(0, length));

  // Keep a non-hex character after \x1a: a hex digit there would become part of the escape.
  const std::string alphabet = " 0123456789-+.,eEdD%!#&\r\n\x1a\tx";
  for (int i = 0; i < 300; ++i) {
    std::string text;
    int length = static_cast<int>(random() % 200);
    // Every third text is raw bytes; the others use characters found in or near numbers, which
    // gives the number parsing more to work on.
    bool bytes = i % 3 == 0;
    for (int k = 0; k < length; ++k) {
      text += bytes ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
    }
    files.push_back(text);
  }
  for (int i = 0; i < 100; ++i) {
    // n runs from -2000 to 67999 and the elements from -40000 to 39999, so both can leave the
    // 16-bit range.
    std::string text = numberLines({std::to_string(static_cast<int>(random() % 70000) - 2000)});
    int count = static_cast<int>(random() % 40);
    for (int k = 0; k < count; ++k)
      text += numberLines({std::to_string(static_cast<int>(random() % 80000) - 40000)});
    files.push_back(text);
  }

  TempFolder drive{"title_image", {"pxdat"}};
  for (const std::string& text : files) {
    writeTitleFile(drive, text);
    DataFile file(Drive(drive.path()).opener());
    int code = -1;
    try {
      ImageArray image = loadTitleImage(file, kPath);
      EXPECT_GE(image.size(), 1u);
      Screen screen;
      // The result is dropped because a random header may either draw or be refused.
      stopCodeOf([&] { putImage(screen.display, 0, 0, image); });
    } catch (const ProgramStop& stop) {
      // Only ProgramStop is caught here; an exception of another type from the load escapes and
      // fails the test.
      code = stop.code;
      EXPECT_EQ(stop.kind, StopKind::Error);
    }
    // Cut before the digits of the last value: that value is missing.
    const std::size_t lastValueStart = valid.size() - std::string("1541 \r\n").size();
    // The bound falls after the blank in the last line's sign position. A longer prefix already
    // holds a digit of 1541, so no particular code is demanded of it.
    if (text.size() <= lastValueStart && valid.starts_with(text)) {
      EXPECT_EQ(code, error::InputPastEnd) << "truncated at " << text.size();
    }
  }
}

}  // namespace
