#include "host/key_map/key_map.h"

#include <algorithm>
#include <array>

#include "device/code_page_437.h"
#include "device/scan_codes.h"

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

// Ctrl gives the control code, Alt the scan code alone; a plain letter is
// typed text and comes with the text event.
std::optional<KeyEvent> letterKey(SDL_Keycode key, Chord chord) {
  const int index = key - SDLK_a;
  const std::uint8_t letterScan = scan::ofCharacter(static_cast<std::uint8_t>('a' + index));
  if (chord.ctrl && !chord.alt) return control(static_cast<std::uint8_t>(index + 1), letterScan);
  if (chord.alt && !chord.ctrl) return scanOnly(letterScan);
  return std::nullopt;
}

KeyEvent altDigit(SDL_Keycode key) {
  const int digit = key - SDLK_0;
  return scanOnly(static_cast<std::uint8_t>(digit == 0 ? scan::Alt0 : scan::Alt1 + digit - 1));
}

KeyEvent cursorKey(std::uint8_t plain, std::uint8_t withCtrl, Chord chord) {
  if (chord.alt) return scanOnly(static_cast<std::uint8_t>(plain + scan::AltCursor));
  return scanOnly(chord.ctrl ? withCtrl : plain);
}

KeyEvent functionKey(int index, Chord chord) {
  const int variant = chord.alt ? 3 : chord.ctrl ? 2 : chord.shift ? 1 : 0;
  if (index < 10) {
    constexpr std::array<int, 4> first = {scan::F1, scan::ShiftF1, scan::CtrlF1, scan::AltF1};
    return scanOnly(static_cast<std::uint8_t>(first[variant] + index));
  }
  return scanOnly(static_cast<std::uint8_t>(scan::F11 + 2 * variant + (index - 10)));
}

struct PadKey {
  char digit;
  std::uint8_t scan;
  std::uint8_t withCtrl;
};

// SDL_SCANCODE_KP_1 .. KP_9, KP_0, KP_PERIOD in that order.
constexpr std::array<PadKey, 11> kPadKeys = {{{'1', scan::End, scan::CtrlEnd},
                                              {'2', scan::Down, scan::CtrlDown},
                                              {'3', scan::PgDn, scan::CtrlPgDn},
                                              {'4', scan::Left, scan::CtrlLeft},
                                              {'5', scan::Pad5, scan::CtrlPad5},
                                              {'6', scan::Right, scan::CtrlRight},
                                              {'7', scan::Home, scan::CtrlHome},
                                              {'8', scan::Up, scan::CtrlUp},
                                              {'9', scan::PgUp, scan::CtrlPgUp},
                                              {'0', scan::Ins, scan::CtrlIns},
                                              {'.', scan::Del, scan::CtrlDel}}};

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

}  // namespace

// Control characters come with their key press, never from the text.
std::optional<std::uint8_t> cp437FromUnicode(char32_t c) {
  if (c < 32 || c == 127) return std::nullopt;
  return cp437ByteOf(c);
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
    case SDL_SCANCODE_KP_ENTER: return control(chord.ctrl ? 10 : 13, scan::Enter);
    case SDL_SCANCODE_ESCAPE: return control(27, scan::Esc);
    case SDL_SCANCODE_BACKSPACE: return control(chord.ctrl ? 127 : 8, scan::Backspace);
    case SDL_SCANCODE_TAB: return chord.shift ? scanOnly(scan::Tab) : control(9, scan::Tab);
    case SDL_SCANCODE_LEFT: return cursorKey(scan::Left, scan::CtrlLeft, chord);
    case SDL_SCANCODE_RIGHT: return cursorKey(scan::Right, scan::CtrlRight, chord);
    case SDL_SCANCODE_UP: return cursorKey(scan::Up, scan::CtrlUp, chord);
    case SDL_SCANCODE_DOWN: return cursorKey(scan::Down, scan::CtrlDown, chord);
    case SDL_SCANCODE_HOME: return cursorKey(scan::Home, scan::CtrlHome, chord);
    case SDL_SCANCODE_END: return cursorKey(scan::End, scan::CtrlEnd, chord);
    case SDL_SCANCODE_PAGEUP: return cursorKey(scan::PgUp, scan::CtrlPgUp, chord);
    case SDL_SCANCODE_PAGEDOWN: return cursorKey(scan::PgDn, scan::CtrlPgDn, chord);
    case SDL_SCANCODE_INSERT: return cursorKey(scan::Ins, scan::CtrlIns, chord);
    case SDL_SCANCODE_DELETE: return cursorKey(scan::Del, scan::CtrlDel, chord);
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
    // A byte that starts no character is dropped alone.
    char32_t character = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = character < 0x80 ? 1 : decodeUtf8(utf8.substr(i), character);
    i += std::max<std::size_t>(length, 1);
    if (length == 0) continue;
    if (std::optional<std::uint8_t> code = cp437FromUnicode(character)) typed.push_back(KeyEvent{*code, 0});
  }
  return typed;
}
