#include "host/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "device/program.h"
#include "editor/editor.h"
#include "host/key_map.h"
#include "host/png_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "Pentra 2";
constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 720;
constexpr int kAudioRate = 48000;
constexpr int kAudioBufferSamples = 512;
constexpr double kVolume = 0.2;
constexpr double kRampSeconds = 0.0015;
constexpr double kBellHz = 900.0;
constexpr double kBellSeconds = 0.12;
constexpr double kHighestTone = 20000.0;
constexpr auto kTitleMessageTime = std::chrono::seconds(2);

// Correction of a square wave's edge, so the tone has no aliasing grit.
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// A band-limited square wave whose level ramps up at a note's start and down
// at its end; the phase runs on across buffers and pitch changes.
struct SquareVoice {
  double phase = 0.0;
  double step = 0.0;  // cycles per sample, kept while the level falls
  double level = 0.0;

  // wantedStep 0 is silence.
  double next(double wantedStep, double rampStep) {
    if (wantedStep > 0.0) {
      if (level == 0.0) phase = 0.0;
      step = wantedStep;
      level = std::min(1.0, level + rampStep);
    } else {
      level = std::max(0.0, level - rampStep);
    }
    if (level == 0.0) return 0.0;
    double value = phase < 0.5 ? 1.0 : -1.0;
    value += polyBlep(phase, step);
    value -= polyBlep(std::fmod(phase + 0.5, 1.0), step);
    phase += step;
    if (phase >= 1.0) phase -= 1.0;
    return value * level;
  }
};

struct AudioState {
  SDL_AudioDeviceID device = 0;
  Speaker* speaker = nullptr;
  double rate = kAudioRate;
  double samplesPerTick = 0.0;
  double untilTick = 0.0;  // samples left before the next timer tick
  double rampStep = 0.0;
  SquareVoice tone;
  SquareVoice bell;
  int bellSamplesLeft = 0;
  std::atomic<int> bellsRequested{0};
};

struct VideoState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;  // one texel per screen pixel
  SDL_Texture* enlarged = nullptr;  // the picture times a whole factor, nearest
  int width = 0;
  int height = 0;
  int factor = 0;
  bool fullscreen = false;
  bool redraw = false;
  bool failed = false;
  std::uint64_t presented = ~std::uint64_t{0};
  bool titleMessage = false;
  Clock::time_point titleBackAt{};
};

}  // namespace

struct SdlState {
  VideoState video;
  AudioState audio;
  KeyMapState keyMap;
  Uint32 wakeEvent = SDL_USEREVENT;
  int status = 0;
  Clock::time_point silentStart{};
  std::int64_t silentTicks = 0;
};

namespace {

// The audio callback is the system timer: it ticks the player every
// samplesPerTick samples (fraction kept) and sounds the current divisor.
void fillAudio(void* user, Uint8* stream, int length) {
  AudioState& audio = *static_cast<AudioState*>(user);
  auto* out = reinterpret_cast<Sint16*>(stream);
  const int count = length / static_cast<int>(sizeof(Sint16));
  if (audio.bellsRequested.exchange(0) > 0) {
    audio.bellSamplesLeft = static_cast<int>(audio.rate * kBellSeconds);
  }
  const double highest = std::min(kHighestTone, audio.rate * 0.45);
  for (int i = 0; i < count; ++i) {
    if (audio.untilTick <= 0.0) {
      audio.speaker->tick();
      audio.untilTick += audio.samplesPerTick;
    }
    audio.untilTick -= 1.0;
    const std::uint16_t divisor = audio.speaker->currentDivisor();
    const double hz = divisor == 0 ? 0.0 : Speaker::kTimerHz / divisor;
    const double toneStep = hz > highest ? 0.0 : hz / audio.rate;
    const double bellStep = audio.bellSamplesLeft > 0 ? kBellHz / audio.rate : 0.0;
    if (audio.bellSamplesLeft > 0) --audio.bellSamplesLeft;
    const double value =
        audio.tone.next(toneStep, audio.rampStep) + audio.bell.next(bellStep, audio.rampStep);
    out[i] = static_cast<Sint16>(std::lround(value * kVolume * 32767.0));
  }
}

// Without a sound device the program runs silently; the event loop then
// keeps the timer instead.
void openAudio(AudioState& audio, Speaker& speaker) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec wanted{};
  wanted.freq = kAudioRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kAudioBufferSamples;
  wanted.callback = fillAudio;
  wanted.userdata = &audio;
  SDL_AudioSpec got{};
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  audio.speaker = &speaker;
  audio.rate = got.freq;
  audio.samplesPerTick = audio.rate * Speaker::kTickSeconds;
  audio.untilTick = audio.samplesPerTick;
  audio.rampStep = 1.0 / (audio.rate * kRampSeconds);
  audio.device = device;
  SDL_PauseAudioDevice(device, 0);
}

