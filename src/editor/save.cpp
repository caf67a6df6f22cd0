/*
 * Asks for a name and a border width, outlines the picture and writes it to disk. Typing q as the
 * name leaves through Entry::Rebuild before the box is changed. Otherwise the path goes into
 * ed.reloadPath, where reload in load.cpp finds the file to read back.
 */
#include <string>

#include "editor/editor_screen.h"
#include "editor/error_sites.h"
#include "storage/picture_file.h"

namespace editor {

Entry save(Editor& ed) {
  Display& display = ed.dev.display;
  EditorState& s = ed.s;
  // The pixel kept in under goes back first, so that the cursor's own mark is not left in the
  // picture.
  display.setPixel(s.cursorX, s.cursorY, s.under, site::kSaveRestoreUnder);
  printAt(display, 6, 4, 1, "Save As:");
  printAt(display, 4, 5, 1,
          "Don't save with extension. For example, save as 'tester', not 'tester.pic'.");
  display.setTextCursor(7, 1, site::kSaveCancelAt);
  display.printText("Type 'Q' to Cancel");
  display.setTextColor(2, site::kSaveNameColour);
  s.name = ed.dev.entry.enterText();
  if (s.name == "q" || s.name == "Q") {
    display.clearScreen();
    return Entry::Rebuild;
  }
  const std::string path = "PXPIC\\" + s.name + ".PIC";
  display.setTextCursor(4, 1, site::kSaveBorderAt);
  display.printText(std::string(13, ' ') + "Border: 0-15:" + std::string(17, ' '));
  blankCells(display, 5, 1, 13);
  s.border = ed.dev.entry.enterNumber();
  blankCells(display, 4, 14, 13);
  blankCells(display, 5, 1, 8);
  drawCanvasFrame(display);

  SaveBox& box = s.saveBox;
  // The extra 1 is the outline itself: with border 3, a minX of 50 becomes 46, and columns 47 to
  // 49 lie between the line and the old edge.
  box.minX = box.minX - 1 - s.border;
  box.maxX = box.maxX + 1 + s.border;
  box.minY = box.minY - 1 - s.border;
  box.maxY = box.maxY + 1 + s.border;
  display.drawLine(box.minX, box.minY, box.maxX, box.minY, 2, site::kSaveBoxTop);
  display.drawLine(box.minX, box.maxY, box.maxX, box.maxY, 2, site::kSaveBoxBottom);
  display.drawLine(box.minX, box.minY, box.minX, box.maxY, 2, site::kSaveBoxLeft);
  display.drawLine(box.maxX, box.minY, box.maxX, box.maxY, 2, site::kSaveBoxRight);

  printAt(display, 6, 4, 12, "Saving Now");
  writePicture(ed.dev, path, box);
  printAt(display, 6, 4, 12, "  File Saved");
  display.setTextColor(s.color, site::kSaveColourBack);
  ed.reloadPath = path;
  return Entry::Reload;
}

}  // namespace editor
