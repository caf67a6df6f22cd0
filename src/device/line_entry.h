// Questions answered by typing: an editable line at the text cursor.
#pragma once
#include <string>
#include <string_view>

#include "device/display.h"
#include "device/keyboard.h"

class LineEntry {
 public:
  LineEntry(Host& host, Display& display, Keyboard& keyboard)
      : host_(host), display_(display), keyboard_(keyboard) {}

  float enterNumber(std::string_view prompt = "");
  std::string enterText(std::string_view prompt = "");
  std::string enterLine(std::string_view prompt = "");

  // Edits one line until Enter; Ctrl+C or Ctrl+Break stops the program.
  std::string editLine();

 private:
  Host& host_;
  Display& display_;
  Keyboard& keyboard_;
};
