#include "host/window/sdl_video.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "device/descriptor.h"
#include "device/palette.h"
#include "host/window/quiet_stderr.h"
#include "host/window/sdl_x11.h"
#include "host/window/window_icon.h"
#include "png/indexed_png_writer.h"

namespace {

constexpr const char* kTitle = "Pentra 2";
constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 720;
constexpr auto kTitleMessageTime = std::chrono::seconds(2);

bool isSet(const char* variable) {
  const char* value = SDL_getenv(variable);
  return value && *value;
}

// SDL's video drivers that can show a window, in SDL's order of preference:
// all but those that draw where nobody sees it.
std::string windowDrivers() {
  constexpr std::array<std::string_view, 3> kInvisible = {"offscreen", "dummy", "evdev"};
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string_view name = SDL_GetVideoDriver(i);
    if (std::find(kInvisible.begin(), kInvisible.end(), name) != kInvisible.end()) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  return drivers;
}

std::string displayNamed(const char* variable) {
  return isSet(variable) ? std::string(variable) + "=" + SDL_getenv(variable) : "";
}

// What is missing, for the one line said when no window can be shown.
std::string missingDisplay() {
  if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  std::string named = displayNamed("DISPLAY");
  const std::string wayland = displayNamed("WAYLAND_DISPLAY");
  if (!named.empty() && !wayland.empty()) named += " or ";
  return "cannot connect to the display " + named + wayland;
}

void destroyTextures(SdlVideo& video) {
  if (video.enlarged) SDL_DestroyTexture(video.enlarged);
  if (video.picture) SDL_DestroyTexture(video.picture);
  video.enlarged = nullptr;
  video.picture = nullptr;
  video.width = video.height = video.factor = 0;
}

// Accelerated GL needs a GPU's device node; without one (a virtual X server,
// a container) GL would be Mesa's software rasterizer, and drawing on the
// CPU is far cheaper. Deciding here spares loading GL at all.
bool gpuPresent() {
  const char* software = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
  if (software && *software && std::string_view(software) != "0") return false;
  std::error_code ignored;
  return std::filesystem::exists("/dev/dri", ignored) || std::filesystem::exists("/dev/nvidiactl", ignored);
}

// The renderer's GL draws in software after all (a GPU node without a driver
// that uses it).
bool softwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).substr(0, 6) != "opengl") return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string_view rasterizer(reinterpret_cast<const char*>(name));
  for (std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
    if (rasterizer.find(software) != std::string_view::npos) return true;
  }
  return false;
}

// SDL_RENDER_DRIVER names the renderer the user wants: the GPU path then.
bool openRenderer(SdlVideo& video) {
  const bool named = SDL_getenv("SDL_RENDER_DRIVER") != nullptr;
  if (!named && !gpuPresent()) return false;
  // No vsync: presenting is paced by the host's own frame clock.
  video.renderer = SDL_CreateRenderer(video.window, -1, 0);
  if (!video.renderer) video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_SOFTWARE);
  if (video.renderer && !named && softwareGl(video.renderer)) {
    SDL_DestroyRenderer(video.renderer);
    video.renderer = nullptr;
  }
  return video.renderer != nullptr;
}

// The window's icon for the window manager and the task bar; a window
// without one is no failure.
void setIcon(SDL_Window* window) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(kIconRgba), kIconWidth,
                                                         kIconHeight, 32, kIconWidth * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// The window is shown only once its renderer exists: SDL may make the
// window anew for the renderer, and keys typed into the first one would be
// lost with it.
bool openWindow(SdlVideo& video) {
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (video.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  video.window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  kWindowWidth, kWindowHeight, flags);
  if (!video.window) return false;
  video.onSurface = !openRenderer(video) && openSurface(video.window);
  if (!video.renderer && !video.onSurface) {
    video.renderer = SDL_CreateRenderer(video.window, -1, 0);
    if (!video.renderer) video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!video.renderer && !video.onSurface) {
    SDL_DestroyWindow(video.window);
    video.window = nullptr;
    return false;
  }
  setIcon(video.window);
  SDL_ShowWindow(video.window);
  video.redraw = true;
  return true;
}

Uint32 argbOf(const Rgb8& c) { return 0xFF000000u | Uint32(c.r) << 16 | Uint32(c.g) << 8 | Uint32(c.b); }

