#include "host/window/sdl_surface.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <vector>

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
  view.repeat = plainRepeat(view.columns);
  view.widened.assign(static_cast<std::size_t>(shown.height) * view.box.w, 0);
}

std::uint32_t* widenedRow(SurfaceView& view, int y) { return view.widened.data() + std::size_t(y) * view.box.w; }

// Shown pixels [first, end) of an axis: those whose taps take a screen pixel
// of [from, to) (the taps only grow).
std::pair<int, int> shownSpan(const std::vector<AxisTap>& taps, int from, int to) {
  const auto first =
      std::partition_point(taps.begin(), taps.end(), [&](const AxisTap& tap) { return tap.second < from; });
  const auto end = std::partition_point(first, taps.end(), [&](const AxisTap& tap) { return tap.first < to; });
  return {int(first - taps.begin()), int(end - taps.begin())};
}

// The box's pixels that show a screen area.
SDL_Rect shownArea(const SurfaceView& view, const ScreenArea& area) {
  const auto [left, right] = shownSpan(view.columns, area.left, area.right);
  const auto [top, bottom] = shownSpan(view.rows, area.top, area.bottom);
  return SDL_Rect{left, top, right - left, bottom - top};
}

// Shown parts of areas at most this many rows apart are sent as one
// rectangle: a few rows drawn again cost less than a request of their own.
constexpr int kJoinedGap = 8;

// The shown parts of the areas, top to bottom, those close together joined:
// each is one rectangle sent to the window.
std::vector<SDL_Rect> shownRects(const SurfaceView& view, const std::vector<ScreenArea>& areas) {
  std::vector<SDL_Rect> rects;
  for (const ScreenArea& area : areas) {
    const SDL_Rect rect = shownArea(view, area);
    if (rect.w <= 0 || rect.h <= 0) continue;
    if (!rects.empty() && rect.y <= rects.back().y + rects.back().h + kJoinedGap) {
      SDL_Rect& last = rects.back();
      const int right = std::max(last.x + last.w, rect.x + rect.w);
      last.x = std::min(last.x, rect.x);
      last.w = right - last.x;
      last.h = rect.y + rect.h - last.y;
    } else {
      rects.push_back(rect);
    }
  }
  return rects;
}

// The widened screen rows of an area, in the shown columns that take its
// pixels; the other columns still hold what their unchanged pixels give.
void filterArea(SurfaceView& view, const FrameSnapshot& shown, const ScreenArea& area) {
  const auto [first, end] = shownSpan(view.columns, area.left, area.right);
  for (int y = area.top; y < area.bottom; ++y) {
    const std::uint8_t* indices = shown.pixels.data() + std::size_t(y) * shown.width;
    if (view.repeat) {
      repeatPixels(indices + area.left, view.colours.data(), area.right - area.left, view.repeat,
                   widenedRow(view, y) + area.left * view.repeat);
    } else {
      filterRow(indices, view.colours.data(), std::span(view.columns).subspan(first, end - first),
                widenedRow(view, y) + first);
    }
  }
}

// A rectangle of the box (box coordinates) from the widened screen rows.
void drawRect(SurfaceView& view, SDL_Surface& surface, const SDL_Rect& rect) {
  auto* pixels = static_cast<std::uint8_t*>(surface.pixels);
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    const AxisTap& tap = view.rows[std::size_t(y)];
    auto* out = reinterpret_cast<std::uint32_t*>(pixels + std::ptrdiff_t(view.box.y + y) * surface.pitch);
    mixRows(widenedRow(view, tap.first) + rect.x, widenedRow(view, tap.second) + rect.x, tap.weight, rect.w,
            out + view.box.x + rect.x);
  }
}

}  // namespace

bool openSurface(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return usableSurface(window) != nullptr;
}

bool drawOnSurface(SDL_Window* window, SurfaceView& view, const FrameSnapshot& shown, FrameChanges changes,
                   const OverlayPanel* panel, const Box* kept) {
  SDL_Surface* surface = usableSurface(window);
  if (!surface) return false;
  if (surface->w != view.outWidth || surface->h != view.outHeight || shown.width != view.width ||
      shown.height != view.height) {
    makeTables(view, *surface, shown);
    changes = everything(shown.width, shown.height);
  }
  const bool whole = changes.whole;
  if (whole) {
    const std::array<Rgb8, 256> palette = eightBitPalette(shown.palette);
    for (std::size_t i = 0; i < view.colours.size(); ++i) {
      view.colours[i] = SDL_MapRGB(surface->format, palette[i].r, palette[i].g, palette[i].b);
    }
  }
  if (!changes.any()) return true;
  for (const ScreenArea& area : changes.areas) filterArea(view, shown, area);
  std::vector<SDL_Rect> rects = shownRects(view, changes.areas);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  for (SDL_Rect& rect : rects) {
    drawRect(view, *surface, rect);
    rect.x += view.box.x;
    rect.y += view.box.y;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (kept) {
    const Box part = shownPart(view.box, shown.width, shown.height, *kept);
    drawBackdrop(surface, SDL_Rect{part.x, part.y, part.w, part.h});
  }
  if (panel) drawPanel(surface, *panel);
  if (whole || panel || kept) return SDL_UpdateWindowSurface(window) == 0;
  return rects.empty() || SDL_UpdateWindowSurfaceRects(window, rects.data(), int(rects.size())) == 0;
}
