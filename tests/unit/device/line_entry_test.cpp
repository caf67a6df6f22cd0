/*
 * Types scripted keys at a LineEntry and checks the returned line, the text cursor and what the
 * screen shows. The fixture joins one fake host, a display, a keyboard and the entry under test,
 * and the helpers turn frame pixels back into characters by comparing them with the 8x8 font. The
 * host also copies the frame at each wait, so the entry cursor can be examined although it is gone
 * when the call returns. The later tests cover the layers above editLine, which read numbers, text
 * and whole lines and ask again after a rejected answer.
 */
#include "device/line_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/font.h"
#include "device/scan_codes.h"
#include "fake_host.h"
#include "host/keys/key_script.h"
#include "test_site.h"

namespace {

// Keeps a copy of the screen each time the program waits for a key, so a
// test can see what was shown while the line was edited.
struct WatchingHost : FakeHost {
  // One whole frame per wait, so seen[i] is the screen as it stood before the key that ended wait
  // i.
  std::vector<std::vector<std::uint8_t>> seen;
  void waitForInput() override {
    // Copied before the base call, because that call may move the entry on to its next key.
    seen.push_back(frame.pixels);
    FakeHost::waitForInput();
  }
};

// Types a key script of pentra2-headless (keys only, no waits or snaps).
void typeKeys(FakeHost& host, std::string_view keys) {
  // std::get throws if the script holds an item that is not a key, so a wrong script fails at
  // once.
  for (const ScriptItem& item : parseKeyScript(keys)) host.script.push_back(std::get<KeyEvent>(item));
}

constexpr int kInk = 6;

// The character a cell of the screen shows in kInk on colour 0; '\x7f' for
// a cell that is no glyph of the font in those colours.
char cellText(const std::vector<std::uint8_t>& pixels, int row, int col) {
  std::uint8_t bits[8];
  for (int gy = 0; gy < 8; ++gy) {
    bits[gy] = 0;
    for (int gx = 0; gx < 8; ++gx) {
      // Rows and columns count from 1. Row 5, column 3 starts at pixel (16, 32), which is index 32
      // * 320 + 16 = 10256.
      const std::uint8_t p = pixels[static_cast<std::size_t>(8 * (row - 1) + gy) * 320 + 8 * (col - 1) + gx];
      // Bit 7 is the leftmost pixel, as in the font table.
      if (p == kInk) bits[gy] |= 0x80 >> gx;
      else if (p != 0) return '\x7f';
    }
  }
  auto matches = [&](int code) { return std::equal(bits, bits + 8, kFont8x8[code]); };
  // A blank cell is reported as a space before the search, since code 0 has a blank glyph too.
  if (std::all_of(bits, bits + 8, [](std::uint8_t b) { return b == 0; })) return ' ';
  // Printable codes are tried first, so a glyph shared with a control or high code is reported as
  // the readable character.
  for (int code = 33; code < 127; ++code)
    if (matches(code)) return static_cast<char>(code);
  for (int code = 0; code < 256; ++code)
    if (matches(code)) return static_cast<char>(code);
  return '\x7f';
}

// Does not wrap at the row's end: col + count - 1 must stay within 40, or the index runs on into
// the next pixel row.
std::string rowText(const std::vector<std::uint8_t>& pixels, int row, int col, std::size_t count) {
  std::string shown;
  for (std::size_t i = 0; i < count; ++i) shown += cellText(pixels, row, col + static_cast<int>(i));
  return shown;
}

// The cell as the entry cursor shows it: the glyph's pixels combined with the
// ink by exclusive or, in the lower half only in insert mode.
bool showsEntryCursor(const std::vector<std::uint8_t>& pixels, int row, int col, char ch, bool insert) {
  for (int gy = 0; gy < 8; ++gy) {
    for (int gx = 0; gx < 8; ++gx) {
      const bool ink = kFont8x8[static_cast<std::uint8_t>(ch)][gy] & (0x80 >> gx);
      const bool inverted = !insert || gy >= 4;
      // Inverting swaps ink and background: 6 ^ 6 is 0 and 0 ^ 6 is 6. On a space the overwrite
      // cursor is therefore a solid block of ink, and the insert cursor fills pixel rows 4 to 7.
      const int expected = (ink ? kInk : 0) ^ (inverted ? kInk : 0);
      if (pixels[static_cast<std::size_t>(8 * (row - 1) + gy) * 320 + 8 * (col - 1) + gx] != expected) return false;
    }
  }
  return true;
}

// The members are built in this order because the display and the keyboard need the host, and the
// entry needs all three.
struct LineEntryTest : ::testing::Test {
  WatchingHost host;
  Display display{host};
  Keyboard keyboard{host};
  LineEntry entry{host, display, keyboard};

