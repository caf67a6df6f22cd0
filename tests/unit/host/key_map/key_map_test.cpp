/*
 * Checks how SDL key presses, releases and typed text become the key events of a PC: a character
 * code, a scan code or both. Printable characters come from the text events, while control keys,
 * arrows, function keys, chords and keypad digits come from the key presses. keysOf plays a
 * sequence of events through mapKeyDown, mapKeyUp and mapTextInput with one shared KeyMapState and
 * collects the results, which a table of cases compares. Two further tests check the code page
 * mapping that typed text goes through.
 */
#include "host/key_map/key_map.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// One host event: a key press, a key release or typed text.
struct HostInput {
  enum Kind { Down, Up, Text } kind;
  HostKey key{};
  std::string text{};
};

HostInput down(SDL_Keycode key, SDL_Scancode scancode, std::uint16_t mods = KMOD_NONE) {
  return {HostInput::Down, HostKey{key, scancode, mods}};
}
// The modifiers are those still held after the release: no Alt bit when the last Alt goes up, but
// KMOD_LALT when the right one goes up with the left still down.
HostInput up(SDL_Keycode key, SDL_Scancode scancode, std::uint16_t mods = KMOD_NONE) {
  return {HostInput::Up, HostKey{key, scancode, mods}};
}
// The bytes are UTF-8. Some cases split the literal in two because a hex escape takes in every hex
// digit after it: "\xAC" "b" written as one would no longer end in the letter b.
HostInput text(std::string typed) { return {HostInput::Text, HostKey{}, std::move(typed)}; }

// The key events a sequence of host events gives, as SDL sends them.
std::vector<KeyEvent> keysOf(const std::vector<HostInput>& inputs) {
  // One state serves the whole sequence, because a press affects later events: it can cause its
  // text to be dropped or leave Alt digits pending.
  KeyMapState state;
  std::vector<KeyEvent> keys;
  for (const HostInput& input : inputs) {
    if (input.kind == HostInput::Text) {
      for (const KeyEvent& key : mapTextInput(state, input.text)) keys.push_back(key);
      continue;
    }
    const std::optional<KeyEvent> key =
        input.kind == HostInput::Down ? mapKeyDown(state, input.key) : mapKeyUp(state, input.key);
    // An empty result means a key that gives nothing, such as Caps Lock, or a letter whose text
    // event is still to come.
    if (key) keys.push_back(*key);
  }
  return keys;
}

// Characters from text events and Alt numbers have scan code 0; Enter, Ctrl letters and keypad
// digits bring their own as well.
KeyEvent code(std::uint8_t c, std::uint8_t scan = 0) { return KeyEvent{c, scan}; }
// Keys without a character, such as arrows and function keys, have code 0 and are told apart by
// the scan code alone.
KeyEvent scan(std::uint8_t s) { return KeyEvent{0, s}; }
// Ctrl with Pause or Scroll Lock gives this. Both numbers are 0, so only the third field marks it.
const KeyEvent kBreak{0, 0, true};

// The name becomes part of the test's name, so it must be unique in the list and made of plain
// letters and digits.
struct Case {
  const char* name;
  std::vector<HostInput> inputs;
  std::vector<KeyEvent> expected;
};

class KeyMapTest : public testing::TestWithParam<Case> {};

TEST_P(KeyMapTest, GivesThePcKeyEvents) {
  EXPECT_EQ(keysOf(GetParam().inputs), GetParam().expected);
}

// With Num Lock on, a keypad digit comes from the key press with its scan code, {'4', 0x4B}, and
// the text "4" after it must be dropped or the digit would count twice. With it off the same key
// is the arrow {0, 0x4B}, and so it is with Shift held while Num Lock is on.
constexpr std::uint16_t kNum = KMOD_NUM;

