// x_probe: measures a window program from the X server's side, as a user
// sees it: how long after exec its window first shows a picture, and how long
// after a key press the window's pixels change. Used by window_probe.sh.
//
//   x_probe start RESULT DIR PROGRAM [ARG...]
//       Becomes PROGRAM (run in DIR), so the caller's $! is the program. A
//       detached helper finds the program's window (by _NET_WM_PID), waits
//       for its first non-black pixel and writes to RESULT:
//       "window 0xID window_ms T1 frame_ms T2": exec -> window shown, exec
//       -> first picture.
//   x_probe latency WINDOW SAMPLES KEY_A KEY_B
//       Focuses WINDOW and presses KEY_A, KEY_B, KEY_A, ... (key names as
//       X knows them: 6, 4, Return), each time polling a small part of the
//       window that the first press changed until it changes again. Prints
//       "median_ms M min_ms A max_ms B samples N missed K".
//   x_probe key WINDOW KEY
//       Focuses WINDOW and presses and releases KEY.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void sleepMs(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }

[[noreturn]] void die(const char* message) {
  std::fprintf(stderr, "x_probe: %s\n", message);
  std::exit(1);
}

// Requests on a window that is not (yet) mapped fail with BadMatch; such a
// failure only means "not yet", so it is noted instead of ending the probe.
bool requestFailed = false;
int noteError(Display*, XErrorEvent*) {
  requestFailed = true;
  return 0;
}

Display* openDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) die("cannot open the display");
  XSetErrorHandler(noteError);
  return display;
}

// A mapped window's size and pixel format.
struct Shown {
  int width = 0;
  int height = 0;
  Visual* visual = nullptr;
  int depth = 0;
};

std::optional<Shown> shownWindow(Display* display, Window window) {
  XWindowAttributes attributes{};
  requestFailed = false;
  if (!XGetWindowAttributes(display, window, &attributes) || requestFailed) return std::nullopt;
  if (attributes.map_state != IsViewable) return std::nullopt;
  return Shown{attributes.width, attributes.height, attributes.visual, attributes.depth};
}

// A rectangle of a window read through shared memory (XGetImage when the
// server has no MIT-SHM), so that polling costs little beside the program.
class WindowPixels {
 public:
  WindowPixels(Display* display, Window window, const Shown& shown, int maxWidth, int maxHeight)
      : display_(display), window_(window), visual_(shown.visual), depth_(shown.depth) {
    if (XShmQueryExtension(display)) {
      image_ = XShmCreateImage(display, visual_, depth_, ZPixmap, nullptr, &shm_, maxWidth, maxHeight);
      shm_.shmid = shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * maxHeight, IPC_CREAT | 0600);
      if (shm_.shmid < 0) die("shmget failed");
      shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
      shm_.readOnly = False;
      XShmAttach(display, &shm_);
      XSync(display, False);
      shmctl(shm_.shmid, IPC_RMID, nullptr);
    }
  }
  ~WindowPixels() {
    if (image_) {
      XShmDetach(display_, &shm_);
      image_->data = nullptr;
      XDestroyImage(image_);
      shmdt(shm_.shmaddr);
    }
  }
  WindowPixels(const WindowPixels&) = delete;
  WindowPixels& operator=(const WindowPixels&) = delete;

  // The pixels of the rectangle, 32 bits each, row by row; empty when the
  // window cannot be read (not mapped yet).
  std::vector<std::uint32_t> read(int x, int y, int width, int height) {
    requestFailed = false;
    std::vector<std::uint32_t> pixels;
    XImage* image = nullptr;
    if (image_) {
      // XShmGetImage reads image_'s whole size: use a sub-image header of
      // the wanted size over the same memory.
      XImage* part = XShmCreateImage(display_, visual_, depth_, ZPixmap, image_->data, &shm_, width, height);
      if (XShmGetImage(display_, window_, part, x, y, AllPlanes) && !requestFailed) image = part;
      else {
        part->data = nullptr;
        XDestroyImage(part);
      }
    } else {
      image = XGetImage(display_, window_, x, y, width, height, AllPlanes, ZPixmap);
      XSync(display_, False);
      if (requestFailed && image) {
        XDestroyImage(image);
        image = nullptr;
      }
    }
    if (!image) return pixels;
    pixels.resize(std::size_t(width) * height);
    for (int row = 0; row < height; ++row) {
      const char* line = image->data + std::size_t(row) * image->bytes_per_line;
      if (image->bits_per_pixel == 32) {
        std::memcpy(pixels.data() + std::size_t(row) * width, line, std::size_t(width) * 4);
      } else {
        for (int col = 0; col < width; ++col) pixels[std::size_t(row) * width + col] = XGetPixel(image, col, row);
      }
    }
    if (image_) image->data = nullptr;
    XDestroyImage(image);
    return pixels;
  }

 private:
  Display* display_;
  Window window_;
  Visual* visual_;
  int depth_;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
};

