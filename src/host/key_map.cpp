#include "host/key_map.h"

#include <algorithm>
#include <array>

namespace {

struct Chord {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool numLock = false;
};

// AltGr (X11's Mode switch, or Windows' Ctrl + right Alt) types characters;
// it is neither Ctrl nor Alt here.
Chord chordOf(std::uint16_t mods) {
  const bool altGr = (mods & KMOD_MODE) || ((mods & KMOD_RALT) && (mods & KMOD_LCTRL));
  return Chord{(mods & KMOD_SHIFT) != 0, (mods & KMOD_CTRL) != 0 && !altGr,
               (mods & KMOD_ALT) != 0 && !altGr, (mods & KMOD_NUM) != 0};
}

KeyEvent control(std::uint8_t code, std::uint8_t scan) { return KeyEvent{code, scan}; }
KeyEvent scanOnly(std::uint8_t scan) { return KeyEvent{0, scan}; }

// The PC scan code of each letter key, a to z.
constexpr std::array<std::uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Ctrl gives the control code, Alt the scan code alone; a plain letter is
// typed text and comes with the text event.
std::optional<KeyEvent> letterKey(SDL_Keycode key, Chord chord) {
  const int index = key - SDLK_a;
  const std::uint8_t scan = kLetterScan[index];
  if (chord.ctrl && !chord.alt) return control(static_cast<std::uint8_t>(index + 1), scan);
  if (chord.alt && !chord.ctrl) return scanOnly(scan);
  return std::nullopt;
}

// Alt with the digits of the top row: 78h for 1 up to 80h for 9, 81h for 0.
KeyEvent altDigit(SDL_Keycode key) {
  const int digit = key - SDLK_0;
  return scanOnly(static_cast<std::uint8_t>(digit == 0 ? 0x81 : 0x77 + digit));
}

// Cursor keys: Alt adds 50h to the plain code, Ctrl has codes of its own.
KeyEvent cursorKey(std::uint8_t plain, std::uint8_t withCtrl, Chord chord) {
  if (chord.alt) return scanOnly(static_cast<std::uint8_t>(plain + 0x50));
  return scanOnly(chord.ctrl ? withCtrl : plain);
}

// F1..F10 are 3Bh..44h, with Shift 54h.., Ctrl 5Eh.., Alt 68h..; F11 and F12
// are 85h and 86h, then in pairs for Shift, Ctrl and Alt.
KeyEvent functionKey(int index, Chord chord) {
  const int variant = chord.alt ? 3 : chord.ctrl ? 2 : chord.shift ? 1 : 0;
  if (index < 10) {
    constexpr std::array<int, 4> first = {0x3B, 0x54, 0x5E, 0x68};
    return scanOnly(static_cast<std::uint8_t>(first[variant] + index));
  }
  return scanOnly(static_cast<std::uint8_t>(0x85 + 2 * variant + (index - 10)));
}

struct PadKey {
  char digit;
  std::uint8_t scan;
  std::uint8_t withCtrl;
};

// SDL_SCANCODE_KP_1 .. KP_9, KP_0, KP_PERIOD in that order.
constexpr std::array<PadKey, 11> kPadKeys = {{{'1', 0x4F, 0x75},
                                              {'2', 0x50, 0x91},
                                              {'3', 0x51, 0x76},
                                              {'4', 0x4B, 0x73},
                                              {'5', 0x4C, 0x8F},
                                              {'6', 0x4D, 0x74},
                                              {'7', 0x47, 0x77},
                                              {'8', 0x48, 0x8D},
                                              {'9', 0x49, 0x84},
                                              {'0', 0x52, 0x92},
                                              {'.', 0x53, 0x93}}};

// The keypad: digits with Num Lock on (Shift inverts it, as on the PC),
// cursor keys with it off, and with Alt held the digits of a character code.
// The text the system may type for the key is never wanted.
std::optional<KeyEvent> padKey(KeyMapState& state, SDL_Scancode scancode, Chord chord) {
  state.textWanted = false;
  const PadKey& pad = kPadKeys[scancode - SDL_SCANCODE_KP_1];
  if (chord.alt) {
    if (pad.digit != '.') state.altNumber = (std::max(state.altNumber, 0) * 10 + (pad.digit - '0')) % 256;
    return std::nullopt;
  }
  if (chord.numLock != chord.shift) return KeyEvent{static_cast<std::uint8_t>(pad.digit), pad.scan};
  if (pad.digit == '5') return std::nullopt;
  return cursorKey(pad.scan, pad.withCtrl, chord);
}

// Code page 437 from 128 to 255.
constexpr std::array<char16_t, 128> kCp437Upper = {
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä', u'Å',
    u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥', u'₧', u'ƒ',
    u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼', u'¡', u'«', u'»',
    u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧',
    u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀',
    u'α', u'ß', u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ', u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩',
    u'≡', u'±', u'≥', u'≤', u'⌠', u'⌡', u'÷', u'≈', u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■', u'\u00A0'};

// The next code point of utf8 from i on; malformed bytes give 0xFFFD.
char32_t nextCodePoint(std::string_view utf8, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(utf8[i++]);
  int more = 0;
  char32_t c = lead;
  if (lead >= 0xF0 && lead < 0xF8) {
    more = 3;
    c = lead & 0x07;
  } else if (lead >= 0xE0) {
    more = 2;
    c = lead & 0x0F;
  } else if (lead >= 0xC0) {
    more = 1;
    c = lead & 0x1F;
  } else if (lead >= 0x80) {
    return 0xFFFD;
  }
  for (; more > 0; --more) {
    if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(utf8[i++]) & 0x3F);
  }
  return c;
}

}  // namespace

