/*
 * Draws the fixed parts of the editor screen and supplies the entries that lead into the command
 * loop. Control runs from newPicture through rebuild to frameStep, which hands on to polling; the
 * helpers for questions and blanking serve the loop's commands.
 */
#include <array>
#include <string>
#include <string_view>

#include "editor/editor_screen.h"
#include "editor/error_sites.h"
#include "storage/canvas_frame.h"

namespace editor {

namespace {

struct Label {
  int colour, row, column;
  std::string_view text;
};

constexpr std::array<Label, 13> kMenu{{
    {2, 1, 2, "Flood"},
    {3, 1, 8, "Save"},
    {4, 1, 13, "Load"},
    {5, 1, 18, "New"},
    {6, 1, 22, "Shade"},
    {9, 1, 28, "Rotate"},
    {8, 1, 35, "Quit"},
    {13, 22, 2, "Erase"},
    {14, 22, 12, "Pixel"},
    {115, 22, 22, "Circle"},
    {2, 22, 32, "Default"},
    {145, 2, 10, "Color:"},
    {145, 2, 21, "Move:"},
}};

// The letter that runs each command, printed over its label.
constexpr std::array<Label, 13> kHotKeys{{
    {30, 22, 23, "i"}, {30, 22, 12, "P"}, {30, 22, 2, "E"}, {30, 1, 2, "F"},
    {30, 1, 8, "S"},   {30, 1, 13, "L"},  {30, 1, 18, "N"}, {30, 1, 23, "h"},
    {30, 1, 28, "R"},  {30, 1, 35, "Q"},  {30, 2, 10, "C"}, {30, 2, 21, "M"},
    {30, 22, 32, "D"},
}};

// The "3" and "5" are the colour and step that rebuild sets, so they must change together with it.
constexpr std::array<Label, 4> kStatus{{
    {6, 2, 17, "3"},
    {6, 2, 27, "5"},
    {1, 3, 12, "X:"},
    {1, 3, 22, "Y:"},
}};

template <std::size_t N>
void printLabels(Display& display, const std::array<Label, N>& labels) {
  for (const Label& label : labels) {
    printAt(display, label.colour, label.row, label.column, label.text);
  }
}

}  // namespace

void printAt(Display& display, int colour, int row, int col, std::string_view text) {
  display.setTextColor(colour, site::kPrintAtColour);
  display.setTextCursor(row, col, site::kPrintAtCursor);
  display.printText(text);
}

void drawCanvasFrame(Display& display) {
  const auto [left, top, right, bottom] = kCanvasFrame;
  display.drawLine(left, top, right, top, 3, site::kFrameTop);
  display.drawLine(right, top, right, bottom, 3, site::kFrameRight);
  display.drawLine(right, bottom, left, bottom, 3, site::kFrameBottom);
  display.drawLine(left, bottom, left, top, 3, site::kFrameLeft);
}

float askNumber(Editor& ed, int col, std::string_view question) {
  printAt(ed.dev.display, 6, 4, col, question);
  return ed.dev.entry.enterNumber();
}

// Count becomes the string's size, so it must not be negative. "Enter Radius:" has 13 characters,
// hence pollStep's 13 blanks from column 13.
void blankCells(Display& display, int row, int col, int count) {
  display.setTextCursor(row, col, site::kBlankCellsAt);
  display.printText(std::string(count, ' '));
}

Entry newPicture(Editor& ed) {
  // Reset here and not in rebuild, so a pass that starts at rebuild keeps the box.
  ed.s.saveBox = SaveBox{};
  ed.dev.display.clearScreen();
  return Entry::Rebuild;
}

Entry rebuild(Editor& ed) {
  Display& display = ed.dev.display;
  // The hot keys must follow the menu, as they overprint single letters of it: "h" at column 23
  // lands on the second letter of "Shade" at 22.
  printLabels(display, kMenu);
  printLabels(display, kHotKeys);
  printLabels(display, kStatus);
  display.setTextColor(4, site::kRebuildColour);
  EditorState& s = ed.s;
  // Anchor and cursor start on one point, so the line pollStep draws between them is a single
  // pixel until the cursor moves.
  s.anchorX = s.cursorX = 150;
  s.anchorY = s.cursorY = 110;
  s.color = 3;
  s.drawState = DrawState::Idle;
  s.under = 0;
  s.step = 5;
  return Entry::FrameStep;
}

// An entry of its own, so that pollStep can have the frame redrawn after a radius or colour
// question without resetting the drawing state.
Entry frameStep(Editor& ed) {
  drawCanvasFrame(ed.dev.display);
  return Entry::PollStep;
}

}  // namespace editor
