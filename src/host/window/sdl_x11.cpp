#include "host/window/sdl_x11.h"

#include <SDL_syswm.h>
#include <X11/keysym.h>

#include <cstdio>

namespace {

void (*onWindowError)(bool destroyed) = nullptr;
void (*onConnectionLost)() = nullptr;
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

}  // namespace

std::optional<SystemModifiers> x11KeyModifiers(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return std::nullopt;
  const XEvent& event = message.msg.x11.event;
  if (event.type != KeyPress && event.type != KeyRelease) return std::nullopt;
  const unsigned state = event.xkey.state;
  XKeyEvent key = event.xkey;
  const KeySym keysym = XLookupKeysym(&key, 0);
  const bool altKey = keysym == XK_Alt_L || keysym == XK_Alt_R;
  // Mod1 is Alt and Mod5 AltGr (ISO Level 3) in every usual X keyboard map.
  return SystemModifiers{(state & ShiftMask) != 0, (state & ControlMask) != 0, (state & Mod1Mask) != 0,
                         (state & Mod5Mask) != 0, event.type == KeyRelease && altKey};
}

bool x11WindowDestroyed(const SDL_SysWMmsg& message, SDL_Window* window) {
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != DestroyNotify || !window) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
         info.info.x11.window == message.msg.x11.event.xdestroywindow.window;
}

void watchX11Errors(void (*windowError)(bool destroyed)) {
  onWindowError = windowError;
  XSetErrorHandler(handleError);
}

void watchX11Connection(void (*connectionLost)()) {
  onConnectionLost = connectionLost;
  XSetIOErrorHandler(handleConnectionLoss);
}
