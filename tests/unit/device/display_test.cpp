/*
 * Drives a Display over a fake host and compares the pixels left in host.frame, the text cursor,
 * the stop codes and the console text with values worked out by hand. The tests on the fixture
 * start in mode 0x13, while the others build their own host and pick a mode or stay in the text
 * mode a new Display starts in. Results come back through readPixel or straight from the frame. A
 * graphics mode has to be set before drawing, because text mode refuses the graphics calls.
 */
#include "device/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "device/font.h"
#include "device/palette.h"
#include "fake_host.h"
#include "test_site.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

// Mode 0x13 gives 320x200 pixels and 40x25 text cells of 8x8. The host is declared before the
// display because the display is built from it and has to be destroyed first.
struct Screen13 : ::testing::Test {
  FakeHost host;
  Display display{host};
  void SetUp() override { display.setScreenMode(0x13, kTestSite); }

  // Scans row by row, so the points come out ordered by y and then x. A pixel drawn in colour 0
  // counts as unlit, which is why the shape tests draw in colour 7.
  Points litPixels() const {
    Points lit;
    for (int y = 0; y < host.frame.height; ++y)
      for (int x = 0; x < host.frame.width; ++x)
        if (pixelAt(host, x, y) != 0) lit.emplace_back(x, y);
    return lit;
  }
};

// Works on its own copy and orders by x and then y, so that expected and drawn points compare
// equal whatever order they were listed in.
Points sorted(Points p) {
  std::sort(p.begin(), p.end());
  return p;
}

struct LineCase {
  double x1, y1, x2, y2;
  Points expected;
};

// The minor coordinate steps up once its fraction passes about a quarter, not a half. From (0,0)
// to (10,1) the exact y at x = 2 is 0.2 and stays 0, while at x = 3 it is 0.3 and becomes 1. The
// (10,3) to (0,0) case expects the same pixels as its reverse, so the order of the end points must
// not matter.
TEST_F(Screen13, LinesSetExactlyTheQuarterPixelSelection) {
  const std::vector<LineCase> cases = {
      {0, 0, 10, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
      {0, 0, 10, 3, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 3}}},
      {0, 0, 3, 10, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {2, 7}, {3, 8}, {3, 9}, {3, 10}}},
      {10, 3, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 3}}},
      {5, 5, 5, 5, {{5, 5}}},
      {7, 9, 7, 6, {{7, 6}, {7, 7}, {7, 8}, {7, 9}}},
      {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
  };
  for (const LineCase& c : cases) {
    // Without this the pixels of the case before would be counted with the next line.
    display.clearScreen();
    display.drawLine(c.x1, c.y1, c.x2, c.y2, 7, kTestSite);
    EXPECT_EQ(sorted(litPixels()), sorted(c.expected)) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
  }
}

TEST_F(Screen13, ClippedLinesStartAfreshFromTheBoundary) {
  // The line climbs half a pixel per column, so it crosses x = 0 at y = 10. Columns 0 to 10
  // remain, one pixel each, which makes 11.
  display.drawLine(-10, 5, 10, 15, 7, kTestSite);
  Points lit = sorted(litPixels());
  ASSERT_FALSE(lit.empty());
  EXPECT_EQ(lit.front(), std::make_pair(0, 10));
  EXPECT_EQ(lit.back(), std::make_pair(10, 15));
  EXPECT_EQ(lit.size(), 11u);

  display.clearScreen();
  display.drawLine(-5, -1, 50, -3, 7, kTestSite);  // both above
  display.drawLine(-5, 10, -1, 90, 7, kTestSite);  // both left
  EXPECT_TRUE(litPixels().empty());

  // Both ends lie outside, yet the middle must be drawn: one pixel for each of the 320 columns.
  display.drawLine(-100, 100, 500, 100, 7, kTestSite);  // across the whole screen
  EXPECT_EQ(litPixels().size(), 320u);
}

