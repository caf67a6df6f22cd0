/*
 * Keeps a set of KMOD_ bits that key events update one key at a time and the window system's
 * report then corrects. modifiersFor joins that set with the lock states.
 */
#include "host/window/held_modifiers.h"

#include <array>

namespace {

struct ModifierKey {
  SDL_Keycode key;
  std::uint16_t bit;
};

constexpr std::array<ModifierKey, 7> kModifierKeys = {{{SDLK_LSHIFT, KMOD_LSHIFT},
                                                       {SDLK_RSHIFT, KMOD_RSHIFT},
                                                       {SDLK_LCTRL, KMOD_LCTRL},
                                                       {SDLK_RCTRL, KMOD_RCTRL},
                                                       {SDLK_LALT, KMOD_LALT},
                                                       {SDLK_RALT, KMOD_RALT},
                                                       {SDLK_MODE, KMOD_MODE}}};

// One modifier as the window system sees it: either side counts; a side
// unknown here is taken to be the left one.
void follow(std::uint16_t& keys, bool held, std::uint16_t bothSides, std::uint16_t left) {
  // A side already noted is kept: with only right Shift set and Shift reported held, the left bit
  // is not added.
  if (!held) {
    keys &= ~bothSides;
  } else if ((keys & bothSides) == 0) {
    keys |= left;
  }
}

}  // namespace

void noteKey(HeldModifiers& held, SDL_Keycode key, bool pressed) {
  for (const ModifierKey& modifier : kModifierKeys) {
    if (modifier.key != key) continue;
    if (pressed) {
      held.keys |= modifier.bit;
    } else {
      held.keys &= ~modifier.bit;
    }
  }
}

std::uint16_t noteSystemModifiers(HeldModifiers& held, const SystemModifiers& system) {
  const std::uint16_t before = held.keys;
  follow(held.keys, system.shift, KMOD_SHIFT, KMOD_LSHIFT);
  follow(held.keys, system.ctrl, KMOD_CTRL, KMOD_LCTRL);
  // The reported state precedes the event, so at Alt's own release alt may still be true; altLetGo
  // overrides it, or the bit would stay set.
  follow(held.keys, system.alt && !system.altLetGo, KMOD_ALT, KMOD_LALT);
  follow(held.keys, system.altGr, KMOD_MODE, KMOD_MODE);
  // Only bits that were set and now are not: a Ctrl newly found held is absent from the result.
  return before & ~held.keys;
}

std::uint16_t modifiersFor(const HeldModifiers& held, std::uint16_t keysymMods) {
  return held.keys | (keysymMods & (KMOD_NUM | KMOD_CAPS));
}
