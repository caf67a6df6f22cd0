// minimal_x11 MODE: the picture of minimal_picture.h shown with plain Xlib
// and MIT-SHM, no SDL, as the floor beneath the SDL programs in
// window_probe.sh. The changed rows are scaled into a shared image, sent with
// one XShmPutImage and waited for with XSync (as SDL's window surface does).
// Any key but q changes a block of the picture, which is presented at once;
// q or closing the window ends it.
//
//   key    a key -> the changed picture presented
//   anim   the 150 rows of minimal_picture.h change and are presented 70
//          times a second
//   once   one picture presented, then only waits
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "minimal_picture.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Shown {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  Atom closeAtom = 0;

  bool open() {
    display = XOpenDisplay(nullptr);
    if (!display || !XShmQueryExtension(display)) return false;
    const int screen = DefaultScreen(display);
    window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWindowWidth, kWindowHeight, 0, 0,
                                 BlackPixel(display, screen));
    XStoreName(display, window, "minimal_x11");
    // x_probe finds the window by its process.
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    closeAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &closeAtom, 1);
    XSelectInput(display, window, KeyPressMask | ExposureMask);
    gc = XCreateGC(display, window, 0, nullptr);
    image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap, nullptr,
                            &shm, kWindowWidth, kWindowHeight);
    if (!image || image->bits_per_pixel != 32) return false;
    shm.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * kWindowHeight, IPC_CREAT | 0600);
    if (shm.shmid < 0) return false;
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    XShmAttach(display, &shm);
    XSync(display, False);
    shmctl(shm.shmid, IPC_RMID, nullptr);
    XMapWindow(display, window);
    return true;
  }

  void present(const Picture& picture) {
    const WindowRows rows =
        scaleChangedRows(picture, reinterpret_cast<std::uint8_t*>(image->data), image->bytes_per_line);
    XShmPutImage(display, window, gc, image, 0, rows.top, 0, rows.top, kWindowWidth, rows.end - rows.top, False);
    XSync(display, False);
  }
};

// Handles the waiting events; false when the program is to end.
bool handleEvents(Shown& shown, Picture& picture, bool keysChange) {
  while (XPending(shown.display)) {
    XEvent event;
    XNextEvent(shown.display, &event);
    if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == shown.closeAtom) return false;
    if (event.type == KeyPress) {
      if (XLookupKeysym(&event.xkey, 0) == XK_q) return false;
      if (keysChange) {
        picture.flipBlock();
        shown.present(picture);
      }
    }
    if (event.type == Expose && event.xexpose.count == 0) {
      picture.changedTop = 0;
      picture.changedRows = kHeight;
      shown.present(picture);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 2 ? argv[1] : "";
  if (mode != "key" && mode != "anim" && mode != "once") {
    std::fprintf(stderr, "usage: minimal_x11 key|anim|once\n");
    return 2;
  }
  Shown shown;
  if (!shown.open()) {
    std::fprintf(stderr, "minimal_x11: no display with MIT-SHM and 32-bit pixels\n");
    return 1;
  }
  Picture picture;
  const bool animated = mode == "anim";
  const auto period = std::chrono::nanoseconds(1'000'000'000 / kFramesPerSecond);
  Clock::time_point nextFrame = Clock::now() + period;
  int frame = 0;
  while (handleEvents(shown, picture, mode == "key")) {
    int timeout = -1;
    if (animated) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextFrame - Clock::now()).count();
      timeout = wait > 0 ? int(wait) : 0;
    }
    pollfd connection{ConnectionNumber(shown.display), POLLIN, 0};
    poll(&connection, 1, timeout);
    if (animated && Clock::now() >= nextFrame) {
      picture.animate(++frame, false);
      shown.present(picture);
      nextFrame += period;
    }
  }
  XCloseDisplay(shown.display);
  return 0;
}