TEST_F(Screen13, ColoursWrapAndMinusOneIsTheTextColour) {
  // Colours are rounded half to even and then taken modulo 256: 300 gives 44, -2 gives 254, 3.5
  // gives 4 and 2.5 gives 2. The exception is -1, which picks the text colour, 15 after a mode
  // switch, and not 255.
  const std::vector<std::pair<double, int>> cases = {{256, 0}, {300, 44}, {-2, 254}, {-1, 15}, {3.5, 4}, {2.5, 2}};
  for (auto [colour, expected] : cases) {
    // A line with equal ends is a single pixel, so each case overwrites the one before and needs
    // no clearing.
    display.drawLine(1, 1, 1, 1, colour, kTestSite);
    EXPECT_EQ(display.readPixel(1, 1, kTestSite), expected) << colour;
  }
}

TEST_F(Screen13, ReadPixelRoundsHalvesToEvenAndIsMinusOneOffScreen) {
  display.drawLine(0, 0, 0, 0, 5, kTestSite);
  display.drawLine(2, 0, 2, 0, 6, kTestSite);
  display.drawLine(319, 199, 319, 199, 9, kTestSite);
  // 0.5 rounds down to pixel 0 and 1.5 rounds up to pixel 2. Pixel 1 was left undrawn, so plain
  // truncation of 1.5 would read 0 here.
  EXPECT_EQ(display.readPixel(0.5, 0, kTestSite), 5);
  EXPECT_EQ(display.readPixel(1.5, 0, kTestSite), 6);
  EXPECT_EQ(display.readPixel(319, 199, kTestSite), 9);
  // One step outside each of the four edges. Reading there returns -1 and does not stop the
  // program, and -1 cannot be mistaken for a colour.
  for (auto [x, y] : Points{{-1, 0}, {320, 0}, {0, -1}, {0, 200}}) EXPECT_EQ(display.readPixel(x, y, kTestSite), -1);
}

TEST_F(Screen13, CirclesUseTheVerticalSqueeze) {
  // Radius 0 still leaves the centre pixel.
  display.drawCircle(100, 100, 0, 7, kTestSite);
  EXPECT_EQ(sorted(litPixels()), (Points{{100, 100}}));

  display.clearScreen();
  display.drawCircle(100, 100, 1, 7, kTestSite);
  EXPECT_EQ(sorted(litPixels()), sorted({{99, 100}, {101, 100}, {100, 99}, {100, 101}}));

  display.clearScreen();
  display.drawCircle(100, 100, 10, 7, kTestSite);
  Points lit = litPixels();
  // Radius 10 reaches 10 pixels to each side but 8 up and down, hence x from 90 to 110 and y from
  // 92 to 108. The count of 52 also catches gaps or extra points that the extremes would miss.
  EXPECT_EQ(lit.size(), 52u);
  std::set<int> xs, ys;
  for (auto [x, y] : lit) xs.insert(x), ys.insert(y);
  EXPECT_EQ(*xs.begin(), 90);
  EXPECT_EQ(*xs.rbegin(), 110);
  EXPECT_EQ(*ys.begin(), 92);
  EXPECT_EQ(*ys.rbegin(), 108);

  display.clearScreen();
  // The radius is rounded half to even as well, so 0.5 becomes 0 and leaves one pixel.
  display.drawCircle(100, 100, 0.5, 7, kTestSite);
  EXPECT_EQ(litPixels().size(), 1u);
  display.clearScreen();
  display.drawCircle(100, 100, 1.5, 7, kTestSite);  // r = 2
  EXPECT_EQ(display.readPixel(102, 100, kTestSite), 7);

  display.clearScreen();
  // The centre is off screen at x = -5, so the rightmost point is at -5 + 10 = 5. Points left of
  // the screen must be dropped, not wrapped to the right edge.
  display.drawCircle(-5, 100, 10, 7, kTestSite);  // only its on-screen points
  for (auto [x, y] : litPixels()) EXPECT_LE(x, 5);
  EXPECT_FALSE(litPixels().empty());
}