void closeAudio(AudioState& audio) {
  if (audio.device == 0) return;
  SDL_CloseAudioDevice(audio.device);
  audio.device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void destroyTextures(VideoState& video) {
  if (video.enlarged) SDL_DestroyTexture(video.enlarged);
  if (video.picture) SDL_DestroyTexture(video.picture);
  video.enlarged = nullptr;
  video.picture = nullptr;
  video.width = video.height = video.factor = 0;
}

void closeWindow(VideoState& video) {
  if (!video.window) return;
  destroyTextures(video);
  SDL_DestroyRenderer(video.renderer);
  SDL_DestroyWindow(video.window);
  video.renderer = nullptr;
  video.window = nullptr;
  video.titleMessage = false;
}

bool openWindow(VideoState& video) {
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (video.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  video.window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  kWindowWidth, kWindowHeight, flags);
  if (!video.window) return false;
  // No vsync: presenting is paced by the host's own frame clock.
  video.renderer = SDL_CreateRenderer(video.window, -1, 0);
  if (!video.renderer) video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_SOFTWARE);
  if (!video.renderer) {
    SDL_DestroyWindow(video.window);
    video.window = nullptr;
    return false;
  }
  SDL_StartTextInput();
  video.redraw = true;
  return true;
}

std::uint8_t level8(std::uint8_t level6) {
  const int v = std::min<int>(level6, 63);
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

bool uploadPicture(VideoState& video, const FrameSnapshot& snap) {
  if (video.width != snap.width || video.height != snap.height) {
    destroyTextures(video);
    video.picture = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, snap.width, snap.height);
    if (!video.picture) return false;
    SDL_SetTextureScaleMode(video.picture, SDL_ScaleModeNearest);
    video.width = snap.width;
    video.height = snap.height;
  }
  std::array<Uint32, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Rgb6& c = snap.palette[i];
    colours[i] = 0xFF000000u | Uint32{level8(c.r)} << 16 | Uint32{level8(c.g)} << 8 | level8(c.b);
  }
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(video.picture, nullptr, &texels, &pitch) != 0) return false;
  for (int y = 0; y < snap.height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(texels) + std::ptrdiff_t{y} * pitch);
    const std::uint8_t* source = snap.pixels.data() + std::size_t(y) * snap.width;
    for (int x = 0; x < snap.width; ++x) row[x] = colours[source[x]];
  }
  SDL_UnlockTexture(video.picture);
  return true;
}

// The largest 4:3 rectangle in the output, centred.
SDL_Rect fourByThree(int outWidth, int outHeight) {
  SDL_Rect r{0, 0, outWidth, outHeight};
  if (outWidth * 3 > outHeight * 4) {
    r.w = (outHeight * 4 + 1) / 3;
  } else {
    r.h = (outWidth * 3 + 2) / 4;
  }
  r.x = (outWidth - r.w) / 2;
  r.y = (outHeight - r.h) / 2;
  return r;
}

// The picture is enlarged by a whole factor without smoothing, at least to the
// destination's size, then scaled smoothly the last bit: pixels stay sharp
// whatever the window's shape.
int enlargement(const VideoState& video, const SDL_Rect& dest) {
  const double needed = std::max(double(dest.w) / video.width, double(dest.h) / video.height);
  int factor = std::max(1, static_cast<int>(std::ceil(needed)));
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(video.renderer, &info) == 0 && info.max_texture_width > 0) {
    const int limit = std::min(info.max_texture_width / video.width, info.max_texture_height / video.height);
    factor = std::clamp(factor, 1, std::max(1, limit));
  }
  return factor;
}

