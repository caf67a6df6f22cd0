#include "editor/editor_screen.h"
#include "editor/error_sites.h"

namespace editor {

// Paints the background run through the start row in the cursor's column,
// then in each next column to the right while the start row stays
// background. Shade rises one colour index every fillSpeed columns.
Entry fill(Editor& ed) {
  Display& display = ed.dev.display;
  EditorState& s = ed.s;
  const bool shade = s.fillMode == 0;
  if (shade) {
    s.fillSpeed = askNumber(ed, 11, "Fill How Fast: 1-5");
    blankCells(display, 4, 11, 18);
    blankCells(display, 5, 1, 16);
  }
  if (s.fillSpeed > 5 || s.fillSpeed < 1) s.fillSpeed = 1;
  display.setPixel(s.cursorX, s.cursorY, 0, site::kFillStart);
  float colCount = 0;
  float fillColor = shade ? 17 : s.color;
  s.under = fillColor;
  float scanX = s.cursorX;
  float scanY = s.cursorY;
  const float startY = s.cursorY;
  auto background = [&](float x, float y) {
    return isBackground(static_cast<float>(display.readPixel(x, y, site::kFillLook)));
  };
  do {
    colCount = colCount + 1;
    if (colCount > s.fillSpeed && shade) {
      fillColor = fillColor + 1;
      colCount = 1;
    }
    do {
      scanY = scanY - 1;
    } while (background(scanX, scanY));
    for (;;) {
      scanY = scanY + 1;
      if (!background(scanX, scanY)) break;
      display.setPixel(scanX, scanY, fillColor, site::kFillPaint);
    }
    scanX = scanX + 1;
    scanY = startY;
  } while (background(scanX, startY));
  display.setTextColor(s.color, site::kFillColourBack);
  return Entry::FrameStep;
}

}  // namespace editor
