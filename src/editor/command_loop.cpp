#include <string>
#include <string_view>

#include "editor/editor_screen.h"
#include "editor/error_sites.h"

namespace editor {

namespace {

bool isMoveKey(std::string_view key) {
  return key == "4" || key == "6" || key == "8" || key == "2";
}

// Takes the cursor into the rectangle a Save writes.
void enlargeSaveBox(EditorState& s) {
  if (s.cursorX < s.saveBox.minX) s.saveBox.minX = s.cursorX;
  if (s.cursorX > s.saveBox.maxX) s.saveBox.maxX = s.cursorX;
  if (s.cursorY < s.saveBox.minY) s.saveBox.minY = s.cursorY;
  if (s.cursorY > s.saveBox.maxY) s.saveBox.maxY = s.cursorY;
}

}  // namespace

// One pass of the dispatch. The steps run in this order for every key; a
// key with no command of its own only reprints the status and redraws the
// cursor or the rubber-band line.
Entry pollStep(Editor& ed) {
  Display& display = ed.dev.display;
  EditorState& s = ed.s;
  // The key is read through a view of the state's copy: no local string to
  // destroy, so no call below needs an exception's clean-up (on the page each
  // such call goes through a script trampoline).
  s.key = ed.dev.keyboard.pollKey();
  const std::string_view key = s.key;

  if (s.drawState == DrawState::Committing) {
    s.drawState = DrawState::Idle;
    s.anchorX = s.cursorX;
    s.anchorY = s.cursorY;
    s.under = static_cast<float>(display.readPixel(s.cursorX, s.cursorY, site::kCommittedUnder));
  }
  if (key == "i") {
    s.radius = askNumber(ed, 13, "Enter Radius:");
    blankCells(display, 4, 13, 13);
    blankCells(display, 5, 1, 12);
    display.drawCircle(s.cursorX, s.cursorY, s.radius, s.color, site::kCircle);
    return Entry::FrameStep;
  }
  if (key.empty()) return Entry::PollStep;
  if (key == "d") s.saveBox = SaveBox{};
  if (key == "+" && s.color < 250) s.color = s.color + 1;
  if (key == "-" && s.color > 1) s.color = s.color - 1;
  if (key == "l" || key == "L") return Entry::Load;
  if (key == "s") return Entry::Save;
  if (key == "q" || key == "Q" || key == "X" || key == "x") endProgram();
  if (key == "n") return Entry::NewPicture;
  if (key == "h") {
    s.fillMode = 0;
    return Entry::Fill;
  }
  if (key == "f") {
    s.fillMode = 1;
    return Entry::Fill;
  }
  if (key == "c") {
    s.color = askNumber(ed, 13, "Enter Color:");
    blankCells(display, 4, 10, 16);
    blankCells(display, 5, 1, 8);
    blankCells(display, 2, 16, 5);
    if (s.color < 1 || s.color > 250) s.color = 3;
  }
  if (key == "p" && s.under != 0 && s.under != 16) s.color = s.under;
  display.setTextColor(s.color, site::kKeyColour);
  if (key == "e") {
    display.setPixel(s.cursorX, s.cursorY, 0, site::kErase);
    s.under = 0;
  }
  display.setTextCursor(2, 16, site::kColourNumberAt);
  display.printNumber(s.color);
  if (key == "c") {
    display.setTextCursor(2, 16, site::kAskedColourNumberAt);
    display.printNumber(s.color);
    return Entry::FrameStep;
  }
  if (key == "m") {
    s.step = s.step + 1;
    display.setTextCursor(2, 26, site::kStepNumberAt);
    if (s.step < 10) {
      display.setTextCursor(2, 26, site::kStepBelowTenAt);
      display.printNumber(s.step);
    }
  }
  if (key == "m" && s.step == 10) {
    s.step = 1;
    display.setTextCursor(2, 26, site::kStepWrappedAt);
    display.printNumber(s.step);
  }
  if (s.drawState == DrawState::Stretching) s.under = 0;
  // While Idle this restores the pixel under the cursor; while Stretching it
  // erases the rubber-band line in colour 0.
  if (isMoveKey(key)) {
    display.drawLine(s.anchorX, s.anchorY, s.cursorX, s.cursorY, s.under, site::kMoveRestore);
  }
  if (key == "6") s.cursorX = s.cursorX + s.step;
  if (key == "4") s.cursorX = s.cursorX - s.step;
  if (key == "8") s.cursorY = s.cursorY - s.step;
  if (key == "2") s.cursorY = s.cursorY + s.step;
  display.setTextColor(4, site::kPositionColour);
  display.setTextCursor(3, 14, site::kPositionXAt);
  display.printNumber(s.cursorX);
  display.setTextCursor(3, 24, site::kPositionYAt);
  display.printNumber(s.cursorY);
  display.setTextColor(s.color, site::kDrawingColour);
  if (isMoveKey(key)) {
    s.under = static_cast<float>(display.readPixel(s.cursorX, s.cursorY, site::kMovedUnder));
  }
  if (s.drawState == DrawState::Idle) {
    s.anchorX = s.cursorX;
    s.anchorY = s.cursorY;
  }
  display.drawLine(s.anchorX, s.anchorY, s.cursorX, s.cursorY, s.color, site::kRubberBand);
  if (key == " ") enlargeSaveBox(s);
  if (key == " " && s.drawState == DrawState::Stretching) {
    s.drawState = DrawState::Committing;
  } else if (key == " " && s.drawState == DrawState::Idle) {
    s.drawState = DrawState::Stretching;
  }
  return Entry::PollStep;
}

}  // namespace editor
