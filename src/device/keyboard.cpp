/*
 * Takes key events from the host's queue, either polling with at most one wait or blocking, and
 * checks for a close request only when the queue is empty.
 */
#include "device/keyboard.h"

#include "device/stop.h"

namespace {

std::string keyString(const KeyEvent& key) {
  if (key.code != 0) return std::string(1, static_cast<char>(key.code));
  // The brace list keeps the zero byte as a counted character, so the length is 2.
  return std::string{'\0', static_cast<char>(key.scan)};
}

}  // namespace

std::string Keyboard::pollKey() {
  bool waited = false;
  for (;;) {
    std::optional<KeyEvent> key = host_.keys.take(KeyReader::Poll);
    if (!key) {
      if (host_.closeRequested()) endProgram();
      // The queue is still empty after this call's single wait, so a polling loop gets control
      // back.
      if (waited) return "";
      // Nothing is waiting: the host paces the caller to a key or a frame.
      host_.waitForInput();
      waited = true;
      continue;
    }
    if (key->ctrlBreak) continue;
    return keyString(*key);
  }
}

KeyEvent Keyboard::waitKey() {
  for (;;) {
    if (std::optional<KeyEvent> key = host_.keys.take(KeyReader::Wait)) return *key;
    if (host_.closeRequested()) endProgram();
    host_.waitForInput();
  }
}

void Keyboard::discardTypedAhead() { host_.keys.clear(); }
