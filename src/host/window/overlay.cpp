/*
 * Builds panels as ARGB pixels in memory and lays them centred over the output, through either an
 * SDL renderer or a surface. Boxes and text are drawn by fillBox, which does the clipping for
 * both. drawBackdrop blackens everything outside a given rectangle.
 */
#include "host/window/overlay.h"

#include <algorithm>
#include <array>

#include "device/font.h"

namespace {

// Alpha is full, so a panel covers what lies under it; the layout matches SDL_PIXELFORMAT_ARGB8888
// used below.
std::uint32_t argbOf(Rgb8 c) {
  return 0xFF000000u | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | std::uint32_t(c.b);
}

// Where a panel sits centred in an output; in an output too small for it,
// its top left stays in view.
SDL_Rect centred(const OverlayPanel& panel, int outWidth, int outHeight) {
  // A panel 640 wide starts at 80 in an output of 800; in one of 600 the offset would be -20 and
  // is raised to 0.
  return SDL_Rect{std::max(0, (outWidth - panel.width) / 2), std::max(0, (outHeight - panel.height) / 2),
                  panel.width, panel.height};
}

// The output of outWidth x outHeight but `kept`: the rows above and below
// it, then the columns left and right of it.
std::array<SDL_Rect, 4> around(const SDL_Rect& kept, int outWidth, int outHeight) {
  const int bottom = kept.y + kept.h;
  // For 640 x 400 kept at (80, 100) in 800 x 600, the bands above and below are 800 x 100 and the
  // side strips 80 x 400. The strips span only the kept rows, so nothing overlaps.
  return {SDL_Rect{0, 0, outWidth, kept.y}, SDL_Rect{0, bottom, outWidth, outHeight - bottom},
          SDL_Rect{0, kept.y, kept.x, kept.h}, SDL_Rect{kept.x + kept.w, kept.y, outWidth - kept.x - kept.w, kept.h}};
}

}  // namespace

OverlayPanel blankPanel(int width, int height, Rgb8 colour) {
  return OverlayPanel{width, height, std::vector<std::uint32_t>(std::size_t(width) * height, argbOf(colour))};
}

void fillBox(OverlayPanel& panel, int x, int y, int width, int height, Rgb8 colour) {
  const int left = std::max(x, 0), right = std::min(x + width, panel.width);
  const std::uint32_t argb = argbOf(colour);
  for (int row = std::max(y, 0); row < std::min(y + height, panel.height); ++row) {
    // A box wholly left or right of the panel has left >= right; the test keeps the fill from
    // starting outside the row.
    if (left < right) std::fill_n(panel.pixels.begin() + std::ptrdiff_t(row) * panel.width + left, right - left, argb);
  }
}

void drawText(OverlayPanel& panel, int x, int y, std::string_view text, int scale, Rgb8 colour,
              int glyphHeight) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::uint8_t* glyph = glyphHeight == kShortGlyphHeight ? kFont8x8[c] : kFont8x16[c];
    const int left = x + int(i) * kGlyphWidth * scale;
    for (int row = 0; row < glyphHeight; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        // The high bit is the leftmost pixel: 0xC0 fills columns 0 and 1. Clear bits leave the
        // panel's colour showing.
        if (glyph[row] & (0x80 >> column)) {
          fillBox(panel, left + column * scale, y + row * scale, scale, scale, colour);
        }
      }
    }
  }
}

void drawPanel(SDL_Renderer* renderer, const OverlayPanel& panel) {
  int outWidth = 0;
  int outHeight = 0;
  if (SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight) != 0) return;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, panel.width, panel.height);
  if (!texture) return;
  const SDL_Rect place = centred(panel, outWidth, outHeight);
  // The pitch is in bytes, four for each pixel. If the upload fails the copy is skipped, but the
  // texture is still destroyed.
  if (SDL_UpdateTexture(texture, nullptr, panel.pixels.data(), panel.width * 4) == 0) {
    SDL_RenderCopy(renderer, texture, nullptr, &place);
  }
  SDL_DestroyTexture(texture);
}

void drawPanel(SDL_Surface* surface, const OverlayPanel& panel) {
  // SDL borrows these pixels without copying them, so the panel must outlive source; freeing
  // source leaves them alone. The const_cast only satisfies the signature, as the blit just reads
  // them.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(panel.pixels.data()),
                                                           panel.width, panel.height, 32, panel.width * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
  if (!source) return;
  // Not const, because SDL_BlitSurface writes the clipped rectangle back into it.
  SDL_Rect place = centred(panel, surface->w, surface->h);
  SDL_BlitSurface(source, nullptr, surface, &place);
  SDL_FreeSurface(source);
}

void drawBackdrop(SDL_Renderer* renderer, const SDL_Rect& kept) {
  int outWidth = 0;
  int outHeight = 0;
  if (SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight) != 0) return;
  const std::array<SDL_Rect, 4> rects = around(kept, outWidth, outHeight);
  // The renderer's draw colour stays black after this call.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderFillRects(renderer, rects.data(), int(rects.size()));
}

void drawBackdrop(SDL_Surface* surface, const SDL_Rect& kept) {
  const std::array<SDL_Rect, 4> rects = around(kept, surface->w, surface->h);
  SDL_FillRects(surface, rects.data(), int(rects.size()), SDL_MapRGB(surface->format, 0, 0, 0));
}
