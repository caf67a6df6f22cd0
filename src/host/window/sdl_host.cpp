#include "host/window/sdl_host.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "device/timer.h"
#include "host/signals/close_on_signals.h"
#include "host/window/sdl_state.h"
#include "host/window/sdl_x11.h"

namespace {

constexpr auto kFramePeriod = std::chrono::nanoseconds(1'000'000'000 / timer::kFramesPerSecond);

SdlHost* watchedHost = nullptr;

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

std::int64_t SdlHost::frameOf(Clock::time_point t) const { return (t - epoch_) / kFramePeriod; }

SdlHost::Clock::time_point SdlHost::nextFrame() const {
  return epoch_ + (frameOf(Clock::now()) + 1) * kFramePeriod;
}

int SdlHost::run(const std::function<int()>& program) {
  keepStandardDescriptors();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const CloseOnSignals signals([this](int) { requestClose(); });
  // The connections SDL closes as it ends may still bring the error of a
  // wake that the program thread sent to the window just as it closed.
  watchedHost = this;
  watchX11Errors([](bool destroyed) { watchedHost->onWindowError(destroyed); });
  if (!startWindowSystem()) return 1;
  SdlState& s = *sdl_;
  const Uint32 wake = SDL_RegisterEvents(1);
  if (wake != Uint32(-1)) s.wakeEvent = wake;
  if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    s.x11Keys = true;
    watchX11Connection([] { watchedHost->endWithoutDisplay(); });
  }
  SDL_StartTextInput();
  openAudio(s.audio, speaker);
  s.silentStart = Clock::now();
  frame.wakeHost = [this] { wakeEventLoop(); };

  std::thread programThread([this, &s, &program] {
    s.status = program();
    programEnded();
  });
  runEventLoop();
  programThread.join();
  // SDL's clean-up would meet more errors from the window another client
  // destroyed, after it has given Xlib's own handlers back.
  if (s.video.gone) endProcess();

  closeWindow(s.video);
  closeAudio(s.audio);
  SDL_Quit();
  return exitStatus();
}

int SdlHost::exitStatus() const { return sdl_->video.failed ? 1 : sdl_->status; }

void SdlHost::endProcess() const {
  std::fflush(nullptr);
  std::_Exit(exitStatus());
}

void SdlHost::programEnded() {
  programEnded_ = true;
  wakeEventLoop();
}

// Wakes the event loop, whether it waits in SDL or, without a window, on
// the clock.
void SdlHost::wakeEventLoop() {
  {
    std::lock_guard guard(waitLock_);
    wakePending_ = true;
  }
  waitWake_.notify_all();
  SDL_Event event{};
  event.type = sdl_->wakeEvent;
  SDL_PushEvent(&event);
}

// The window is unusable: another client destroyed it, or an X error (said
// already) spoilt it. The program ends as on a close, with status 1 for an
// error other than the window's end.
void SdlHost::onWindowError(bool destroyed) {
  sdl_->video.gone = true;
  if (!destroyed) sdl_->video.failed = true;
  requestClose();
}

// The display connection is gone and with it SDL: the program ends as on a
// close, then the process, without touching SDL again.
void SdlHost::endWithoutDisplay() {
  requestClose();
  std::unique_lock guard(waitLock_);
  waitWake_.wait(guard, [&] { return programEnded_.load(); });
  endProcess();
}

// The loop is woken when the screen changed since the last wait, or when
// music started without sound while the loop was not ticking the speaker.
void SdlHost::programWaits() {
  programWaiting_ = true;
  {
    std::lock_guard guard(waitLock_);
    ++waits_;
  }
  waitWake_.notify_all();
  const std::uint64_t changes = frame.changes.load();
  const bool changed = wokenFor_.exchange(changes) != changes;
  if (changed || (sdl_->audio.device == 0 && !silentTicking_ && speaker.playing())) wakeEventLoop();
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
  if (replaying_ && playReplay()) return;
  programWaits();
  keys.waitUntil(nextFrame());
  programWaiting_ = false;
}

void SdlHost::waitFrame() {
  if (replaying_) {
    replay_.feed->clock.passFrame(speaker);
    return;
  }
  programWaits();
  {
    std::unique_lock guard(waitLock_);
    waitWake_.wait_until(guard, nextFrame(), [&] { return closeRequested(); });
  }
  programWaiting_ = false;
}

// Standard output gets the console's text, its terminal sequences only when
// it is a terminal; a replay writes nothing.
void SdlHost::writeConsole(std::string_view bytes) {
  if (replaying_) return;
  if (isatty(STDOUT_FILENO) == 1) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  } else {
    std::string plain;
    plain_.filter(bytes, plain);
    std::fwrite(plain.data(), 1, plain.size(), stdout);
  }
  std::fflush(stdout);
}

// The window is the console: a report and the key prompt after it show in
// the window wherever the program was started from; standard output gets the
// text too.
bool SdlHost::stdoutIsTerminal() const { return true; }

// A key in the window answers the prompt while a window is there; in text
// mode only a terminal can.
bool SdlHost::consoleIsInteractive() const {
  return frame.mode != ScreenMode::Text || (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1);
}

void SdlHost::discardTerminalKeys() {
  if (isatty(STDIN_FILENO) == 1) tcflush(STDIN_FILENO, TCIFLUSH);
}

// One byte from standard input, unechoed and without waiting for a line end
// when it is a terminal. A closed window or closed input ends the wait too.
void SdlHost::waitTerminalKey() {
  while (replaying_) {
    if (!playReplay()) break;
    if (!keys.empty()) {
      keys.clear();
      return;
    }
  }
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

void SdlHost::bell() {
  if (!replaying_) ringBell(sdl_->audio);
}
