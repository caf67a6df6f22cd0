#include "host/window/sdl_surface.h"

#include <algorithm>

#include "device/palette.h"

namespace {

// Blending works on four bytes at once: any 32-bit format whose colours are
// whole bytes.
bool byteChannels(const SDL_PixelFormat& format) {
  auto byteMask = [](Uint32 mask) {
    return mask == 0xFFu || mask == 0xFF00u || mask == 0xFF0000u || mask == 0xFF000000u;
  };
  return format.BytesPerPixel == 4 && byteMask(format.Rmask) && byteMask(format.Gmask) && byteMask(format.Bmask);
}

SDL_Surface* usableSurface(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  return surface && byteChannels(*surface->format) ? surface : nullptr;
}

void makeTables(SurfaceView& view, const SDL_Surface& surface, const FrameSnapshot& shown) {
  view.outWidth = surface.w;
  view.outHeight = surface.h;
  view.width = shown.width;
  view.height = shown.height;
  view.box = fourByThree(surface.w, surface.h);
  const int factor = wholeFactor(shown.width, shown.height, view.box);
  view.columns = axisTaps(shown.width, view.box.w, factor);
  view.rows = axisTaps(shown.height, view.box.h, factor);
  view.widened.assign(static_cast<std::size_t>(shown.height) * view.box.w, 0);
}

std::uint32_t* widenedRow(SurfaceView& view, int y) { return view.widened.data() + std::size_t(y) * view.box.w; }

void filterRows(SurfaceView& view, const FrameSnapshot& shown, int first, int end) {
  for (int y = first; y < end; ++y) {
    filterRow(shown.pixels.data() + std::size_t(y) * shown.width, view.colours.data(), view.columns,
             widenedRow(view, y));
  }
}

// Shown rows [first, end) from the widened screen rows; an SDL_Rect of them.
SDL_Rect drawRows(SurfaceView& view, SDL_Surface& surface, int first, int end) {
  auto* pixels = static_cast<std::uint8_t*>(surface.pixels);
  for (int y = first; y < end; ++y) {
    const AxisTap& tap = view.rows[std::size_t(y)];
    auto* out = reinterpret_cast<std::uint32_t*>(pixels + std::ptrdiff_t(view.box.y + y) * surface.pitch) + view.box.x;
    mixRows(widenedRow(view, tap.first), widenedRow(view, tap.second), tap.weight, view.box.w, out);
  }
  return SDL_Rect{view.box.x, view.box.y + first, view.box.w, end - first};
}

}  // namespace

bool openSurface(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return usableSurface(window) != nullptr;
}

bool drawOnSurface(SDL_Window* window, SurfaceView& view, const FrameSnapshot& shown, FrameChanges changes) {
  SDL_Surface* surface = usableSurface(window);
  if (!surface) return false;
  if (surface->w != view.outWidth || surface->h != view.outHeight || shown.width != view.width ||
      shown.height != view.height) {
    makeTables(view, *surface, shown);
    changes = everyRow(shown.height);
  }
  const bool whole = changes.whole;
  if (whole) {
    for (std::size_t i = 0; i < view.colours.size(); ++i) {
      const Rgb6& c = shown.palette[i];
      view.colours[i] = SDL_MapRGB(surface->format, eightBitLevel(c.r), eightBitLevel(c.g), eightBitLevel(c.b));
    }
  }
  if (changes.first >= changes.end) return true;
  filterRows(view, shown, changes.first, changes.end);
  // The shown rows that take a changed screen row (the taps only grow).
  const auto& rows = view.rows;
  const auto from = std::partition_point(rows.begin(), rows.end(),
                                         [&](const AxisTap& tap) { return tap.second < changes.first; });
  const auto to = std::partition_point(from, rows.end(), [&](const AxisTap& tap) { return tap.first < changes.end; });
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  const SDL_Rect rect = drawRows(view, *surface, int(from - rows.begin()), int(to - rows.begin()));
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) return SDL_UpdateWindowSurface(window) == 0;
  return rect.h <= 0 || SDL_UpdateWindowSurfaceRects(window, &rect, 1) == 0;
}
