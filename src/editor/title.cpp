/*
 * Shows the title and hands over to Entry::NewPicture once a key is polled. The image is loaded
 * while the loading lines are up, before the mode switch and the clear. Each pass of the loop then
 * steps two counters: ping sets the image's place and the smaller lines' colours, titleColor the
 * title word's.
 */
#include "editor/entries.h"
#include "editor/error_sites.h"
#include "storage/title_image.h"

namespace editor {

// The loading lines, the title image sliding between x = 100 and 113 while
// the tune plays and the title word cycles through colours, until a key.
Entry runTitle(Editor& ed) {
  Display& display = ed.dev.display;
  display.clearScreen();
  display.printText("Please Wait");
  display.printText("Files To Open: Pentra2.dat");
  display.setTextColor(6, site::kLoadingColour);
  display.printText("Loading Graphic File 1...");
  const ImageArray image = loadTitleImage(ed.dev.file, "pxdat\\pentra2.dat");
  display.setScreenMode(0x13, site::kTitleScreen);
  display.clearScreen();
  float ping = 19;
  float titleColor = 25;
  float dir = 0;
  ed.dev.music.playMusic("mbo4t160l18cdefgabadefec", site::kTitleTune);
  do {
    titleColor = titleColor + 1;
    if (titleColor > 250) titleColor = 25;
    if (dir == 0) ping = ping + 1;
    if (dir == 1) ping = ping - 1;
    // ping turns at 18 and 31, which makes 82 + ping run from 100 to 113. The exact comparisons
    // hold because ping starts at 19 and moves by whole steps.
    if (ping == 18) dir = 0;
    if (ping == 31) dir = 1;
    putImage(display, 82 + ping, 50, image);
    display.setTextColor(titleColor, site::kTitleWordColour);
    display.setTextCursor(2, 17, site::kTitleWordAt);
    display.printText("Pentra");
    display.setTextColor(ping, site::kVersionColour);
    display.setTextCursor(3, 16, site::kVersionAt);
    display.printText("Version 2");
    display.setTextColor(ping + 30, site::kCreditColour);
    display.setTextCursor(19, 10, site::kCreditAt);
    display.printText("Made By Orvalt.");
    display.setTextColor(ping, site::kPromptColour);
    display.setTextCursor(20, 11, site::kPromptAt);
    display.printText("Please Press Enter");
  } while (ed.dev.keyboard.pollKey().empty());
  // Any key leads here, not just Enter, and at least one pass has been drawn by then.
  return Entry::NewPicture;
}

}  // namespace editor
