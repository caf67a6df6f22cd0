// Host keys to the PC's key events. SDL reports a key press and, for keys
// that type something, a separate text event; printable characters are taken
// from the text only, everything else from the key press, so no key arrives
// twice.
#pragma once
#include <SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "device/key_queue.h"

struct HostKey {
  SDL_Keycode key = SDLK_UNKNOWN;
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  std::uint16_t mods = KMOD_NONE;  // SDL_Keymod; KMOD_NUM is the Num Lock state
};

// What the mapping remembers from one event to the next.
struct KeyMapState {
  int altNumber = -1;      // Alt + keypad number typed so far (mod 256), -1 for none
  bool textWanted = true;  // the text that follows the last key press is typed text
};

std::optional<KeyEvent> mapKeyDown(KeyMapState& state, const HostKey& press);
// Releasing Alt delivers the number typed on the keypad while it was held.
std::optional<KeyEvent> mapKeyUp(KeyMapState& state, const HostKey& release);
// Typed text as code page 437 bytes; characters the code page lacks are dropped.
std::vector<KeyEvent> mapTextInput(KeyMapState& state, std::string_view utf8);

std::optional<std::uint8_t> cp437FromUnicode(char32_t c);
