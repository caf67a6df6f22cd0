/* x_client: what the window tests do to a window from another X client.
     x_client first-key KEYSYM  prints "ready" once it watches, then types
                                KEYSYM into the first window mapped on the
                                display (a test's own Xvfb) the moment it is
                                mapped, and prints that window's id; even if
                                the window is gone by then
     x_client kill WINDOW       ends the window's client's connection to
                                the display, as xkill does
     x_client close WINDOW      asks the window to close as a window
                                manager's close button does
                                (WM_DELETE_WINDOW), rather than destroying it
     x_client icon WINDOW       prints the window's first icon
                                (_NET_WM_ICON): its width and height, then
                                each pixel as ARGB in hex, row by row */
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

/* The window an argument names; 0, said on standard error, when it names none. */
static Window window_of(const char* arg) {
  char* end = NULL;
  const Window window = strtoul(arg, &end, 0);
  if (*arg == '\0' || *end != '\0' || window == 0) {
    fprintf(stderr, "x_client: not a window id: %s\n", arg);
    return 0;
  }
  return window;
}

static int kill_client(Display* display, Window window) {
  XKillClient(display, window);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

static int close_window(Display* display, Window window) {
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  if (!sent) {
    fprintf(stderr, "x_client: the request was not sent\n");
    return 1;
  }
  return 0;
}

static int print_icon(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = NULL;
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  if (XGetWindowProperty(display, window, icon, 0, 1 << 20, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success || format != 32 || count < 2) {
    fprintf(stderr, "x_client: the window has no _NET_WM_ICON\n");
    return 1;
  }
  /* Xlib hands 32-bit properties over as longs. */
  const unsigned long* values = (const unsigned long*)data;
  const unsigned long width = values[0], height = values[1];
  printf("%lu %lu\n", width, height);
  for (unsigned long i = 0; i < width * height && 2 + i < count; ++i) printf("%08lx\n", values[2 + i] & 0xFFFFFFFFul);
  XFree(data);
  XCloseDisplay(display);
  return 0;
}

int main(int argc, char** argv) {
  const char* command = argc == 3 ? argv[1] : "";
  if (strcmp(command, "first-key") != 0 && strcmp(command, "kill") != 0 && strcmp(command, "close") != 0 &&
      strcmp(command, "icon") != 0) {
    fprintf(stderr, "usage: x_client first-key KEYSYM | x_client kill|close|icon WINDOW\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "x_client: cannot open the display\n");
    return 1;
  }
  if (strcmp(command, "first-key") == 0) return first_key(display, argv[2]);
  const Window window = window_of(argv[2]);
  if (window == 0) return 2;
  if (strcmp(command, "icon") == 0) return print_icon(display, window);
  return strcmp(command, "kill") == 0 ? kill_client(display, window) : close_window(display, window);
}