// The changed rows into the picture texture (all of them after a new size,
// palette or a lost texture).
bool uploadPicture(SdlVideo& video, FrameChanges changes) {
  const FrameSnapshot& shown = video.shown;
  if (video.width != shown.width || video.height != shown.height || !video.picture) {
    destroyTextures(video);
    video.picture = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, shown.width, shown.height);
    if (!video.picture) return false;
    SDL_SetTextureScaleMode(video.picture, SDL_ScaleModeNearest);
    video.width = shown.width;
    video.height = shown.height;
    changes = everything(shown.width, shown.height);
  }
  if (!changes.any()) return true;
  const std::array<Rgb8, 256> palette = eightBitPalette(shown.palette);
  std::array<Uint32, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = argbOf(palette[i]);
  const SDL_Rect rows{0, changes.areas.front().top, shown.width,
                      changes.areas.back().bottom - changes.areas.front().top};
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(video.picture, &rows, &texels, &pitch) != 0) return false;
  for (int y = rows.y; y < rows.y + rows.h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(texels) + std::ptrdiff_t{y - rows.y} * pitch);
    const std::uint8_t* source = shown.pixels.data() + std::size_t(y) * shown.width;
    for (int x = 0; x < shown.width; ++x) row[x] = colours[source[x]];
  }
  SDL_UnlockTexture(video.picture);
  return true;
}

// The picture is enlarged by a whole factor without smoothing, at least to the
// destination's size, then scaled smoothly the last bit: pixels stay sharp
// whatever the window's shape.
int enlargement(const SdlVideo& video, const Box& dest) {
  int factor = wholeFactor(video.width, video.height, dest);
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(video.renderer, &info) == 0 && info.max_texture_width > 0) {
    const int limit = std::min(info.max_texture_width / video.width, info.max_texture_height / video.height);
    factor = std::clamp(factor, 1, std::max(1, limit));
  }
  return factor;
}

// The screen, and the panel over it if there is one.
void drawPicture(SdlVideo& video) {
  int outWidth = 0;
  int outHeight = 0;
  SDL_GetRendererOutputSize(video.renderer, &outWidth, &outHeight);
  const Box box = fourByThree(outWidth, outHeight);
  const SDL_Rect dest{box.x, box.y, box.w, box.h};
  SDL_Texture* shown = video.picture;
  if (SDL_RenderTargetSupported(video.renderer)) {
    const int factor = enlargement(video, box);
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
  if (video.messageBox) {
    const Box part = shownPart(box, video.width, video.height, *video.messageBox);
    drawBackdrop(video.renderer, SDL_Rect{part.x, part.y, part.w, part.h});
  }
  const OverlayPanel* panel = helpPanel(video.help, outWidth, outHeight, video.shown.palette);
  if (panel) drawPanel(video.renderer, *panel);
  SDL_RenderPresent(video.renderer);
}

// The panel over the surface's screen, if there is one.
const OverlayPanel* surfacePanel(SdlVideo& video) {
  int outWidth = 0;
  int outHeight = 0;
  SDL_GetWindowSizeInPixels(video.window, &outWidth, &outHeight);
  return helpPanel(video.help, outWidth, outHeight, video.shown.palette);
}

// A new file for the screenshot in the current folder, made exclusively so
// that no name already there, not even a dangling link, is written through;
// name becomes its name. Its descriptor.
int newScreenshotFile(std::string& name) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int n = 1;; ++n) {
    name = std::string("pentra2-") + stamp + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) throw std::system_error(errno, std::generic_category(), "cannot write " + name);
  }
}

}  // namespace

bool startWindowSystem() {
  const bool named = isSet("SDL_VIDEODRIVER");
  if (!named) SDL_SetHint(SDL_HINT_VIDEODRIVER, windowDrivers().c_str());
  {
    const StandardErrorSilenced quiet;
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
  }
  if (named) {
    std::fprintf(stderr, "pentra2: cannot start the window system %s: %s\n", SDL_getenv("SDL_VIDEODRIVER"),
                 SDL_GetError());
  } else {
    std::fprintf(stderr, "pentra2: no window can be shown: %s\n", missingDisplay().c_str());
  }
  return false;
}

void closeWindow(SdlVideo& video) {
  if (!video.window) return;
  destroyTextures(video);
  if (video.renderer) SDL_DestroyRenderer(video.renderer);
  SDL_DestroyWindow(video.window);
  video.renderer = nullptr;
  video.onSurface = false;
  video.surface = SurfaceView{};
  video.window = nullptr;
  video.titleBackAt.reset();
}