// Code 5 marks a value outside its permitted range and code 6 one that does not fit 16 bits; -1 is
// what stopCodeOf gives for an accepted call. Many limits are tested from both sides.
TEST_F(Screen13, RefusedArgumentsStopWithTheirCodes) {
  // The sign is judged before rounding: -0.1 would round to a valid radius 0, yet it is refused.
  EXPECT_EQ(stopCodeOf([&] { display.drawCircle(10, 10, -0.1, 7, kTestSite); }), 5);
  // Circles do not wrap negative colours as lines do, where -2 means 254.
  EXPECT_EQ(stopCodeOf([&] { display.drawCircle(10, 10, 5, -2, kTestSite); }), 5);
  // 32767.5 rounds to 32768, one too many for 16 bits, while 32767.4 rounds to 32767 and passes.
  EXPECT_EQ(stopCodeOf([&] { display.drawCircle(10, 10, 32767.5, 7, kTestSite); }), 6);
  EXPECT_EQ(stopCodeOf([&] { display.drawCircle(10, 10, 32767.4, 7, kTestSite); }), -1);
  EXPECT_EQ(stopCodeOf([&] { display.setTextColor(256, kTestSite); }), 5);
  EXPECT_EQ(stopCodeOf([&] { display.setTextColor(-1, kTestSite); }), 5);
  EXPECT_EQ(stopCodeOf([&] { display.setTextCursor(25, 1, kTestSite); }), -1);
  EXPECT_EQ(stopCodeOf([&] { display.setTextCursor(26, 1, kTestSite); }), 5);
  EXPECT_EQ(stopCodeOf([&] { display.setTextCursor(0, 5, kTestSite); }), 5);
  EXPECT_EQ(stopCodeOf([&] { display.setTextCursor(1, 41, kTestSite); }), 5);
  EXPECT_EQ(stopCodeOf([&] { display.setScreenMode(0x0D, kTestSite); }), 5);
  // Colours and text positions are 16-bit integers.
  EXPECT_EQ(stopCodeOf([&] { display.drawLine(1, 1, 1, 1, 32768, kTestSite); }), 6);
  EXPECT_EQ(stopCodeOf([&] { display.drawLine(1, 1, 1, 1, 32767, kTestSite); }), -1);
  // The 16-bit check comes before the range check: -40000 gives 6, although a small negative such
  // as -2 gives 5.
  EXPECT_EQ(stopCodeOf([&] { display.drawCircle(9, 9, 2, -40000, kTestSite); }), 6);
  EXPECT_EQ(stopCodeOf([&] { display.setTextColor(40000, kTestSite); }), 6);
  EXPECT_EQ(stopCodeOf([&] { display.setTextCursor(1, 70000, kTestSite); }), 6);
}

// No mode is set here, so the display is still in its starting text mode. Text colours there run
// to 31, and printed text goes to the host's console with CR LF after it.
TEST(Display, GraphicsOperationsAreRefusedInTextMode) {
  FakeHost host;
  Display display{host};
  EXPECT_EQ(stopCodeOf([&] { display.drawLine(0, 0, 1, 1, 1, kTestSite); }), 5);
  EXPECT_EQ(stopCodeOf([&] { display.readPixel(0, 0, kTestSite); }), 5);
  EXPECT_EQ(stopCodeOf([&] { display.drawCircle(0, 0, 1, 1, kTestSite); }), 5);
  EXPECT_EQ(stopCodeOf([&] { display.setTextColor(31, kTestSite); }), -1);
  EXPECT_EQ(stopCodeOf([&] { display.setTextColor(32, kTestSite); }), 5);
  display.printText("Please Wait");
  EXPECT_EQ(host.console, "Please Wait\r\n");
}

// Cells of 8x16 on 640x480 give 80 columns and 30 rows.
TEST(Display, Mode12hHasSixteenColoursAndTallCells) {
  FakeHost host;
  Display display{host};
  display.setScreenMode(0x12, kTestSite);
  EXPECT_EQ(host.frame.width, 640);
  EXPECT_EQ(host.frame.height, 480);
  EXPECT_EQ(display.columns(), 80);
  EXPECT_EQ(display.rows(), 30);
  EXPECT_EQ(stopCodeOf([&] { display.setTextCursor(30, 80, kTestSite); }), -1);
  EXPECT_EQ(stopCodeOf([&] { display.setTextColor(16, kTestSite); }), 5);
  display.drawCircle(320, 240, 10, 15, kTestSite);  // no squeeze: 10 up and down
  EXPECT_EQ(display.readPixel(320, 230, kTestSite), 15);
  EXPECT_EQ(display.readPixel(320, 250, kTestSite), 15);
  display.setTextColor(9, kTestSite);
  // Row 2 starts at pixel row 16 and ends at 31, so the two reads below test opposite corners of
  // the cell.
  display.setTextCursor(2, 1, kTestSite);
  display.printText("\xDB");  // full block fills the 8x16 cell
  EXPECT_EQ(display.readPixel(0, 16, kTestSite), 9);
  EXPECT_EQ(display.readPixel(7, 31, kTestSite), 9);
}

