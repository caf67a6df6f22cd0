// What the window host needs of X11 beyond SDL: the modifier state of X's
// own key events, the window's size as the X server has it and full screen
// without a window manager, and an end as on Quit when the window or the
// display connection is taken away (Xlib's default handlers print a report
// and exit with status 1).
#pragma once
#include <optional>

#include "host/window/held_modifiers.h"

struct SDL_Rect;
struct SDL_SysWMmsg;
struct SDL_Window;

struct WindowSize {
  int width = 0;
  int height = 0;
};

// The modifiers held at an X key event, for a window system message that is one.
std::optional<SystemModifiers> x11KeyModifiers(const SDL_SysWMmsg& message);
// The message says another client destroyed `window` (SDL's own windows
// are gone from SDL before their end is told).
bool x11WindowDestroyed(const SDL_SysWMmsg& message, SDL_Window* window);

// The window's size as the X server has it now; nullopt off X11. SDL's own
// size is what the last size event said, and a full screen request that
// nobody answers sends none back.
std::optional<WindowSize> x11WindowSize(SDL_Window* window);
// No window manager runs (none names itself on the root window, as EWMH
// has it): nobody answers SDL's full screen requests, and the window is
// placed as it asks. False off X11.
bool x11WithoutWindowManager(SDL_Window* window);
// The window moved and resized to `place`, in the root window's pixels.
void x11PlaceWindow(SDL_Window* window, const SDL_Rect& place);

// windowError runs on an X error, `destroyed` when it is the window
// destroyed by another client (or a window already closed). Set before SDL's
// video starts: SDL's own handler passes errors on to it and gives it back
// when it ends.
void watchX11Errors(void (*windowError)(bool destroyed));
// connectionLost runs when the display connection is lost, and must not
// return. Set once SDL's video runs on X11.
void watchX11Connection(void (*connectionLost)());
