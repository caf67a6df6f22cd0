#include "host/window/sdl_surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// SDL's dummy video driver keeps a window's surface in memory: no display
// is needed.
class SurfaceDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_Quit(); }
};

std::vector<std::uint32_t> surfacePixels(SDL_Window* window) {
  const SDL_Surface* surface = SDL_GetWindowSurface(window);
  std::vector<std::uint32_t> pixels(std::size_t(surface->w) * surface->h);
  for (int y = 0; y < surface->h; ++y) {
    std::memcpy(pixels.data() + std::size_t(y) * surface->w,
                static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch, std::size_t(surface->w) * 4);
  }
  return pixels;
}

// Rectangles of new colours of every size from a pixel to a band as wide as
// the screen, a few at a time, like the editor's and the title's changes.
void changeSome(FrameBuffer& frame, std::mt19937& random) {
  const int count = 1 + int(random() % 4);
  for (int i = 0; i < count; ++i) {
    const int width = random() % 3 == 0 ? frame.width : 1 + int(random() % 40);
    const int height = 1 + int(random() % 30);
    const int left = int(random() % unsigned(frame.width - width + 1));
    const int top = int(random() % unsigned(frame.height - height + 1));
    const std::uint8_t colour = std::uint8_t(random());
    for (int y = top; y < top + height; ++y) {
      std::memset(frame.pixels.data() + std::size_t(y) * frame.width + left, colour, std::size_t(width));
    }
  }
}

// After each change, the window shows what drawing the whole screen anew
// shows, at sizes whose columns only copy and at sizes that mix them.
TEST_F(SurfaceDrawing, DrawingOnlyWhatChangedShowsWhatDrawingEverythingShows) {
  struct Screen {
    ScreenMode mode;
    int width, height;
  };
  for (const Screen& screen : {Screen{ScreenMode::Vga13, 320, 200}, Screen{ScreenMode::Vga12, 640, 480}}) {
    for (const auto& [outWidth, outHeight] :
         std::vector<std::pair<int, int>>{{960, 720}, {1280, 1024}, {800, 500}, {1100, 900}, {333, 250}}) {
      SDL_Window* window = SDL_CreateWindow("test", 0, 0, outWidth, outHeight, SDL_WINDOW_HIDDEN);
      ASSERT_NE(window, nullptr) << SDL_GetError();
      ASSERT_TRUE(openSurface(window));
      std::mt19937 random(outWidth + screen.width);
      FrameBuffer frame;
      frame.mode = screen.mode;
      frame.width = screen.width;
      frame.height = screen.height;
      frame.pixels.resize(std::size_t(screen.width) * screen.height);
      for (std::uint8_t& pixel : frame.pixels) pixel = std::uint8_t(random());
      for (Rgb6& colour : frame.palette)
        colour = Rgb6{std::uint8_t(random() % 64), std::uint8_t(random() % 64), std::uint8_t(random() % 64)};
      FrameSnapshot shown;
      SurfaceView view;
      ASSERT_TRUE(drawOnSurface(window, view, shown, *takeChanges(frame, shown)));
      for (int round = 0; round < 20; ++round) {
        changeSome(frame, random);
        ASSERT_TRUE(drawOnSurface(window, view, shown, *takeChanges(frame, shown)));
        const std::vector<std::uint32_t> drawn = surfacePixels(window);
        SurfaceView anew;
        ASSERT_TRUE(drawOnSurface(window, anew, shown, everything(shown.width, shown.height)));
        ASSERT_EQ(drawn, surfacePixels(window))
            << screen.width << " in " << outWidth << "x" << outHeight << ", round " << round;
      }
      SDL_DestroyWindow(window);
    }
  }
}

}  // namespace
