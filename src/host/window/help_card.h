// The window's help, drawn by the host over the program's screen: F1 shows
// the key card (src/host/help/key_card.txt, built in), F2 the palette, the
// frame's current colours with their numbers. While either shows, every key
// press is the host's: F1 and F2 switch or hide, any other key hides it, and
// the repeats of the key that hid it are taken too. The program sees none
// of them.
#pragma once
#include <SDL_scancode.h>

#include <array>
#include <string>
#include <vector>

#include "device/frame_buffer.h"
#include "host/window/overlay.h"

enum class HelpView { Hidden, Keys, Palette };

struct HelpCard {
  HelpView view = HelpView::Hidden;
  bool takingRepeats = false;  // the key that hid the card is still repeating
  // The last panel made, and what it was made for.
  OverlayPanel panel;
  HelpView panelView = HelpView::Hidden;
  int panelOutWidth = 0;
  int panelOutHeight = 0;
  std::array<Rgb6, 256> panelPalette{};
};

// A key press, or its repeat: true when the help takes it.
bool helpTakesKey(HelpCard& help, SDL_Scancode scancode, bool repeat);

// The panel to lay over an output of that size in pixels, nullptr when no
// help shows.
const OverlayPanel* helpPanel(HelpCard& help, int outWidth, int outHeight, const std::array<Rgb6, 256>& palette);

// One line of the key card file: a group's heading, or keys and what they do.
struct KeyCardLine {
  std::string heading;  // empty for a line of keys
  std::string keys;
  std::string does;
};
// The card file's lines in code page 437: "## " starts a heading, "#"
// starts a note that is not shown, other lines are keys, a tab, what they do
// (and the mark of a key of the window alone: a tab and "window").
std::vector<KeyCardLine> keyCardLines(std::string_view file);