// The shown top-level window whose _NET_WM_PID is pid, or 0 (SDL makes
// hidden windows of its own too).
Window windowOfProcess(Display* display, pid_t pid) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success &&
        data) {
      if (format == 32 && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid &&
          shownWindow(display, children[i])) {
        found = children[i];
      }
      XFree(data);
    }
  }
  if (children) XFree(children);
  return found;
}

bool anyLit(const std::vector<std::uint32_t>& pixels) {
  return std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) != 0; });
}

// The detached helper of "start": the program's window and its first
// picture. SDL may replace the first window it shows (to give it an OpenGL
// renderer): a window that goes away is looked for again.
void watchStart(pid_t program, Clock::time_point start, const char* resultPath) {
  Display* display = openDisplay();
  const int screenWidth = DisplayWidth(display, DefaultScreen(display));
  const int screenHeight = DisplayHeight(display, DefaultScreen(display));
  Window window = 0;
  std::optional<WindowPixels> pixels;
  double windowMs = -1, frameMs = -1;
  while (msSince(start) < 20000 && kill(program, 0) == 0) {
    std::optional<Shown> shown = window ? shownWindow(display, window) : std::nullopt;
    if (!shown) {
      pixels.reset();
      window = windowOfProcess(display, program);
      shown = window ? shownWindow(display, window) : std::nullopt;
      if (!shown) {
        sleepMs(0.1);
        continue;
      }
      if (windowMs < 0) windowMs = msSince(start);
      pixels.emplace(display, window, *shown, screenWidth, screenHeight);
    }
    if (anyLit(pixels->read(0, 0, std::min(shown->width, screenWidth), std::min(shown->height, screenHeight)))) {
      frameMs = msSince(start);
      break;
    }
    sleepMs(0.1);
  }
  if (FILE* out = std::fopen(resultPath, "w")) {
    std::fprintf(out, "window 0x%lx window_ms %.1f frame_ms %.1f\n", window, windowMs, frameMs);
    std::fclose(out);
  }
  pixels.reset();
  XCloseDisplay(display);
}

int start(int argc, char** argv) {
  if (argc < 5) die("usage: x_probe start RESULT DIR PROGRAM [ARG...]");
  const char* resultPath = argv[2];
  if (chdir(argv[3]) != 0) die("cannot enter the folder");
  const pid_t program = getpid();
  const Clock::time_point startTime = Clock::now();
  // Fork twice so that the watcher is nobody's child: this process becomes
  // the program and need not reap it.
  const pid_t middle = fork();
  if (middle < 0) die("fork failed");
  if (middle == 0) {
    if (fork() == 0) {
      watchStart(program, startTime, resultPath);
      _exit(0);
    }
    _exit(0);
  }
  waitpid(middle, nullptr, 0);
  execvp(argv[4], argv + 4);
  die("cannot start the program");
}

Window windowArgument(const char* text) {
  char* end = nullptr;
  const Window window = std::strtoul(text, &end, 0);
  if (*text == '\0' || *end != '\0' || window == 0) die("not a window id");
  return window;
}

KeyCode keyCodeOf(Display* display, const char* name) {
  const KeySym sym = XStringToKeysym(name);
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
  if (code == 0) die("unknown key");
  return code;
}

void focus(Display* display, Window window) {
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
}

void press(Display* display, KeyCode code, bool down) {
  XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
  XFlush(display);
}