  void SetUp() override {
    // The mode comes first, since a switch resets the text colour to 15 and would undo the next
    // line.
    display.setScreenMode(0x13, kTestSite);
    display.setTextColor(kInk, kTestSite);
  }
  std::string screenRow(int row, int col, std::size_t count) const { return rowText(host.frame.pixels, row, col, count); }
};

// One row of the editing table. The expected screen text includes at least one cell after the
// line, so leftovers of deleted characters are noticed.
struct EditCase {
  std::string keys;   // typed before Enter
  std::string line;   // what editLine returns
  int cursor;         // the line cursor at Enter
  std::string shown;  // row 5 from column 1 afterwards
  int bells;          // -1: not settled
};

TEST_F(LineEntryTest, EditingKeysGiveTheLineTheCursorAndTheScreen) {
  const std::string eight(8, ' ');
  // Typing overwrites unless Ins has switched to inserting. Esc empties the line but keeps that
  // mode: in 99{Ins}{Esc}5{Left}1 the 1 is put before the 5 and gives 15. Right at the end of the
  // line appends a space, and Tab writes spaces up to the next multiple of 8, also over existing
  // text. Up, Down, PgUp and PgDn ring the bell once each, while function keys and the listed Ctrl
  // and Alt keys are ignored silently.
  const std::vector<EditCase> cases = {
      {"", "", 0, "   ", 0},
      {"12", "12", 2, "12  ", 0},
      {"12{Left}3", "13", 2, "13  ", 0},
      {"12{Left}{Left}9", "92", 1, "92  ", 0},
      {"2{Left}{Ins}1", "12", 1, "12  ", 0},
      {"13{Left}{Ins}2", "123", 2, "123 ", 0},
      {"12{Left}{Ins}{Ins}5", "15", 2, "15  ", 0},
      {"123{Backspace}", "12", 2, "12  ", 0},
      {"123{Left}{Backspace}", "13", 1, "13  ", 0},
      {"12{Home}{Backspace}", "12", 0, "12  ", -1},
      {"123{Home}{Del}", "23", 0, "23  ", 0},
      {"123{Left}{Left}{Del}", "13", 1, "13  ", 0},
      {"12{Del}", "12", 2, "12  ", -1},
      {"{Left}1", "1", 1, "1  ", -1},
      {"1{Home}{End}5", "15", 2, "15  ", 0},
      {"19{Home}2", "29", 1, "29  ", 0},
      {"99{Esc}", "", 0, "   ", 0},
      {"99{Esc}7", "7", 1, "7  ", 0},
      {"99{Ins}{Esc}5{Left}1", "15", 1, "15  ", 0},
      {"1{Right}2", "1 2", 3, "1 2 ", 0},
      {"12{Home}{Right}5", "15", 2, "15  ", 0},
      {"{Right}{Right}", "  ", 2, "    ", 0},
      {"{Tab}", eight, 8, eight + " ", 0},
      {"1{Tab}x", "1       x", 9, "1       x ", 0},
      {"12345678{Tab}x", "12345678" + eight + "x", 17, "12345678" + eight + "x ", 0},
      {"123{Home}{Tab}", eight, 8, eight + " ", 0},
      {"{Up}1", "1", 1, "1 ", 1},
      {"1{Down}{PgUp}{PgDn}", "1", 1, "1 ", 3},
      {"{F3}1{F10}{F12}", "1", 1, "1 ", 0},
      {"1{Ctrl+T}2", "12", 2, "12 ", 0},
      {"1{Alt+253}2", "12", 2, "12 ", 0},
      {"{Alt+1}{Alt+130}", "\x01\x82", 2, "\x01\x82 ", 0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE("keys " + c.keys);
    display.clearScreen();
    display.setTextCursor(5, 1, kTestSite);
    host.bells = 0;
    // Enter is added here so that editLine returns. Each call starts in overwrite mode again,
    // otherwise an Ins in one case would reverse the meaning of Ins in the next.
    typeKeys(host, c.keys + "{Enter}");
    EXPECT_EQ(entry.editLine(), c.line);
    EXPECT_EQ(display.textRow(), 5);
    EXPECT_EQ(display.textColumn(), 1 + c.cursor);
    EXPECT_EQ(screenRow(5, 1, c.shown.size()), c.shown);
    // A negative count means the bell is left unchecked for that case.
    if (c.bells >= 0) {
      EXPECT_EQ(host.bells, c.bells);
    }
  }
}

TEST_F(LineEntryTest, KeysTypedAheadAreReadAsIfTypedDuringTheEntry) {
  // Goes into the key queue directly and not into the script, so the keys are there before the
  // entry first looks. That is why no wait, and no screen copy, may occur.
  for (char c : std::string("12\r")) host.keys.push(KeyEvent{static_cast<std::uint8_t>(c), 0, false});
  display.setTextCursor(5, 1, kTestSite);
  EXPECT_EQ(entry.editLine(), "12");
  EXPECT_EQ(screenRow(5, 1, 3), "12 ");
  EXPECT_TRUE(host.seen.empty());
}

TEST_F(LineEntryTest, TheLineIsShownFromWhereEditingStarts) {
  display.setTextCursor(9, 20, kTestSite);
  // Two Lefts put the cursor after the a, and Backspace removes it. The rest moves one cell left,
  // back to column 20 where the entry began.
  typeKeys(host, "abc{Left}{Left}{Backspace}{Enter}");
  EXPECT_EQ(entry.editLine(), "bc");
  EXPECT_EQ(display.textColumn(), 20);
  // Starts two columns before the entry and ends two after the line, so it also shows that the
  // cell the c left was blanked.
  EXPECT_EQ(screenRow(9, 18, 6), "  bc  ");
  EXPECT_EQ(screenRow(10, 20, 3), "   ");
}

TEST_F(LineEntryTest, TheEntryCursorIsShownWhileWaitingAndRemovedBeforeTheKey) {
  display.setTextCursor(5, 1, kTestSite);
  typeKeys(host, "12{Left}{Ins}{Enter}");
  EXPECT_EQ(entry.editLine(), "12");
  // Waits: before "1", "2", Left, Ins and Enter.
  ASSERT_EQ(host.seen.size(), 5u);
  // Index 0 is the empty line before the first key. Index 2 is after both digits, with the cursor
  // in the free cell at column 3.
  EXPECT_TRUE(showsEntryCursor(host.seen[0], 5, 1, ' ', false));
  EXPECT_TRUE(showsEntryCursor(host.seen[2], 5, 3, ' ', false));
  EXPECT_EQ(rowText(host.seen[2], 5, 1, 2), "12");
  EXPECT_TRUE(showsEntryCursor(host.seen[3], 5, 2, '2', false));
  // After Ins the same cell has its lower half inverted, which tells the two modes apart.
  EXPECT_TRUE(showsEntryCursor(host.seen[4], 5, 2, '2', true));
  EXPECT_EQ(rowText(host.seen[4], 5, 1, 1), "1");
  // The cursor is gone once the call returns, and the 2 it stood on is whole again.
  EXPECT_EQ(screenRow(5, 1, 3), "12 ");
}

TEST_F(LineEntryTest, ALineLongerThanTheRowWrapsAndIsEditedAcrossTheWrap) {
  display.setTextCursor(5, 35, kTestSite);
  // Columns 35 to 40 hold six characters. Del pulls one character back across the row end, and six
  // Rights then lead from the b to the h, the first character of row 6.
  typeKeys(host, "abcdefghij{Home}{Del}{Right}{Right}{Right}{Right}{Right}{Right}{Enter}");
  EXPECT_EQ(entry.editLine(), "bcdefghij");
  EXPECT_EQ(screenRow(5, 35, 6), "bcdefg");
  EXPECT_EQ(screenRow(6, 1, 5), "hij  ");
  EXPECT_EQ(display.textRow(), 6);
  EXPECT_EQ(display.textColumn(), 1);
}

TEST_F(LineEntryTest, ALineThatScrollsTheScreenIsStillEditedInPlace) {
  display.setTextCursor(24, 1, kTestSite);
  std::string typed;
  // 45 characters need a second row, which does not exist below row 24 without scrolling.
  for (int i = 0; i < 45; ++i) typed += static_cast<char>('a' + i % 26);
  typeKeys(host, typed + "{Home}{Del}{Enter}");
  EXPECT_EQ(entry.editLine(), typed.substr(1));
  // The line end at row 24 moved rows 1..24 up: the line now starts on row 23.
  EXPECT_EQ(screenRow(23, 1, 40), typed.substr(1, 40));
  EXPECT_EQ(screenRow(24, 1, 5), typed.substr(41) + " ");
  EXPECT_EQ(display.textRow(), 23);
  EXPECT_EQ(display.textColumn(), 1);
}

TEST_F(LineEntryTest, AnInsertThatLengthensTheLineOverTheLastRowScrollsIt) {
  display.setTextCursor(24, 1, kTestSite);
  const std::string typed(40, 'a');
  // The 40 characters just fill row 24. The inserted x makes 41, so the screen scrolls and the
  // line takes rows 23 and 24, with the cursor behind the x.
  typeKeys(host, typed + "{Home}{Ins}x{Enter}");
  EXPECT_EQ(entry.editLine(), "x" + typed);
  EXPECT_EQ(screenRow(23, 1, 40), "x" + typed.substr(1));
  EXPECT_EQ(screenRow(24, 1, 2), "a ");
  EXPECT_EQ(display.textRow(), 23);
  EXPECT_EQ(display.textColumn(), 2);
}

// A character in the last column leaves the text cursor past it: the line
// ends only when the next character comes, or once when the caller ends it.
TEST_F(LineEntryTest, ALineEndingInTheLastColumnLeavesAPendingWrap) {
  display.setTextCursor(5, 1, kTestSite);
  typeKeys(host, std::string(40, 'a') + "{Enter}");
  EXPECT_EQ(entry.editLine(), std::string(40, 'a'));
  EXPECT_EQ(display.textRow(), 5);
  // Column 41 is one past the row, which marks the wrap as pending.
  EXPECT_EQ(display.textColumn(), 41);
  // While waiting for Enter the entry cursor stood where the next character goes.
  EXPECT_TRUE(showsEntryCursor(host.seen.back(), 6, 1, ' ', false));
  display.endLine();
  // Row 6 and not 7: the pending wrap and the line end count as one.
  EXPECT_EQ(display.textRow(), 6);
}

TEST_F(LineEntryTest, ARejectedAnswerFillingTheRowIsAskedAgainTwoRowsBelow) {
  display.setTextCursor(5, 1, kTestSite);
  // Together with "? " this fills the 40 columns exactly, so Enter meets a pending wrap. The
  // spacing must be the same as after a short answer: one empty row, the message, then the new
  // question.
  const std::string answer = "1234567890123456789012345678901234567x";  // 38 after "? "
  typeKeys(host, answer + "{Enter}7{Enter}");
  EXPECT_EQ(entry.enterNumber(""), 7.0f);
  EXPECT_EQ(screenRow(5, 1, 40), "? " + answer);
  EXPECT_EQ(screenRow(6, 1, 15), std::string(15, ' '));
  EXPECT_EQ(screenRow(7, 1, 15), "Redo from start");
  EXPECT_EQ(screenRow(8, 1, 4), "? 7 ");
  EXPECT_EQ(display.textRow(), 9);
}

TEST_F(LineEntryTest, AnEchoPastTheLastColumnOfRow24ScrollsAndLeavesRow25Alone) {
  display.setTextCursor(25, 1, kTestSite);
  // Marks the bottom row, which has to survive the scroll caused by the 41st character.
  display.writeChars("z");
  display.setTextCursor(24, 1, kTestSite);
  typeKeys(host, std::string(40, 'a') + "b{Enter}");
  EXPECT_EQ(entry.editLine(), std::string(40, 'a') + "b");
  EXPECT_EQ(screenRow(23, 1, 40), std::string(40, 'a'));
  EXPECT_EQ(screenRow(24, 1, 2), "b ");
  EXPECT_EQ(screenRow(25, 1, 2), "z ");
  EXPECT_EQ(display.textRow(), 24);
  EXPECT_EQ(display.textColumn(), 2);
}

TEST_F(LineEntryTest, A256thCharacterBeepsAndChangesNothing) {
  // A line holds at most 255 characters.
  const std::string full(255, '7');
  // Four ways to lengthen a full line: typing at the end, inserting at the start or before the
  // last character, and Right at the end, which would append a space.
  for (std::string extra : {"8", "{Home}{Ins}8", "{Left}{Ins}8", "{Right}"}) {
    SCOPED_TRACE(extra);
    display.clearScreen();
    display.setTextCursor(1, 1, kTestSite);
    host.bells = 0;
    typeKeys(host, full + extra + "{Enter}");
    EXPECT_EQ(entry.editLine(), full);
    EXPECT_EQ(host.bells, 1);
    // 255 is 6 * 40 + 15, so rows 1 to 6 are full and row 7 ends at column 15, with column 16
    // still blank.
    EXPECT_EQ(screenRow(6, 38, 3), "777");
    EXPECT_EQ(screenRow(7, 14, 3), "77 ");
  }
  // Overwriting inside a full line is no lengthening.
  display.clearScreen();
  display.setTextCursor(1, 1, kTestSite);
  host.bells = 0;
  typeKeys(host, full + "{Home}8{Enter}");
  EXPECT_EQ(entry.editLine(), "8" + full.substr(1));
  EXPECT_EQ(host.bells, 0);
}

TEST_F(LineEntryTest, CtrlCAndCtrlBreakMoveToTheEndOfTheLineAndStop) {
  for (std::string stop : {"{Ctrl+C}", "{Ctrl+Break}"}) {
    SCOPED_TRACE(stop);
    display.setTextCursor(5, 1, kTestSite);
    // The stop leaves the 9 and Enter of the round before in the script, and they would be read at
    // the start of this one.
    host.script.clear();
    // If the stop key were ignored, the 9 and Enter would let editLine return and reach the
    // failure below.
    typeKeys(host, "123{Left}{Left}" + stop + "9{Enter}");
    try {
      entry.editLine();
      ADD_FAILURE() << "no stop";
    } catch (const ProgramStop& s) {
      EXPECT_EQ(s.kind, StopKind::Break);
    }
    EXPECT_EQ(display.textRow(), 5);
    // The cursor stood on the 2 when the stop came, but it ends up behind the 3, so that later
    // output does not overwrite the line.
    EXPECT_EQ(display.textColumn(), 4);
    EXPECT_EQ(screenRow(5, 1, 4), "123 ");
  }
}

TEST_F(LineEntryTest, ARejectedNumberIsAskedAgainTwoRowsBelow) {
  display.setTextCursor(5, 1, kTestSite);
  // The first answer is no number. Its line ends on row 5, row 6 stays empty, the message takes
  // row 7 and the second question row 8.
  typeKeys(host, "abc{Enter}10{Enter}");
  EXPECT_EQ(entry.enterNumber(), 10.0f);
  EXPECT_EQ(screenRow(5, 1, 6), "? abc ");
  EXPECT_EQ(screenRow(6, 1, 16), std::string(16, ' '));
  EXPECT_EQ(screenRow(7, 1, 16), "Redo from start ");
  EXPECT_EQ(screenRow(8, 1, 5), "? 10 ");
  EXPECT_EQ(display.textRow(), 9);
  EXPECT_EQ(display.textColumn(), 1);
}

TEST_F(LineEntryTest, AConversionErrorShowsItsMessageBeforeRedoFromStart) {
  // 1E39 is beyond the float maximum of about 3.4E38. These answers look like numbers but fail in
  // conversion, so the reason is shown on a row of its own and the new question moves down to row
  // 9.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1E39", "Overflow"}, {"1.5%", "Type mismatch"}, {"70000%", "Type mismatch"}, {"1e3&", "Type mismatch"},
  };
  for (const auto& [typed, message] : cases) {
    SCOPED_TRACE(typed);
    display.clearScreen();
    display.setTextCursor(5, 1, kTestSite);
    typeKeys(host, typed + "{Enter}7{Enter}");
    EXPECT_EQ(entry.enterNumber(), 7.0f);
    EXPECT_EQ(screenRow(5, 1, typed.size() + 3), "? " + typed + " ");
    EXPECT_EQ(screenRow(6, 1, 16), std::string(16, ' '));
    EXPECT_EQ(screenRow(7, 1, message.size() + 1), message + " ");
    EXPECT_EQ(screenRow(8, 1, 16), "Redo from start ");
    EXPECT_EQ(screenRow(9, 1, 4), "? 7 ");
  }
}

TEST_F(LineEntryTest, NumberAnswers) {
  // An empty or blank answer counts as 0, blanks between digits are dropped so that "1 2" is 12,
  // and &HFFFF is taken as a signed 16-bit value, which makes it -1.
  const std::vector<std::pair<std::string, float>> answers = {
      {"", 0.0f}, {"   ", 0.0f}, {" 12 ", 12.0f}, {".5", 0.5f}, {"1e3", 1000.0f}, {"1 2", 12.0f},
      {"-3.5", -3.5f}, {"&HFFFF", -1.0f},
  };
  for (const auto& [typed, value] : answers) {
    SCOPED_TRACE(typed);
    display.clearScreen();
    // No cursor is set because clearing the screen puts it back on row 1.
    typeKeys(host, typed + "{Enter}");
    EXPECT_EQ(entry.enterNumber(), value);
    EXPECT_EQ(display.textRow(), 2);
  }
  // One wrong character rejects the whole answer; the digits before it are not kept.
  for (std::string rejected : {"12abc", "abc", "1,2", "1 2 x"}) {
    SCOPED_TRACE(rejected);
    display.clearScreen();
    typeKeys(host, rejected + "{Enter}5{Enter}");
    EXPECT_EQ(entry.enterNumber(), 5.0f);
    EXPECT_EQ(screenRow(3, 1, 15), "Redo from start");
  }
}

TEST_F(LineEntryTest, TextAnswers) {
  // Blanks around the answer are dropped, but those inside quotes stay. Quotes also permit a
  // comma, and a missing closing quote is accepted.
  const std::vector<std::pair<std::string, std::string>> answers = {
      {"  tester  ", "tester"}, {"q", "q"}, {"\"a, b\"", "a, b"}, {"\"open", "open"},
      {"\" x \"  ", " x "}, {"My Pic", "My Pic"}, {"", ""}, {"   ", ""},
  };
  for (const auto& [typed, answer] : answers) {
    SCOPED_TRACE(typed);
    display.clearScreen();
    typeKeys(host, typed + "{Enter}");
    EXPECT_EQ(entry.enterText(), answer);
    EXPECT_EQ(display.textRow(), 2);
  }
  // A comma outside quotes is rejected, and so is text after the closing quote, although blanks
  // may follow it.
  for (std::string rejected : {"a,b", "\"a\" b"}) {
    SCOPED_TRACE(rejected);
    display.clearScreen();
    typeKeys(host, rejected + "{Enter}ok{Enter}");
    EXPECT_EQ(entry.enterText(), "ok");
    EXPECT_EQ(screenRow(3, 1, 15), "Redo from start");
  }
}

TEST_F(LineEntryTest, AWholeLineIsReturnedAsTypedWithoutAQuestionMark) {
  // Inputs that enterText would trim, unquote or reject have to come back unchanged here.
  for (std::string typed : {"  queen ", "a,b", "\"x\" y", ""}) {
    SCOPED_TRACE(typed);
    display.clearScreen();
    typeKeys(host, typed + "{Enter}");
    EXPECT_EQ(entry.enterLine(), typed);
    // The text starts in column 1, where the other two entries show their question mark.
    EXPECT_EQ(screenRow(1, 1, typed.size() + 1), typed + " ");
    EXPECT_EQ(display.textRow(), 2);
  }
}

}  // namespace