// Keypad digits under Alt build a number in the state, with Num Lock on or off, and releasing Alt
// sends it as one character. 1, 3, 0 gives 130; 3, 0, 0 gives 300, sent as 300 - 256 = 44. In
// BothAltsHeld the right Alt's release still reports KMOD_LALT, so the 6 is kept, the 5 makes it
// 65, and the left Alt's release sends 'A'. The next number starts from nothing: 9 and then 7 are
// two characters, not 97.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMapTest,
    testing::Values(
        // Printable keys type through the text event only, never twice.
        Case{"Letter", {down(SDLK_a, SDL_SCANCODE_A), text("a")}, {code('a')}},
        Case{"ShiftedLetter", {down(SDLK_q, SDL_SCANCODE_Q, KMOD_LSHIFT), text("Q")}, {code('Q')}},
        Case{"Digit", {down(SDLK_6, SDL_SCANCODE_6), text("6")}, {code('6')}},
        Case{"Space", {down(SDLK_SPACE, SDL_SCANCODE_SPACE), text(" ")}, {code(' ')}},
        Case{"EAcute", {text("\xC3\xA9")}, {code(130)}},
        Case{"UUmlaut", {text("\xC3\xBC")}, {code(129)}},
        Case{"Pound", {text("\xC2\xA3")}, {code(156)}},
        Case{"SharpS", {text("\xC3\x9F")}, {code(225)}},
        Case{"BoxCorner", {text("\xE2\x95\x94")}, {code(201)}},
        Case{"NotInTheCodePage", {text("\xE2\x82\xAC" "b")}, {code('b')}},
        Case{"MalformedUtf8", {text("\xC3" "a\xFF")}, {code('a')}},
        // Overlong forms of A and of Ç are no characters.
        Case{"OverlongUtf8", {text("\xC1\x81" "\xE0\x83\x87")}, {}},
        Case{"SeveralCharacters", {text("ab")}, {code('a'), code('b')}},

        Case{"Left", {down(SDLK_LEFT, SDL_SCANCODE_LEFT)}, {scan(0x4B)}},
        Case{"Right", {down(SDLK_RIGHT, SDL_SCANCODE_RIGHT)}, {scan(0x4D)}},
        Case{"Up", {down(SDLK_UP, SDL_SCANCODE_UP)}, {scan(0x48)}},
        Case{"Down", {down(SDLK_DOWN, SDL_SCANCODE_DOWN)}, {scan(0x50)}},
        Case{"Home", {down(SDLK_HOME, SDL_SCANCODE_HOME)}, {scan(0x47)}},
        Case{"End", {down(SDLK_END, SDL_SCANCODE_END)}, {scan(0x4F)}},
        Case{"PgUp", {down(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP)}, {scan(0x49)}},
        Case{"PgDn", {down(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN)}, {scan(0x51)}},
        Case{"Ins", {down(SDLK_INSERT, SDL_SCANCODE_INSERT)}, {scan(0x52)}},
        Case{"Del", {down(SDLK_DELETE, SDL_SCANCODE_DELETE)}, {scan(0x53)}},
        Case{"F1", {down(SDLK_F1, SDL_SCANCODE_F1)}, {scan(0x3B)}},
        Case{"F10", {down(SDLK_F10, SDL_SCANCODE_F10)}, {scan(0x44)}},
        Case{"F11", {down(SDLK_F11, SDL_SCANCODE_F11)}, {scan(0x85)}},
        Case{"F12", {down(SDLK_F12, SDL_SCANCODE_F12)}, {scan(0x86)}},
        Case{"ShiftF1", {down(SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT)}, {scan(0x54)}},

        Case{"Enter", {down(SDLK_RETURN, SDL_SCANCODE_RETURN)}, {code(13, 0x1C)}},
        Case{"PadEnter", {down(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, kNum)}, {code(13, 0x1C)}},
        Case{"Esc", {down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)}, {code(27, 0x01)}},
        Case{"Backspace", {down(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE)}, {code(8, 0x0E)}},
        Case{"Tab", {down(SDLK_TAB, SDL_SCANCODE_TAB)}, {code(9, 0x0F)}},
        Case{"CtrlA", {down(SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL)}, {code(1, 0x1E)}},
        Case{"CtrlC", {down(SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL)}, {code(3, 0x2E)}},
        Case{"CtrlZ", {down(SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LSHIFT)}, {code(26, 0x2C)}},
        Case{"CtrlPause", {down(SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL)}, {kBreak}},
        Case{"CtrlScrollLock", {down(SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, KMOD_LCTRL)}, {kBreak}},
        Case{"PauseAlone", {down(SDLK_PAUSE, SDL_SCANCODE_PAUSE)}, {}},

        // Text the system types alongside a chord is not typed text.
        Case{"AltA", {down(SDLK_a, SDL_SCANCODE_A, KMOD_LALT), text("a")}, {scan(0x1E)}},
        Case{"AltM", {down(SDLK_m, SDL_SCANCODE_M, KMOD_RALT), text("m")}, {scan(0x32)}},
        Case{"AltTopRow1", {down(SDLK_1, SDL_SCANCODE_1, KMOD_LALT), text("1")}, {scan(0x78)}},
        Case{"AltGrTypes", {down(SDLK_q, SDL_SCANCODE_Q, KMOD_MODE), text("@")}, {code('@')}},

        Case{"Pad4NumLockOn", {down(SDLK_KP_4, SDL_SCANCODE_KP_4, kNum), text("4")}, {code('4', 0x4B)}},
        Case{"Pad4NumLockOff", {down(SDLK_KP_4, SDL_SCANCODE_KP_4)}, {scan(0x4B)}},
        // The system may see Num Lock otherwise than SDL; its digit is dropped.
        Case{"Pad4OffWithText", {down(SDLK_KP_4, SDL_SCANCODE_KP_4), text("4")}, {scan(0x4B)}},
        Case{"Pad6NumLockOff", {down(SDLK_KP_6, SDL_SCANCODE_KP_6)}, {scan(0x4D)}},
        Case{"Pad8NumLockOff", {down(SDLK_KP_8, SDL_SCANCODE_KP_8)}, {scan(0x48)}},
        Case{"Pad2NumLockOff", {down(SDLK_KP_2, SDL_SCANCODE_KP_2)}, {scan(0x50)}},
        Case{"Pad7IsHome", {down(SDLK_KP_7, SDL_SCANCODE_KP_7)}, {scan(0x47)}},
        Case{"PadPeriodIsDel", {down(SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD)}, {scan(0x53)}},
        Case{"PadPeriodNumLockOn", {down(SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, kNum)}, {code('.', 0x53)}},
        Case{"Pad5NumLockOff", {down(SDLK_KP_5, SDL_SCANCODE_KP_5)}, {}},
        Case{"ShiftPad4NumLockOn", {down(SDLK_KP_4, SDL_SCANCODE_KP_4, kNum | KMOD_LSHIFT)}, {scan(0x4B)}},
        // Keypad operators are typed text like any other.
        Case{"PadPlus", {down(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, kNum), text("+")}, {code('+')}},

        Case{"AltPad130",
             {down(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT | kNum),
              down(SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_LALT | kNum), text("1"),
              down(SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_LALT | kNum), text("3"),
              down(SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_LALT | kNum), text("0"),
              up(SDLK_LALT, SDL_SCANCODE_LALT, kNum)},
             {code(130)}},
        Case{"AltPadNumLockOff",
             {down(SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_RALT), down(SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_RALT),
              down(SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_RALT), up(SDLK_RALT, SDL_SCANCODE_RALT)},
             {code(255)}},
        Case{"AltPadTakesModulo256",
             {down(SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_LALT), down(SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_LALT),
              down(SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_LALT), up(SDLK_LALT, SDL_SCANCODE_LALT)},
             {code(44)}},
        Case{"AltWithoutDigits",
             {down(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), up(SDLK_LALT, SDL_SCANCODE_LALT)}, {}},
        // Only letting go of the last Alt ends the number.
        Case{"BothAltsHeld",
             {down(SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_LALT | KMOD_RALT),
              up(SDLK_RALT, SDL_SCANCODE_RALT, KMOD_LALT), down(SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_LALT),
              up(SDLK_LALT, SDL_SCANCODE_LALT)},
             {code('A')}},
        Case{"NextNumberStartsAfresh",
             {down(SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_LALT), up(SDLK_LALT, SDL_SCANCODE_LALT),
              down(SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_LALT), up(SDLK_LALT, SDL_SCANCODE_LALT)},
             {code(9), code(7)}},
        Case{"TypingAfterAltTypesAgain",
             {down(SDLK_a, SDL_SCANCODE_A, KMOD_LALT), text("a"), up(SDLK_LALT, SDL_SCANCODE_LALT),
              down(SDLK_b, SDL_SCANCODE_B), text("b")},
             {scan(0x1E), code('b')}},

        Case{"TextWithoutKeyPressAfterARelease",
             {down(SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_LALT), up(SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_LALT),
              text("\xC3\xA9")},
             {code(130)}},
        Case{"UnknownKey", {down(SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK)}, {}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Walks the code points from U+0080 to U+25FF and ticks off the byte each one maps to. No byte may
// come twice and none of the 128 upper bytes may be left over, so the mapping is one to one there.
TEST(Cp437, EveryByteOfTheUpperHalfHasOneCharacter) {
  std::vector<bool> seen(256, false);
  for (char32_t c = 0x80; c < 0x2600; ++c) {
    if (std::optional<std::uint8_t> byte = cp437FromUnicode(c)) {
      ASSERT_GE(*byte, 128) << "U+" << std::hex << static_cast<int>(c);
      EXPECT_FALSE(seen[*byte]) << int(*byte);
      seen[*byte] = true;
    }
  }
  for (int byte = 128; byte < 256; ++byte) EXPECT_TRUE(seen[byte]) << byte;
}

// The loop stops at 126, as 127 is a control character and gives no value, like the tab. The Tab
// key still reaches the program, through its key press.
TEST(Cp437, AsciiIsItselfAndControlsAreDropped) {
  for (char32_t c = 32; c < 127; ++c) EXPECT_EQ(cp437FromUnicode(c), std::optional<std::uint8_t>(c));
  EXPECT_EQ(cp437FromUnicode(U'\t'), std::nullopt);
  EXPECT_EQ(cp437FromUnicode(0x7F), std::nullopt);
}

}  // namespace
