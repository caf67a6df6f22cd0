// Reading keys without waiting, and waiting for one.
#pragma once
#include <string>

#include "device/host.h"

class Keyboard {
 public:
  explicit Keyboard(Host& host) : host_(host) {}

  // "", one character code, or 0 and a scan code. Ctrl+Break is dropped.
  // When nothing is waiting the host paces the caller (one frame at most).
  std::string pollKey();
  // Waits for the next key event (Ctrl+Break included). Ends the program when
  // the window is closed.
  KeyEvent waitKey();
  void discardTypedAhead();

 private:
  Host& host_;
};