int key(int argc, char** argv) {
  if (argc != 4) die("usage: x_probe key WINDOW KEY");
  Display* display = openDisplay();
  const Window window = windowArgument(argv[2]);
  const KeyCode code = keyCodeOf(display, argv[3]);
  focus(display, window);
  press(display, code, true);
  press(display, code, false);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Polls rect until it differs from before; the milliseconds from start, or
// nothing after timeoutMs.
std::optional<double> waitForChange(WindowPixels& pixels, const Rect& rect, const std::vector<std::uint32_t>& before,
                                    Clock::time_point start, double timeoutMs) {
  while (msSince(start) < timeoutMs) {
    const std::vector<std::uint32_t> now = pixels.read(rect.x, rect.y, rect.width, rect.height);
    if (!now.empty() && now != before) return msSince(start);
  }
  return std::nullopt;
}

// Presses keys[0], keys[1], keys[0], ... and prints the times until the
// window shows each.
void measureLatency(Display* display, Window window, const Shown& size, int samples, const KeyCode (&keys)[2]) {
  WindowPixels pixels(display, window, size, size.width, size.height);
  focus(display, window);
  sleepMs(100);

  // A press of KEY_A, watched over the whole window, finds the part to
  // poll: a square around the first pixel it changed. Two rounds of both
  // keys before it let the program draw what only the first key draws.
  for (int round = 0; round < 4; ++round) {
    press(display, keys[round % 2], true);
    press(display, keys[round % 2], false);
    sleepMs(200);
  }
  const Rect whole{0, 0, size.width, size.height};
  const std::vector<std::uint32_t> before = pixels.read(0, 0, whole.width, whole.height);
  press(display, keys[0], true);
  press(display, keys[0], false);
  if (!waitForChange(pixels, whole, before, Clock::now(), 2000)) die("the first key press changed nothing");
  sleepMs(200);
  const std::vector<std::uint32_t> after = pixels.read(0, 0, whole.width, whole.height);
  std::size_t first = 0;
  while (first < after.size() && after[first] == before[first]) ++first;
  if (first == after.size()) die("the first key press changed nothing that stayed");
  const int side = 32;
  Rect poll{int(first % whole.width) - side / 2, int(first / whole.width) - side / 2, side, side};
  poll.x = std::clamp(poll.x, 0, std::max(0, whole.width - side));
  poll.y = std::clamp(poll.y, 0, std::max(0, whole.height - side));
  poll.width = std::min(side, whole.width);
  poll.height = std::min(side, whole.height);
  press(display, keys[1], true);
  press(display, keys[1], false);
  sleepMs(200);

  // Presses at random phases against the program's frame clock.
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> pause(20.0, 40.0);
  std::vector<double> times;
  int missed = 0;
  for (int i = 0; i < samples; ++i) {
    const KeyCode code = keys[i % 2];
    const std::vector<std::uint32_t> shown = pixels.read(poll.x, poll.y, poll.width, poll.height);
    const Clock::time_point sent = Clock::now();
    press(display, code, true);
    const std::optional<double> ms = waitForChange(pixels, poll, shown, sent, 1000);
    press(display, code, false);
    if (ms) times.push_back(*ms);
    else ++missed;
    sleepMs(pause(random));
  }
  if (times.empty()) die("no key press changed the window");
  std::sort(times.begin(), times.end());
  const double median = times.size() % 2 ? times[times.size() / 2]
                                         : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
  std::printf("median_ms %.2f min_ms %.2f max_ms %.2f samples %zu missed %d\n", median, times.front(),
              times.back(), times.size(), missed);
}

int latency(int argc, char** argv) {
  if (argc != 6) die("usage: x_probe latency WINDOW SAMPLES KEY_A KEY_B");
  Display* display = openDisplay();
  const Window window = windowArgument(argv[2]);
  const int samples = std::atoi(argv[3]);
  const KeyCode keys[2] = {keyCodeOf(display, argv[4]), keyCodeOf(display, argv[5])};
  const std::optional<Shown> size = shownWindow(display, window);
  if (!size) die("the window is not shown");
  measureLatency(display, window, *size, samples, keys);
  XCloseDisplay(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "start") return start(argc, argv);
  if (command == "latency") return latency(argc, argv);
  if (command == "key") return key(argc, argv);
  std::fprintf(stderr, "usage: x_probe start|latency|key ...\n");
  return 2;
}
