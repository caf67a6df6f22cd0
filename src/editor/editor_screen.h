// What the editor's entries draw and ask on the editor screen.
#pragma once
#include <string_view>

#include "device/display.h"
#include "editor/entries.h"

namespace editor {

void drawCanvasFrame(Display& display);

// text in colour from (row, col) on, then a line end: every label, question
// and notice of the editor screen.
void printAt(Display& display, int colour, int row, int col, std::string_view text);

// A question in colour 6 on text row 4 from column col; the answer is typed
// on the row below.
float askNumber(Editor& ed, int col, std::string_view question);
// count blanks at (row, col): how the questions are cleared again.
void blankCells(Display& display, int row, int col, int count);

// Pixel colours 0 and 16 are both black: background to the fill, refused
// by the colour pick.
inline bool isBackground(float colour) { return colour == 0 || colour == 16; }

}  // namespace editor
