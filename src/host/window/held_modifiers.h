// Which of Shift, Ctrl, Alt and AltGr are held, from the key events the
// window receives. SDL's own record (SDL_GetModState, a key event's
// keysym.mod) is not trusted: under X11, SDL takes a key's release for the
// start of a key repeat whenever the same key is pressed again within 2 ms,
// anywhere in its queue, and drops the release. After a fast burst of
// chords it then believes Ctrl is still held while plain text arrives.
// And when the pointer enters the window (as a window resized under it
// does), SDL makes up releases from the keyboard as it is now, ahead of the
// key events still queued: an Alt let go since then ended an Alt + keypad
// number in the middle (Alt+170 came as Ctrl+A, then F). Under X11 Alt's
// release is therefore X's own, in its place among the key events.
#pragma once
#include <SDL_keycode.h>

#include <cstdint>

struct HeldModifiers {
  std::uint16_t keys = KMOD_NONE;  // KMOD_ bits of the modifier keys held down
};

// What the window system itself says is held at one of its key events
// (X11's state field: before that event's own key), and whether the event
// is an Alt key's own release.
struct SystemModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool altGr = false;
  bool altLetGo = false;
};

// A key went down or up; keys other than the modifiers change nothing.
void noteKey(HeldModifiers& held, SDL_Keycode key, bool pressed);
// The window system's word wins, also over a release SDL did not pass on.
// Gives the KMOD_ bits it found let go.
std::uint16_t noteSystemModifiers(HeldModifiers& held, const SystemModifiers& system);
// A key event's modifiers: the keys held, with the lock states SDL gives.
std::uint16_t modifiersFor(const HeldModifiers& held, std::uint16_t keysymMods);
