/*
 * Turns a DOM key event into SDL terms: the physical position (code) gives the scancode, and the
 * typed key, with the position as fallback, gives the keycode. hostKeyOfDom settles the scancode
 * first, because both the keycode and the Num Lock state depend on it. typedTextOfDom works apart
 * from this, on the key string alone. No state is kept between calls.
 */
#include "host/web/web_keys.h"

#include <array>
#include <string>

namespace {

struct NamedCode {
  std::string_view code;
  SDL_Scancode scancode;
};

// The keys the mapping knows beyond letters, digits and function keys.
constexpr std::array<NamedCode, 31> kNamedCodes = {{
    {"Enter", SDL_SCANCODE_RETURN},       {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
    {"Escape", SDL_SCANCODE_ESCAPE},      {"Backspace", SDL_SCANCODE_BACKSPACE},
    {"Tab", SDL_SCANCODE_TAB},            {"Space", SDL_SCANCODE_SPACE},
    {"ArrowLeft", SDL_SCANCODE_LEFT},     {"ArrowRight", SDL_SCANCODE_RIGHT},
    {"ArrowUp", SDL_SCANCODE_UP},         {"ArrowDown", SDL_SCANCODE_DOWN},
    {"Home", SDL_SCANCODE_HOME},          {"End", SDL_SCANCODE_END},
    {"PageUp", SDL_SCANCODE_PAGEUP},      {"PageDown", SDL_SCANCODE_PAGEDOWN},
    {"Insert", SDL_SCANCODE_INSERT},      {"Delete", SDL_SCANCODE_DELETE},
    {"Pause", SDL_SCANCODE_PAUSE},        {"ScrollLock", SDL_SCANCODE_SCROLLLOCK},
    {"Numpad1", SDL_SCANCODE_KP_1},       {"Numpad2", SDL_SCANCODE_KP_2},
    {"Numpad3", SDL_SCANCODE_KP_3},       {"Numpad4", SDL_SCANCODE_KP_4},
    {"Numpad5", SDL_SCANCODE_KP_5},       {"Numpad6", SDL_SCANCODE_KP_6},
    {"Numpad7", SDL_SCANCODE_KP_7},       {"Numpad8", SDL_SCANCODE_KP_8},
    {"Numpad9", SDL_SCANCODE_KP_9},       {"Numpad0", SDL_SCANCODE_KP_0},
    {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD}, {"AltLeft", SDL_SCANCODE_LALT},
    {"AltRight", SDL_SCANCODE_RALT},
}};

// Relies on SDL's order of scancodes: keypad 1 to 9, then 0, then the period. Keypad Enter lies
// just below this range, so it gets no Num Lock treatment.
bool isNumpad(SDL_Scancode scancode) {
  return scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD;
}

// "KeyA".."KeyZ", "Digit0".."Digit9", "F1".."F12" by their number; -1 otherwise.
int numberAfter(std::string_view code, std::string_view prefix, char first, int count) {
  if (!code.starts_with(prefix)) return -1;
  std::string_view rest = code.substr(prefix.size());
  if (first == 'A') return rest.size() == 1 && rest[0] >= 'A' && rest[0] < 'A' + count ? rest[0] - 'A' : -1;
  int n = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  // Without this test a bare "Digit" would leave n at 0 and pass as the digit 0.
  if (rest.empty()) return -1;
  // Makes the result count from first: "F10" gives 10 - 1 = 9, while "F0" gives -1 and "F13" gives
  // 12, both outside the range.
  n -= first - '0';
  return n >= 0 && n < count ? n : -1;
}

SDL_Scancode scancodeOf(std::string_view code) {
  if (int letter = numberAfter(code, "Key", 'A', 26); letter >= 0) {
    return static_cast<SDL_Scancode>(SDL_SCANCODE_A + letter);
  }
  if (int digit = numberAfter(code, "Digit", '0', 10); digit >= 0) {
    // SDL puts 0 after 9, so 0 needs its own case; "Digit7" becomes SDL_SCANCODE_1 + 6.
    return digit == 0 ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + digit - 1);
  }
  if (int f = numberAfter(code, "F", '1', 12); f >= 0) return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + f);
  for (const NamedCode& named : kNamedCodes) {
    if (named.code == code) return named.scancode;
  }
  return SDL_SCANCODE_UNKNOWN;
}

// Letters and digits take the layout's character, as SDL does; a key that
// types none of them keeps the key name of its position.
SDL_Keycode keycodeOf(SDL_Scancode scancode, std::string_view key) {
  // Capitals are folded because SDL's letter keycodes are the lower case characters. The layout
  // wins over the position: code "KeyQ" with key "a" gives SDLK_a, though the scancode stays Q.
  if (key.size() == 1) {
    char c = key[0];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return c;
  }
  // Reached when a letter position typed something else, such as a Cyrillic letter, which takes
  // two bytes in UTF-8 and so fails the size test above.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return SDLK_a + (scancode - SDL_SCANCODE_A);
  switch (scancode) {
    case SDL_SCANCODE_LALT: return SDLK_LALT;
    case SDL_SCANCODE_RALT: return SDLK_RALT;
    case SDL_SCANCODE_PAUSE: return SDLK_PAUSE;
    case SDL_SCANCODE_UNKNOWN: return SDLK_UNKNOWN;
    default: return SDL_SCANCODE_TO_KEYCODE(scancode);
  }
}

}  // namespace

HostKey hostKeyOfDom(std::string_view code, std::string_view key, int modifiers) {
  // A key of "Cancel" means Pause whatever code says, so the code is not looked up at all.
  const SDL_Scancode scancode = key == "Cancel" ? SDL_SCANCODE_PAUSE : scancodeOf(code);
  std::uint16_t mods = KMOD_NONE;
  // These flags do not tell left from right, so the left side stands for both.
  if (modifiers & kDomShift) mods |= KMOD_LSHIFT;
  if (modifiers & kDomCtrl) mods |= KMOD_LCTRL;
  if (modifiers & kDomAlt) mods |= KMOD_LALT;
  if (modifiers & kDomAltGraph) mods |= KMOD_MODE;
  // The browser applies Num Lock (and Shift's inversion of it) to the
  // keypad's key already: a digit means digits. The mapping inverts again
  // with Shift, so the state given is the one that yields the same.
  if (isNumpad(scancode)) {
    const bool digit = key.size() == 1 && ((key[0] >= '0' && key[0] <= '9') || key[0] == '.' || key[0] == ',');
    // Key "7" without Shift, or "Home" with Shift, sets KMOD_NUM; "7" with Shift, or "Home"
    // without, leaves it clear.
    if (digit != ((modifiers & kDomShift) != 0)) mods |= KMOD_NUM;
  }
  return HostKey{keycodeOf(scancode, key), scancode, mods};
}

std::string_view typedTextOfDom(std::string_view key) {
  if (key.empty()) return {};
  const auto lead = static_cast<unsigned char>(key[0]);
  // The lead byte gives the length of the first UTF-8 character. "é" starts with 0xC3, so 2 bytes
  // are expected and found; "Enter" expects 1 but has 5, so it types nothing. The result is a view
  // into the caller's string.
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return key.size() == length ? key : std::string_view{};
}