// Components run from 0 to 63. Entries 16 to 31 are greys, then nine runs of 24 follow from 32, so
// run n starts at 32 + 24 * (n - 1). Entry 115 is 83 past the start, which is run 4, k 11. The
// runs end at 247, and 250 is black.
TEST(Palette, DefaultPaletteHasTheRunsAndGreys) {
  const auto& p = defaultPalette();
  auto rgb = [&](int i) { return std::vector<int>{p[i].r, p[i].g, p[i].b}; };
  EXPECT_EQ(rgb(33), (std::vector<int>{16, 0, 63}));
  EXPECT_EQ(rgb(115), (std::vector<int>{28, 21, 0}));
  EXPECT_EQ(rgb(145), (std::vector<int>{14, 28, 17}));
  EXPECT_EQ(rgb(250), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(rgb(6), (std::vector<int>{42, 21, 0}));
  EXPECT_EQ(rgb(16), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(rgb(23), (std::vector<int>{24, 24, 24}));
  EXPECT_EQ(rgb(31), (std::vector<int>{63, 63, 63}));
  EXPECT_EQ(rgb(32), (std::vector<int>{0, 0, 63}));      // run 1, k 0
  EXPECT_EQ(rgb(36), (std::vector<int>{63, 0, 63}));     // k 4
  EXPECT_EQ(rgb(44), (std::vector<int>{63, 63, 0}));     // k 12
  EXPECT_EQ(rgb(55), (std::vector<int>{0, 16, 63}));     // k 23
  EXPECT_EQ(rgb(56), (std::vector<int>{31, 31, 63}));    // run 2 starts
  EXPECT_EQ(rgb(247), (std::vector<int>{11, 12, 16}));   // run 9, k 23
}

TEST_F(Screen13, TextFitsWrapsAndEndsLines) {
  display.setTextColor(7, kTestSite);
  display.setTextCursor(4, 1, kTestSite);
  display.printText(std::string(40, 'x'));  // pending wrap is not doubled
  EXPECT_EQ(display.textRow(), 5);
  EXPECT_EQ(display.textColumn(), 1);

  display.setTextCursor(4, 1, kTestSite);
  // 40 characters fill row 4 and three go to row 5, then the closing line end puts the cursor on
  // row 6.
  display.printText(std::string(43, 'y'));
  EXPECT_EQ(display.textRow(), 6);
  EXPECT_NE(display.readPixel(8 * 2 + 1, 8 * 4 + 2, kTestSite), 0);  // row 5, column 3 holds a 'y'

  display.setTextCursor(3, 30, kTestSite);
  // Columns 30 to 40 cannot hold 20 characters, so the text needs another row, and its line end
  // leaves the cursor on row 5.
  display.printText(std::string(20, 'z'));  // does not fit the 11 columns left
  EXPECT_EQ(display.textRow(), 5);

  display.setTextCursor(7, 5, kTestSite);
  // An empty text still ends the line.
  display.printText("");
  EXPECT_EQ(display.textRow(), 8);
  EXPECT_EQ(display.textColumn(), 1);
}

TEST_F(Screen13, ACharacterCellReplacesTheDrawingUnderIt) {
  display.drawLine(0, 0, 7, 7, 50, kTestSite);
  display.setTextColor(145, kTestSite);
  display.setTextCursor(1, 1, kTestSite);
  // A space has no ink, so printing it must blank the diagonal just drawn through the cell.
  display.printText(" ");
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixelAt(host, x, y), 0);
  // Printing ended the line, so the cursor has to go back to reach the same cell.
  display.setTextCursor(1, 1, kTestSite);
  display.printText("\xDB");
  EXPECT_EQ(pixelAt(host, 3, 3), 145);
}

// Every character of both fonts, in a few text colours, over a screen of
// another colour: the cell holds the glyph's bits (bit 7 leftmost) in the
// text colour and colour 0 everywhere else, the pixels around it stay as
// they were, and the frame counts one change per character.
TEST(Display, CharacterCellsAreTheirGlyphsInTheTextColourOnColourZero) {
  struct Font {
    int mode;
    int height;
    const std::uint8_t* rows;  // height bytes per character
    std::vector<int> colours;
  };
  const std::vector<Font> fonts = {{0x13, 8, &kFont8x8[0][0], {1, 15, 128, 255}},
                                   {0x12, 16, &kFont8x16[0][0], {1, 7, 9, 15}}};
  // Differs from 0 and from each tested text colour, so a pixel wrongly written or wrongly left
  // alone shows up.
  constexpr int kAround = 13;
  for (const Font& font : fonts) {
    FakeHost host;
    Display display{host};
    display.setScreenMode(font.mode, kTestSite);
    std::fill(host.frame.pixels.begin(), host.frame.pixels.end(), std::uint8_t{kAround});
    for (int ch = 0; ch < 256; ++ch) {
      for (int colour : font.colours) {
        // Cells all over the grid, the last row and column among them.
        const int row = 1 + (ch * 7 + colour) % display.rows();
        // The factors 7 and 13 share no divisor with the row and column counts, so 256 characters
        // reach each row and each column. Character 1 in colour 1 lands on row 9, column 15 in
        // mode 0x13.
        const int col = 1 + (ch * 13 + colour) % display.columns();
        display.setTextColor(colour, kTestSite);
        display.moveTextCursor(row, col);
        // Read after the colour and cursor calls, so that the difference measures writeChars
        // alone.
        const std::uint64_t changes = host.frame.changes;
        // writeChars adds no line end, so a character in the last cell does not scroll the screen.
        display.writeChars(std::string(1, static_cast<char>(ch)));
        ASSERT_EQ(host.frame.changes, changes + 1);
        const int left = 8 * (col - 1), top = font.height * (row - 1);
        // Goes one pixel beyond the cell on each side to catch writes that spill over.
        for (int y = top - 1; y <= top + font.height; ++y) {
          for (int x = left - 1; x <= left + 8; ++x) {
            if (x < 0 || y < 0 || x >= host.frame.width || y >= host.frame.height) continue;
            const bool inCell = x >= left && x < left + 8 && y >= top && y < top + font.height;
            // inCell is tested first because outside the cell the index and the shift would be out
            // of range.
            const bool bit = inCell && ((font.rows[ch * font.height + (y - top)] >> (7 - (x - left))) & 1);
            const int expected = !inCell ? kAround : bit ? colour : 0;
            ASSERT_EQ(pixelAt(host, x, y), expected)
                << "mode " << font.mode << " character " << ch << " colour " << colour << " at " << x << "," << y;
          }
        }
        // The cell back to the surrounding colour for the next character.
        for (int y = top; y < top + font.height; ++y) {
          std::fill_n(&host.frame.pixels[static_cast<std::size_t>(y) * host.frame.width + left], 8, std::uint8_t{kAround});
        }
      }
    }
  }
}

// Text row 24 covers pixel rows 184 to 191 and row 25 covers 192 to 199. A line end on row 24
// shifts rows 1 to 24 up by 8 pixels, so pixel row 190 reappears at 182.
TEST_F(Screen13, LineEndOnTheLastRowsScrollsRowsOneToTwentyFourOnly) {
  display.drawLine(0, 8, 319, 8, 20, kTestSite);     // pixel row 8: text row 2
  display.drawLine(0, 195, 319, 195, 21, kTestSite);  // text row 25
  display.drawLine(0, 190, 319, 190, 22, kTestSite);  // text row 24
  display.setTextCursor(24, 1, kTestSite);
  display.endLine();
  EXPECT_EQ(display.readPixel(5, 0, kTestSite), 20);    // moved up by 8
  EXPECT_EQ(display.readPixel(5, 8, kTestSite), 0);
  EXPECT_EQ(display.readPixel(5, 182, kTestSite), 22);  // row 24 moved to row 23
  EXPECT_EQ(display.readPixel(5, 190, kTestSite), 0);   // 184..191 cleared
  EXPECT_EQ(display.readPixel(5, 195, kTestSite), 21);  // row 25 stays
  EXPECT_EQ(display.textRow(), 24);

  display.setTextCursor(25, 1, kTestSite);
  display.endLine();
  // From row 25 the cursor goes back to row 24, as there is no row below.
  EXPECT_EQ(display.textRow(), 24);
  EXPECT_EQ(display.textColumn(), 1);
  EXPECT_EQ(display.readPixel(5, 195, kTestSite), 21);
}

TEST_F(Screen13, SwitchingResetsButTheSameModeChangesNothing) {
  display.setTextColor(4, kTestSite);
  display.setTextCursor(5, 5, kTestSite);
  display.drawLine(3, 3, 3, 3, 9, kTestSite);
  display.setScreenMode(0x13, kTestSite);
  EXPECT_EQ(display.textColor(), 4);
  EXPECT_EQ(display.textRow(), 5);
  EXPECT_EQ(display.readPixel(3, 3, kTestSite), 9);
  // Going through another mode forces a real switch back, which clears the screen and resets the
  // text colour and cursor.
  display.setScreenMode(0x12, kTestSite);
  display.setScreenMode(0x13, kTestSite);
  EXPECT_EQ(display.textColor(), 15);
  EXPECT_EQ(display.textRow(), 1);
  EXPECT_EQ(display.readPixel(3, 3, kTestSite), 0);
  display.drawLine(0, 0, 0, 0, -1, kTestSite);
  EXPECT_EQ(display.readPixel(0, 0, kTestSite), 15);
}

// A host asleep until the screen changes is woken once by every kind of
// write, after the change is counted and with the frame free: the host's wake
// takes locks of its own, and a copy made in it must see the change.
TEST_F(Screen13, EveryWriteWakesASleepingHostOnceWithTheFrameFree) {
  struct Wake {
    int calls = 0;
    bool frameFree = true;
    bool counted = true;
  } wake;
  std::uint64_t before = 0;
  host.frame.wakeHost = [&] {
    ++wake.calls;
    // Another thread, as the host's own: may it take the frame now?
    wake.frameFree = wake.frameFree && std::async(std::launch::async, [&] {
                       // Tried from another thread because a try by the thread that already holds
                       // the lock would prove nothing.
                       if (!host.frame.lock.try_lock()) return false;
                       host.frame.lock.unlock();
                       return true;
                     }).get();
    wake.counted = wake.counted && host.frame.changes.load() > before;
  };
  const std::uint8_t row[4] = {1, 2, 3, 4};
  // The mode switches come last because the drawing calls before them need a graphics mode. The
  // switch goes to 0x12, since asking for 0x13 again would change nothing.
  const std::vector<std::pair<std::string, std::function<void()>>> writes = {
      {"clearScreen", [&] { display.clearScreen(); }},
      {"printText", [&] { display.printText("A"); }},
      {"drawLine", [&] { display.drawLine(0, 0, 9, 9, 4, kTestSite); }},
      {"setPixel", [&] { display.setPixel(3, 3, 4, kTestSite); }},
      {"drawCircle", [&] { display.drawCircle(50, 50, 9, 4, kTestSite); }},
      {"toggleEntryCursor", [&] { display.toggleEntryCursor(false); }},
      {"copyRow", [&] { display.copyRow(0, 0, row, 4); }},
      {"a row walk's row", [&] {
         // Two pixels on row 5 and an empty row 6 must add up to one wake.
         Display::RowWalk walk(display);
         walk.startRow(5, kTestSite);
         walk.set(1, 4, kTestSite);
         walk.set(2, 4, kTestSite);
         walk.startRow(6, kTestSite);
       }},
      {"setScreenMode", [&] { display.setScreenMode(0x12, kTestSite); }},
      {"restoreStartMode", [&] { display.restoreStartMode(); }},
  };
  for (const auto& [what, write] : writes) {
    wake = Wake{};
    // The count is taken before arming and writing, so the callback can tell whether the change
    // was already counted when it ran.
    before = host.frame.changes.load();
    host.frame.wakeArmed = true;
    write();
    EXPECT_EQ(wake.calls, 1) << what;
    EXPECT_TRUE(wake.frameFree) << what;
    EXPECT_TRUE(wake.counted) << what;
    // The wake disarms itself, so the host has to arm it again before each sleep.
    EXPECT_FALSE(host.frame.wakeArmed) << what;
  }
}

}  // namespace
