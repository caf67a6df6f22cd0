/*
 * Shows the picture folder in one screen mode, waits for a typed name and returns to the drawing
 * mode, wrapping the name in folder and extension so that queen gives pxpic\queen.pic.
 */
#include "storage/load_command.h"

#include "storage/folder_listing.h"

std::string choosePictureToLoad(Devices& dev) {
  Display& display = dev.display;
  display.clearScreen();
  display.setScreenMode(0x12);
  listDirectory(display, dev.drive, "pxpic\\");
  display.setTextColor(2);
  display.setTextCursor(19, 1);
  display.printText("Enter File To Open:");
  display.setTextColor(9);
  display.setTextCursor(20, 1);
  display.printText("Don't use Extension.  For Example, open 'queen', not 'queen.pic'.");
  display.setTextColor(4);
  const std::string name = dev.entry.enterLine();
  std::string path = "pxpic\\" + name + ".pic";
  display.setScreenMode(0x13);
  return path;
}