bool showFrame(SdlVideo& video, const FrameBuffer& frame) {
  const std::optional<FrameChanges> taken = takeChanges(frame, video.shown);
  if (!taken && !video.redraw) return false;
  FrameChanges changes = taken.value_or(FrameChanges{});
  const FrameSnapshot& shown = video.shown;
  // Text mode keeps an open window as it was: the host may still draw on
  // it after the program (a message after a stop); it closes at the end.
  if (shown.mode == ScreenMode::Text || shown.width == 0 || shown.height == 0) return taken.has_value();
  if (!video.window && !openWindow(video)) {
    std::fprintf(stderr, "pentra2: cannot open a window: %s\n", SDL_GetError());
    video.failed = true;
    return true;
  }
  if (video.redraw) changes = everything(shown.width, shown.height);
  const bool drawn = video.onSurface
                         ? drawOnSurface(video.window, video.surface, shown, changes, surfacePanel(video),
                                         video.messageBox ? &*video.messageBox : nullptr)
                         : uploadPicture(video, changes);
  if (!drawn) {
    std::fprintf(stderr, "pentra2: cannot show the screen: %s\n", SDL_GetError());
    video.failed = true;
    return true;
  }
  if (!video.onSurface) drawPicture(video);
  video.redraw = false;
  return taken.has_value();
}

void saveScreenshot(SdlVideo& video, const FrameBuffer& frame) {
  const std::optional<FrameSnapshot> taken = snapshotIfFree(frame);
  video.screenshotWanted = !taken;
  if (!taken || taken->mode == ScreenMode::Text) return;
  const FrameSnapshot& snap = *taken;
  std::string name = "the screen";
  int fd = -1;
  try {
    fd = newScreenshotFile(name);
    // Written through the descriptor's own path: the file just made.
    const std::filesystem::path own = descriptorPath(fd);
    writeIndexedPng(access(own.c_str(), W_OK) == 0 ? own.string() : name, snap);
    close(fd);
    setTitleMessage(video, "saved " + name);
  } catch (const std::runtime_error& failure) {
    if (fd >= 0) close(fd);
    std::fprintf(stderr, "pentra2: screenshot not saved: %s\n", failure.what());
    setTitleMessage(video, "could not save " + name);
  }
}

void toggleFullscreen(SdlVideo& video) {
  video.fullscreen = !video.fullscreen;
  video.redraw = true;
  if (!video.window) return;
  const bool placedHere = x11WithoutWindowManager(video.window);
  if (placedHere && video.fullscreen) {
    SDL_GetWindowPosition(video.window, &video.windowed.x, &video.windowed.y);
    SDL_GetWindowSize(video.window, &video.windowed.w, &video.windowed.h);
  }
  SDL_SetWindowFullscreen(video.window, video.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (placedHere) {
    SDL_Rect display = video.windowed;
    if (video.fullscreen) SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(video.window), &display);
    x11PlaceWindow(video.window, display);
  }
  matchWindowSize(video);
}

void matchWindowSize(SdlVideo& video) {
  if (!video.window || (SDL_GetWindowFlags(video.window) & SDL_WINDOW_FULLSCREEN)) return;
  const std::optional<WindowSize> real = x11WindowSize(video.window);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(video.window, &width, &height);
  if (real && (real->width != width || real->height != height)) SDL_SetWindowSize(video.window, real->width, real->height);
}

void endTitleMessage(SdlVideo& video, std::chrono::steady_clock::time_point now) {
  if (!video.titleBackAt || now < *video.titleBackAt) return;
  SDL_SetWindowTitle(video.window, kTitle);
  video.titleBackAt.reset();
}

// ASCII only: under the C locale SDL's X11 backend drops a title it cannot
// convert, and the old one stays.
void setTitleMessage(SdlVideo& video, const std::string& message, bool stays) {
  const std::string title = message.empty() ? std::string(kTitle) : std::string(kTitle) + " - " + message;
  SDL_SetWindowTitle(video.window, title.c_str());
  if (message.empty() || stays) {
    video.titleBackAt.reset();
  } else {
    video.titleBackAt = std::chrono::steady_clock::now() + kTitleMessageTime;
  }
}