void drawPicture(VideoState& video) {
  int outWidth = 0;
  int outHeight = 0;
  SDL_GetRendererOutputSize(video.renderer, &outWidth, &outHeight);
  const SDL_Rect dest = fourByThree(outWidth, outHeight);
  SDL_Texture* shown = video.picture;
  if (SDL_RenderTargetSupported(video.renderer)) {
    const int factor = enlargement(video, dest);
    if (factor != video.factor || !video.enlarged) {
      if (video.enlarged) SDL_DestroyTexture(video.enlarged);
      video.enlarged = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                         video.width * factor, video.height * factor);
      video.factor = factor;
      if (video.enlarged) SDL_SetTextureScaleMode(video.enlarged, SDL_ScaleModeLinear);
    }
    if (video.enlarged && SDL_SetRenderTarget(video.renderer, video.enlarged) == 0) {
      SDL_RenderCopy(video.renderer, video.picture, nullptr, nullptr);
      SDL_SetRenderTarget(video.renderer, nullptr);
      shown = video.enlarged;
    }
  }
  SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
  SDL_RenderClear(video.renderer);
  SDL_RenderCopy(video.renderer, shown, nullptr, &dest);
  SDL_RenderPresent(video.renderer);
}

// The window follows the screen mode: open in a graphics mode, closed in
// text mode (the terminal is the text screen).
void showFrame(VideoState& video, const FrameSnapshot& snap) {
  video.presented = snap.changes;
  if (snap.mode == ScreenMode::Text || snap.width == 0 || snap.height == 0) {
    closeWindow(video);
    return;
  }
  if (!video.window && !openWindow(video)) {
    std::fprintf(stderr, "pentra2: cannot open a window: %s\n", SDL_GetError());
    video.failed = true;
    return;
  }
  if (!uploadPicture(video, snap)) {
    std::fprintf(stderr, "pentra2: cannot show the screen: %s\n", SDL_GetError());
    video.failed = true;
    return;
  }
  drawPicture(video);
  video.redraw = false;
}

// ASCII only: under the C locale SDL's X11 backend drops a title it cannot
// convert, and the old one stays.
void setTitleMessage(VideoState& video, const std::string& message) {
  SDL_SetWindowTitle(video.window, (std::string(kTitle) + " - " + message).c_str());
  video.titleMessage = true;
  video.titleBackAt = Clock::now() + kTitleMessageTime;
}

std::string screenshotName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = std::string("pentra2-") + stamp + ".png";
  for (int n = 2; std::filesystem::exists(name); ++n) {
    name = std::string("pentra2-") + stamp + "-" + std::to_string(n) + ".png";
  }
  return name;
}

// F12: the screen as an indexed PNG in the current folder. A failure is said
// in the title and on standard error; the program is not disturbed.
void saveScreenshot(VideoState& video, const FrameBuffer& frame) {
  const FrameSnapshot snap = snapshotOf(frame);
  if (snap.mode == ScreenMode::Text) return;
  std::string name = "the screen";
  try {
    name = screenshotName();
    writeIndexedPng(name, snap);
    setTitleMessage(video, "saved " + name);
  } catch (const std::runtime_error& failure) {
    std::fprintf(stderr, "pentra2: screenshot not saved: %s\n", failure.what());
    setTitleMessage(video, "could not save " + name);
  }
}

void toggleFullscreen(VideoState& video) {
  video.fullscreen = !video.fullscreen;
  if (video.window) {
    SDL_SetWindowFullscreen(video.window, video.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  video.redraw = true;
}

// A standard descriptor closed at start would be taken by the next file SDL
// opens (the display connection): the console would then read and write that.
void keepStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
  }
}

HostKey hostKeyOf(const SDL_Keysym& keysym) { return HostKey{keysym.sym, keysym.scancode, keysym.mod}; }

bool isEnter(SDL_Scancode scancode) {
  return scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
}

}  // namespace

