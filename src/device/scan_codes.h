// The scan codes of a US PC keyboard, as the keyboard buffer hands them over
// with each key (KeyEvent::scan). Keys without a character code (cursor and
// function keys, Alt chords) are told apart by these alone.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// The character codes (KeyEvent::code) of the keys that type a control
// character.
namespace code {
inline constexpr std::uint8_t Backspace = 8, Tab = 9, Enter = 13, Esc = 27;
}  // namespace code

namespace scan {

inline constexpr std::uint8_t Esc = 0x01, Backspace = 0x0E, Tab = 0x0F, Enter = 0x1C, Space = 0x39;

// The cursor keys, also the keypad's with Num Lock off (Pad5 is the keypad's
// middle key).
inline constexpr std::uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Pad5 = 0x4C,
                              Right = 0x4D, End = 0x4F, Down = 0x50, PgDn = 0x51, Ins = 0x52,
                              Del = 0x53;
// With Ctrl the cursor keys have codes of their own; with Alt they give the
// plain code plus AltCursor.
inline constexpr std::uint8_t CtrlLeft = 0x73, CtrlRight = 0x74, CtrlEnd = 0x75, CtrlPgDn = 0x76,
                              CtrlHome = 0x77, CtrlPgUp = 0x84, CtrlUp = 0x8D, CtrlPad5 = 0x8F,
                              CtrlDown = 0x91, CtrlIns = 0x92, CtrlDel = 0x93;
inline constexpr std::uint8_t AltCursor = 0x50;

// F1..F10 run on from F1 (with Shift from ShiftF1, Ctrl CtrlF1, Alt AltF1);
// F11 and F12 came later and sit apart, then in pairs for Shift, Ctrl and Alt.
inline constexpr std::uint8_t F1 = 0x3B, F10 = 0x44, ShiftF1 = 0x54, CtrlF1 = 0x5E, AltF1 = 0x68,
                              F11 = 0x85, F12 = 0x86;

// Alt with the top row's digits: Alt1 for 1 up to Alt1 + 8 for 9, Alt0 for 0.
inline constexpr std::uint8_t Alt1 = 0x78, Alt0 = 0x81;

// The rows of a US keyboard with the scan code of their first key; each
// character is listed unshifted and shifted.
struct KeyRow {
  std::uint8_t firstScan;
  std::string_view plain;
  std::string_view shifted;
};
inline constexpr std::array<KeyRow, 5> kKeyRows{{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {Space, " ", " "},
}};

// The scan code of the key that types an ASCII character (with or without
// Shift): the printable ones, Backspace, Tab, Enter and Esc; 0 for any other byte.
constexpr std::uint8_t ofCharacter(std::uint8_t character) {
  switch (character) {
    case code::Backspace: return Backspace;
    case code::Tab: return Tab;
    case code::Enter: return Enter;
    case code::Esc: return Esc;
  }
  for (const KeyRow& row : kKeyRows) {
    for (std::string_view keys : {row.plain, row.shifted}) {
      const std::size_t at = keys.find(static_cast<char>(character));
      if (at != std::string_view::npos) return static_cast<std::uint8_t>(row.firstScan + at);
    }
  }
  return 0;
}

}  // namespace scan
