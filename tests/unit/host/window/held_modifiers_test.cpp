#include "host/window/held_modifiers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One thing the window hears: a key going down or up, or the window
// system's own record of what is held at one of its key events.
struct Heard {
  enum Kind { Down, Up, System } kind;
  SDL_Keycode key = SDLK_UNKNOWN;
  SystemModifiers system{};
};

Heard down(SDL_Keycode key) { return {Heard::Down, key}; }
Heard up(SDL_Keycode key) { return {Heard::Up, key}; }
Heard sys(bool shift, bool ctrl, bool alt, bool altGr = false) {
  return {Heard::System, SDLK_UNKNOWN, SystemModifiers{shift, ctrl, alt, altGr}};
}
// X's record at Alt's own release: Alt still held before it.
Heard altLetGo() { return {Heard::System, SDLK_UNKNOWN, SystemModifiers{false, false, true, false, true}}; }

struct Case {
  const char* name;
  std::vector<Heard> heard;
  std::uint16_t held;      // the modifiers held afterwards
  std::uint16_t released;  // what the window system's records let go, all told
};

class HeldModifiersTest : public testing::TestWithParam<Case> {};

TEST_P(HeldModifiersTest, FollowsTheKeyEvents) {
  HeldModifiers held;
  std::uint16_t released = 0;
  for (const Heard& h : GetParam().heard) {
    if (h.kind == Heard::System) {
      released |= noteSystemModifiers(held, h.system);
    } else {
      noteKey(held, h.key, h.kind == Heard::Down);
    }
  }
  EXPECT_EQ(held.keys, GetParam().held);
  EXPECT_EQ(released, GetParam().released);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, HeldModifiersTest,
    testing::Values(
        Case{"Nothing", {}, KMOD_NONE, 0},
        Case{"CtrlHeld", {down(SDLK_LCTRL)}, KMOD_LCTRL, 0},
        Case{"CtrlLetGo", {down(SDLK_LCTRL), down(SDLK_a), up(SDLK_LCTRL), up(SDLK_a)}, KMOD_NONE, 0},
        Case{"BothShifts", {down(SDLK_LSHIFT), down(SDLK_RSHIFT), up(SDLK_LSHIFT)}, KMOD_RSHIFT, 0},
        Case{"OtherKeysChangeNothing", {down(SDLK_a), down(SDLK_KP_1), up(SDLK_RETURN)}, KMOD_NONE, 0},
        Case{"AltGrKey", {down(SDLK_MODE)}, KMOD_MODE, 0},
        // SDL dropped Ctrl's release (taken for a key repeat): the window
        // system's record at the next key says Ctrl is up.
        Case{"DroppedRelease", {down(SDLK_LCTRL), down(SDLK_a), sys(false, true, false), sys(false, false, false)},
             KMOD_NONE, KMOD_LCTRL},
        // ... and at Ctrl's own next press, which SDL then passes on.
        Case{"DroppedReleaseThenPress", {down(SDLK_RCTRL), sys(false, false, false), down(SDLK_RCTRL)}, KMOD_RCTRL,
             KMOD_RCTRL},
        Case{"SystemAgreesKeepsTheSide", {down(SDLK_RALT), sys(false, false, true)}, KMOD_RALT, 0},
        Case{"SystemHoldsWhatSdlMissed", {sys(true, true, true)}, KMOD_LSHIFT | KMOD_LCTRL | KMOD_LALT, 0},
        // X calls AltGr Mod5 whatever key SDL names it after.
        Case{"AltGrAsRightAlt", {down(SDLK_RALT), sys(false, false, false, true)}, KMOD_MODE, KMOD_RALT},
        Case{"AltLetGoEndsAltNumbers", {down(SDLK_LALT), sys(false, false, true), sys(false, false, false)},
             KMOD_NONE, KMOD_LALT},
        // Alt's own release says Alt is held (its state is from before the
        // key): the release itself lets go, of either side.
        Case{"AltsOwnRelease", {down(SDLK_RALT), altLetGo()}, KMOD_NONE, KMOD_RALT},
        Case{"AltsOwnReleaseAfterAMissedPress", {sys(false, false, true), altLetGo()}, KMOD_NONE, KMOD_LALT}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(HeldModifiers, KeyEventsGetTheHeldKeysAndSdlsLocks) {
  HeldModifiers held;
  noteKey(held, SDLK_LCTRL, true);
  EXPECT_EQ(modifiersFor(held, KMOD_NUM | KMOD_LSHIFT | KMOD_RALT), KMOD_LCTRL | KMOD_NUM);
  EXPECT_EQ(modifiersFor(held, KMOD_CAPS), KMOD_LCTRL | KMOD_CAPS);
}

}  // namespace