SdlHost::SdlHost() : sdl_(std::make_unique<SdlState>()) {}

SdlHost::~SdlHost() = default;

SdlHost::Clock::time_point SdlHost::nextFrame() const {
  constexpr auto period = std::chrono::nanoseconds(1'000'000'000 / kFramesPerSecond);
  const auto framesSoFar = (Clock::now() - epoch_) / period;
  return epoch_ + (framesSoFar + 1) * period;
}

int SdlHost::run() {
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

  std::thread program([this, &s] {
    s.status = runProgram(*this, runEditor);
    {
      std::lock_guard guard(waitLock_);
      programEnded_ = true;
    }
    waitWake_.notify_all();
    SDL_Event event{};
    event.type = s.wakeEvent;
    SDL_PushEvent(&event);
  });
  runEventLoop();
  program.join();

  closeWindow(s.video);
  closeAudio(s.audio);
  SDL_Quit();
  return s.video.failed ? 1 : s.status;
}

void SdlHost::requestClose() {
  {
    std::lock_guard guard(waitLock_);
    closeRequested_ = true;
  }
  waitWake_.notify_all();
  keys.wake();
}

void SdlHost::runEventLoop() {
  SdlState& s = *sdl_;
  VideoState& video = s.video;

  auto onKeyDown = [&](const SDL_KeyboardEvent& key) {
    if (key.keysym.scancode == SDL_SCANCODE_F12) {
      if (!key.repeat) saveScreenshot(video, frame);
      return;
    }
    if (isEnter(key.keysym.scancode) && (key.keysym.mod & KMOD_ALT)) {
      if (!key.repeat) toggleFullscreen(video);
      return;
    }
    if (std::optional<KeyEvent> event = mapKeyDown(s.keyMap, hostKeyOf(key.keysym))) keys.push(*event);
  };

  auto onEvent = [&](const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT: requestClose(); break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: requestClose(); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: s.keyMap = KeyMapState{}; break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED: video.redraw = true; break;
          default: break;
        }
        break;
      case SDL_KEYDOWN: onKeyDown(event.key); break;
      case SDL_KEYUP:
        if (std::optional<KeyEvent> key = mapKeyUp(s.keyMap, hostKeyOf(event.key.keysym))) keys.push(*key);
        break;
      case SDL_TEXTINPUT:
        for (const KeyEvent& key : mapTextInput(s.keyMap, event.text.text)) keys.push(key);
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: video.redraw = true; break;
      default: break;
    }
  };

  // Until the frame's deadline: SDL's own wait while a window is open (a key
  // or the program's end wakes it); without a window SDL could only poll, so
  // sleep and look at the events once per frame.
  auto handleEventsUntil = [&](Clock::time_point deadline) {
    for (;;) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) onEvent(event);
      if (programEnded_) return;
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) return;
      if (video.window) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        if (SDL_WaitEventTimeout(&event, static_cast<int>(ms))) onEvent(event);
      } else {
        std::unique_lock guard(waitLock_);
        waitWake_.wait_until(guard, deadline, [&] { return programEnded_.load(); });
      }
    }
  };

  auto onFrame = [&] {
    const Clock::time_point now = Clock::now();
    if (s.audio.device == 0) {
      const double elapsed = std::chrono::duration<double>(now - s.silentStart).count();
      const auto due = static_cast<std::int64_t>(elapsed / Speaker::kTickSeconds);
      for (; s.silentTicks < due; ++s.silentTicks) speaker.tick();
    }
    if (video.titleMessage && now >= video.titleBackAt) {
      SDL_SetWindowTitle(video.window, kTitle);
      video.titleMessage = false;
    }
    if (video.failed) return;
    if (frame.changes.load(std::memory_order_acquire) != video.presented || video.redraw) {
      showFrame(video, snapshotOf(frame));
      if (video.failed) requestClose();
    }
  };

  while (!programEnded_) {
    handleEventsUntil(nextFrame());
    if (programEnded_) break;
    onFrame();
  }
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

void SdlHost::bell() {
  if (sdl_->audio.device != 0) sdl_->audio.bellsRequested.fetch_add(1);
}
