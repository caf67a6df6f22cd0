#include "editor/editor_screen.h"
#include "editor/error_sites.h"
#include "storage/folder_listing.h"
#include "storage/picture_file.h"

namespace editor {

namespace {

// The picture folder listed on the 640x480 screen and the name asked for;
// the drawing screen comes back before the picture is read.
std::string choosePictureToLoad(Devices& dev) {
  Display& display = dev.display;
  display.clearScreen();
  display.setScreenMode(0x12, site::kListingScreen);
  listDirectory(display, dev.drive, "pxpic\\");
  printAt(display, 2, 19, 1, "Enter File To Open:");
  printAt(display, 9, 20, 1, "Don't use Extension.  For Example, open 'queen', not 'queen.pic'.");
  display.setTextColor(4, site::kLoadNameColour);
  const std::string name = dev.entry.enterLine();
  std::string path = "pxpic\\" + name + ".pic";
  display.setScreenMode(0x13, site::kLoadDrawingScreen);
  return path;
}

}  // namespace

Entry load(Editor& ed) {
  ed.reloadPath = choosePictureToLoad(ed.dev);
  return Entry::Reload;
}

Entry reload(Editor& ed) {
  ed.s.saveBox = readPicture(ed.dev, ed.reloadPath);
  return Entry::Rebuild;
}

}  // namespace editor
