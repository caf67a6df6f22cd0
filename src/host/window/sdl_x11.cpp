/*
 * Goes to Xlib for what SDL leaves out, using the display and window handle that SDL gives for its
 * window. Functions that start from an SDL window share one lookup, which yields nothing off X11,
 * so they stop there without calling Xlib. Xlib's error handlers take no user pointer, so the
 * callbacks are kept in file-wide variables.
 */
#include "host/window/sdl_x11.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <cstdio>

namespace {

void (*onWindowError)(bool destroyed) = nullptr;
void (*onConnectionLost)() = nullptr;
// Once set it stays set, so later errors of other kinds are also silent and passed on as a
// destroyed window.
bool windowDestroyed = false;

// A window or drawable that no longer exists is the window destroyed by
// another client: that error and the ones following it are not said.
int handleError(Display* display, XErrorEvent* error) {
  windowDestroyed = windowDestroyed || error->error_code == BadWindow || error->error_code == BadDrawable;
  if (!windowDestroyed) {
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "pentra2: the window system reported an error: %s\n", text);
  }
  onWindowError(windowDestroyed);
  return 0;
}

int handleConnectionLoss(Display*) {
  onConnectionLost();
  return 0;
}

std::optional<SDL_SysWMinfo> x11Info(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to know the struct's layout, so it must be filled in before the call.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return info;
}

}  // namespace

std::optional<SystemModifiers> x11KeyModifiers(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return std::nullopt;
  const XEvent& event = message.msg.x11.event;
  if (event.type != KeyPress && event.type != KeyRelease) return std::nullopt;
  const unsigned state = event.xkey.state;
  XKeyEvent key = event.xkey;
  const KeySym keysym = XLookupKeysym(&key, 0);
  // X's state is from just before the event: when Alt is released, Mod1 is still set, and the last
  // value below marks that case.
  const bool altKey = keysym == XK_Alt_L || keysym == XK_Alt_R;
  // Mod1 is Alt and Mod5 AltGr (ISO Level 3) in every usual X keyboard map.
  return SystemModifiers{(state & ShiftMask) != 0, (state & ControlMask) != 0, (state & Mod1Mask) != 0,
                         (state & Mod5Mask) != 0, event.type == KeyRelease && altKey};
}

bool x11WindowDestroyed(const SDL_SysWMmsg& message, SDL_Window* window) {
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != DestroyNotify) return false;
  const std::optional<SDL_SysWMinfo> info = x11Info(window);
  return info && info->info.x11.window == message.msg.x11.event.xdestroywindow.window;
}

std::optional<WindowSize> x11WindowSize(SDL_Window* window) {
  const std::optional<SDL_SysWMinfo> info = x11Info(window);
  XWindowAttributes attributes{};
  if (!info || !XGetWindowAttributes(info->info.x11.display, info->info.x11.window, &attributes)) return std::nullopt;
  return WindowSize{attributes.width, attributes.height};
}

bool x11WithoutWindowManager(SDL_Window* window) {
  const std::optional<SDL_SysWMinfo> info = x11Info(window);
  if (!info) return false;
  Display* display = info->info.x11.display;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  // A missing property still returns Success, but with type None and count 0, so type and count
  // decide.
  const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data) == Success &&
                     type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return !named;
}

void x11PlaceWindow(SDL_Window* window, const SDL_Rect& place) {
  const std::optional<SDL_SysWMinfo> info = x11Info(window);
  if (!info) return;
  // Xlib takes unsigned sizes and the server rejects 0, so `place` needs a width and height above
  // 0.
  XMoveResizeWindow(info->info.x11.display, info->info.x11.window, place.x, place.y, unsigned(place.w),
                    unsigned(place.h));
  // Xlib queues requests; the flush sends this one now, without waiting for the server to carry it
  // out.
  XFlush(info->info.x11.display);
}

void watchX11Errors(void (*windowError)(bool destroyed)) {
  // Stored before the handler is installed, because handleError calls it without a null check.
  onWindowError = windowError;
  XSetErrorHandler(handleError);
}

void watchX11Connection(void (*connectionLost)()) {
  onConnectionLost = connectionLost;
  XSetIOErrorHandler(handleConnectionLoss);
}
