#include "host/sdl_host.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

#include "device/timer.h"
#include "host/sdl_state.h"

namespace {

// A standard descriptor closed at start would be taken by the next file SDL
// opens (the display connection): the console would then read and write that.
void keepStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
  }
}

}  // namespace

SdlHost::SdlHost() : sdl_(std::make_unique<SdlState>()) {}

SdlHost::~SdlHost() = default;

SdlHost::Clock::time_point SdlHost::nextFrame() const {
  constexpr auto period = std::chrono::nanoseconds(1'000'000'000 / timer::kFramesPerSecond);
  const auto framesSoFar = (Clock::now() - epoch_) / period;
  return epoch_ + (framesSoFar + 1) * period;
}

int SdlHost::run(const std::function<int()>& program) {
  keepStandardDescriptors();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "pentra2: cannot start the window system: %s\n", SDL_GetError());
    return 1;
  }
  SdlState& s = *sdl_;
  const Uint32 wake = SDL_RegisterEvents(1);
  if (wake != Uint32(-1)) s.wakeEvent = wake;
  openAudio(s.audio, speaker);
  s.silentStart = Clock::now();

  std::thread programThread([this, &s, &program] {
    s.status = program();
    programEnded();
  });
  runEventLoop();
  programThread.join();

  closeWindow(s.video);
  closeAudio(s.audio);
  SDL_Quit();
  return s.video.failed ? 1 : s.status;
}

// Wakes the event loop, whether it waits in SDL or on the frame clock.
void SdlHost::programEnded() {
  {
    std::lock_guard guard(waitLock_);
    programEnded_ = true;
  }
  waitWake_.notify_all();
  SDL_Event event{};
  event.type = sdl_->wakeEvent;
  SDL_PushEvent(&event);
}

void SdlHost::requestClose() {
  {
    std::lock_guard guard(waitLock_);
    closeRequested_ = true;
  }
  waitWake_.notify_all();
  keys.wake();
}

void SdlHost::waitForInput() {
  if (closeRequested()) return;
  keys.waitUntil(nextFrame());
}

void SdlHost::waitFrame() {
  std::unique_lock guard(waitLock_);
  waitWake_.wait_until(guard, nextFrame(), [&] { return closeRequested_.load(); });
}

void SdlHost::writeConsole(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

bool SdlHost::stdoutIsTerminal() const { return isatty(STDOUT_FILENO) == 1; }

bool SdlHost::consoleIsInteractive() const {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

void SdlHost::discardTerminalKeys() {
  if (isatty(STDIN_FILENO) == 1) tcflush(STDIN_FILENO, TCIFLUSH);
}

// One byte from standard input, unechoed and without waiting for a line end
// when it is a terminal. A closed window or closed input ends the wait too.
void SdlHost::waitTerminalKey() {
  termios saved{};
  const bool terminal = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  while (!closeRequested()) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, 50);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      char byte = 0;
      if (read(STDIN_FILENO, &byte, 1) >= 0 || errno != EINTR) break;
    }
  }
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void SdlHost::bell() { ringBell(sdl_->audio); }
