// The window host's presentation without a GPU: the screen scaled on the CPU
// into SDL's window surface (SDL's own framebuffer, not one backed by GL),
// the same picture as the GPU path's. Only the parts that changed are worked
// out again and sent to the window, each as a rectangle of its own.
#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "device/frame_buffer.h"
#include "host/window/frame_changes.h"
#include "host/window/overlay.h"
#include "host/window/picture_scale.h"

struct SurfaceView {
  int outWidth = 0;  // the window surface the tables were made for
  int outHeight = 0;
  int width = 0;  // and the screen's size
  int height = 0;
  Box box;
  std::vector<AxisTap> columns;
  int repeat = 0;  // plainRepeat of the columns: each screen pixel shown as that many copies
  std::vector<AxisTap> rows;
  std::array<std::uint32_t, 256> colours{};  // the palette in the surface's pixel format
  std::vector<std::uint32_t> widened;        // each screen row widened to the box, one after another
};

// SDL's framebuffer acceleration is turned off before the window's surface
// is first asked for. False when the window has no surface of 32-bit pixels
// with 8-bit channels.
bool openSurface(SDL_Window* window);
// Draws what changed of `shown` (everything after a new window size) into
// the window, then, if given, the backdrop around the screen's `kept` area
// and the panel over it (the whole window is sent then). False when SDL
// fails.
bool drawOnSurface(SDL_Window* window, SurfaceView& view, const FrameSnapshot& shown, FrameChanges changes,
                   const OverlayPanel* panel = nullptr, const Box* kept = nullptr);