std::optional<std::uint8_t> cp437FromUnicode(char32_t c) {
  if (c >= 32 && c <= 126) return static_cast<std::uint8_t>(c);
  const auto* found = std::find(kCp437Upper.begin(), kCp437Upper.end(), c);
  if (found == kCp437Upper.end()) return std::nullopt;
  return static_cast<std::uint8_t>(128 + (found - kCp437Upper.begin()));
}

std::optional<KeyEvent> mapKeyDown(KeyMapState& state, const HostKey& press) {
  const Chord chord = chordOf(press.mods);
  state.textWanted = !chord.ctrl && !chord.alt;
  // Ctrl+Pause is Break; so is Ctrl+Scroll Lock, as on the first PC keyboards.
  const bool breakKey = press.scancode == SDL_SCANCODE_PAUSE || press.key == SDLK_PAUSE ||
                        press.scancode == SDL_SCANCODE_CANCEL || press.scancode == SDL_SCANCODE_SCROLLLOCK;
  if (chord.ctrl && breakKey) return KeyEvent{0, 0, true};
  if (press.key >= SDLK_a && press.key <= SDLK_z) return letterKey(press.key, chord);
  if (chord.alt && press.key >= SDLK_0 && press.key <= SDLK_9) return altDigit(press.key);
  switch (press.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return control(chord.ctrl ? 10 : 13, 0x1C);
    case SDL_SCANCODE_ESCAPE: return control(27, 0x01);
    case SDL_SCANCODE_BACKSPACE: return control(chord.ctrl ? 127 : 8, 0x0E);
    case SDL_SCANCODE_TAB: return chord.shift ? scanOnly(0x0F) : control(9, 0x0F);
    case SDL_SCANCODE_LEFT: return cursorKey(0x4B, 0x73, chord);
    case SDL_SCANCODE_RIGHT: return cursorKey(0x4D, 0x74, chord);
    case SDL_SCANCODE_UP: return cursorKey(0x48, 0x8D, chord);
    case SDL_SCANCODE_DOWN: return cursorKey(0x50, 0x91, chord);
    case SDL_SCANCODE_HOME: return cursorKey(0x47, 0x77, chord);
    case SDL_SCANCODE_END: return cursorKey(0x4F, 0x75, chord);
    case SDL_SCANCODE_PAGEUP: return cursorKey(0x49, 0x84, chord);
    case SDL_SCANCODE_PAGEDOWN: return cursorKey(0x51, 0x76, chord);
    case SDL_SCANCODE_INSERT: return cursorKey(0x52, 0x92, chord);
    case SDL_SCANCODE_DELETE: return cursorKey(0x53, 0x93, chord);
    case SDL_SCANCODE_F1: case SDL_SCANCODE_F2: case SDL_SCANCODE_F3: case SDL_SCANCODE_F4:
    case SDL_SCANCODE_F5: case SDL_SCANCODE_F6: case SDL_SCANCODE_F7: case SDL_SCANCODE_F8:
    case SDL_SCANCODE_F9: case SDL_SCANCODE_F10: case SDL_SCANCODE_F11: case SDL_SCANCODE_F12:
      return functionKey(press.scancode - SDL_SCANCODE_F1, chord);
    case SDL_SCANCODE_KP_1: case SDL_SCANCODE_KP_2: case SDL_SCANCODE_KP_3:
    case SDL_SCANCODE_KP_4: case SDL_SCANCODE_KP_5: case SDL_SCANCODE_KP_6:
    case SDL_SCANCODE_KP_7: case SDL_SCANCODE_KP_8: case SDL_SCANCODE_KP_9:
    case SDL_SCANCODE_KP_0: case SDL_SCANCODE_KP_PERIOD:
      return padKey(state, press.scancode, chord);
    default: return std::nullopt;
  }
}

// The text of a key press comes before its release, so after any release
// text is typed text again (text from an input method has no key press).
std::optional<KeyEvent> mapKeyUp(KeyMapState& state, const HostKey& release) {
  state.textWanted = true;
  const bool altKey = release.key == SDLK_LALT || release.key == SDLK_RALT;
  if (!altKey || (release.mods & KMOD_ALT)) return std::nullopt;
  const int number = state.altNumber;
  state.altNumber = -1;
  if (number < 0) return std::nullopt;
  return KeyEvent{static_cast<std::uint8_t>(number), 0};
}

std::vector<KeyEvent> mapTextInput(KeyMapState& state, std::string_view utf8) {
  std::vector<KeyEvent> typed;
  if (!state.textWanted) return typed;
  for (std::size_t i = 0; i < utf8.size();) {
    if (std::optional<std::uint8_t> code = cp437FromUnicode(nextCodePoint(utf8, i))) {
      typed.push_back(KeyEvent{*code, 0});
    }
  }
  return typed;
}
