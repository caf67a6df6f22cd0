// minimal_sdl MODE: the least an SDL program must do for what pentra2's
// window does, as the reference beside pentra2's figures in window_probe.sh.
// It shows the picture of minimal_picture.h either through an SDL renderer
// (a streaming texture the colours are looked up into, scaled on
// presenting, as pentra2's GPU path does) or through the window surface
// (scaled on the CPU as minimal_picture.h scales it, SDL's framebuffer
// acceleration off). Any key but q changes a block of the picture, which is
// presented at once; q or closing the window ends it.
//
//   key-renderer, key-surface    a key -> the changed picture presented
//   anim-renderer, anim-surface  the picture changes and is presented 70
//                                times a second; renderer: the whole texture,
//                                surface: the 150 rows that change, about
//                                the rows pentra2's title changes
//   once-renderer, once-surface  one picture presented, then only waits
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "minimal_picture.h"

namespace {

struct RendererView {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;

  bool open(SDL_Window* window) {
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return false;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) std::fprintf(stderr, "minimal_sdl: renderer %s\n", info.name);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    return texture != nullptr;
  }
  void present(const Picture& picture) {
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &texels, &pitch) != 0) return;
    for (int y = 0; y < kHeight; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) + y * pitch);
      for (int x = 0; x < kWidth; ++x) row[x] = picture.colours[picture.pixels[y * kWidth + x]];
    }
    SDL_UnlockTexture(texture);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }
};

struct SurfaceView {
  SDL_Window* window = nullptr;

  bool open(SDL_Window* w) {
    window = w;
    return SDL_GetWindowSurface(window) != nullptr;
  }
  // The changed rows scaled, then only their rectangle sent to the window.
  void present(const Picture& picture) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->format->BytesPerPixel != 4 || surface->w < kWindowWidth || surface->h < kWindowHeight) {
      return;
    }
    const WindowRows rows = scaleChangedRows(picture, static_cast<std::uint8_t*>(surface->pixels), surface->pitch);
    const SDL_Rect changed{0, rows.top, kWindowWidth, rows.end - rows.top};
    SDL_UpdateWindowSurfaceRects(window, &changed, 1);
  }
};

template <typename View>
int run(View& view, SDL_Window* window, const std::string& action) {
  if (!view.open(window)) {
    std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
    return 1;
  }
  Picture picture;
  view.present(picture);
  const bool animated = action == "anim";
  const Uint64 period = SDL_GetPerformanceFrequency() / kFramesPerSecond;
  Uint64 nextFrame = SDL_GetPerformanceCounter() + period;
  int frame = 0;
  for (;;) {
    int timeout = -1;
    if (animated) {
      const Uint64 now = SDL_GetPerformanceCounter();
      // Rounded up: a wait of 0 ms would spin through the frame's last one.
      const Uint64 frequency = SDL_GetPerformanceFrequency();
      timeout = now >= nextFrame ? 0 : static_cast<int>(((nextFrame - now) * 1000 + frequency - 1) / frequency);
    }
    SDL_Event event;
    if (timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout)) {
      if (event.type == SDL_QUIT) return 0;
      if (event.type == SDL_KEYDOWN) {
        if (event.key.keysym.sym == SDLK_q) return 0;
        if (action == "key") {
          picture.flipBlock();
          view.present(picture);
        }
      }
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        picture.changedTop = 0;
        picture.changedRows = kHeight;
        view.present(picture);
      }
    }
    if (animated && SDL_GetPerformanceCounter() >= nextFrame) {
      picture.animate(++frame, std::is_same_v<View, RendererView>);
      view.present(picture);
      nextFrame += period;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 2 ? argv[1] : "";
  const std::size_t dash = mode.find('-');
  const std::string action = mode.substr(0, dash);
  const std::string path = dash == std::string::npos ? "" : mode.substr(dash + 1);
  if ((action != "key" && action != "anim" && action != "once") || (path != "renderer" && path != "surface")) {
    std::fprintf(stderr, "usage: minimal_sdl key|anim|once-renderer|surface\n");
    return 2;
  }
  if (path == "surface") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("minimal_sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth,
                                        kWindowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
    return 1;
  }
  int status = 0;
  if (path == "renderer") {
    RendererView view;
    status = run(view, window, action);
  } else {
    SurfaceView view;
    status = run(view, window, action);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}
