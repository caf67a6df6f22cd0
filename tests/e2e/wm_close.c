/* wm_close WINDOW: asks the window to close as a window manager's close
   button does (WM_DELETE_WINDOW), rather than destroying it. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: wm_close WINDOW\n");
    return 2;
  }
  char* end = NULL;
  const Window window = strtoul(argv[1], &end, 0);
  /* Base 0 accepts decimal, 0x and octal ids. The end pointer must reach the terminator, so "12ab"
     is refused, and 0 names no window. */
  if (*argv[1] == '\0' || *end != '\0' || window == 0) {
    fprintf(stderr, "wm_close: not a window id: %s\n", argv[1]);
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "wm_close: cannot open the display\n");
    return 1;
  }
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  /* Format 32 means the data travels as longs: the protocol atom, then a timestamp. */
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  /* XSendEvent only queues the request; XSync makes the server handle it before the connection
     closes. */
  XSync(display, False);
  XCloseDisplay(display);
  if (!sent) {
    fprintf(stderr, "wm_close: the request was not sent\n");
    return 1;
  }
  return 0;
}
