/* x_client: what the window tests do to a window from another X client.
     x_client first-key KEYSYM  prints "ready" once it watches, then types
                                KEYSYM into the first window mapped on the
                                display (a test's own Xvfb) the moment it is
                                mapped, and prints that window's id; even if
                                the window is gone by then
     x_client kill WINDOW       ends the window's client's connection to
                                the display, as xkill does */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The window may be gone by the time the key is sent. */
static int ignore_error(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

static void send_key(Display* display, Window window, KeyCode keycode, int type) {
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xkey.type = type;
  event.xkey.display = display;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(display);
  event.xkey.time = CurrentTime;
  event.xkey.x = event.xkey.y = 1;
  event.xkey.same_screen = True;
  event.xkey.keycode = keycode;
  XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
}

static int first_key(Display* display, const char* keysym) {
  const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(keysym));
  if (keycode == 0) {
    fprintf(stderr, "x_client: no key for %s\n", keysym);
    return 2;
  }
  XSetErrorHandler(ignore_error);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != MapNotify || event.xmap.override_redirect) continue;
    send_key(display, event.xmap.window, keycode, KeyPress);
    send_key(display, event.xmap.window, keycode, KeyRelease);
    XSync(display, False);
    printf("0x%lx\n", event.xmap.window);
    return 0;
  }
}

int main(int argc, char** argv) {
  const int kill = argc == 3 && strcmp(argv[1], "kill") == 0;
  if (!kill && !(argc == 3 && strcmp(argv[1], "first-key") == 0)) {
    fprintf(stderr, "usage: x_client first-key KEYSYM | x_client kill WINDOW\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "x_client: cannot open the display\n");
    return 1;
  }
  if (!kill) return first_key(display, argv[2]);
  char* end = NULL;
  const XID window = strtoul(argv[2], &end, 0);
  if (*argv[2] == '\0' || *end != '\0' || window == 0) {
    fprintf(stderr, "x_client: not a window id: %s\n", argv[2]);
    return 2;
  }
  XKillClient(display, window);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
