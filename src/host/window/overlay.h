// What the window host draws over the program's screen (the key card, the
// palette): an opaque panel drawn on the CPU, with text in the program's
// own font; and, while the host's message after a stop shows, a dark
// backdrop around its box. The frame buffer is never touched: they are laid
// over the window at each present, so F12 still writes the frame's screen.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "device/palette.h"

struct OverlayPanel {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // ARGB8888, row after row
};

// The font's cells, in font pixels: 8x16, and 8x8 where room is short.
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kShortGlyphHeight = 8;

OverlayPanel blankPanel(int width, int height, Rgb8 colour);
// The part of the box inside the panel is filled.
void fillBox(OverlayPanel& panel, int x, int y, int width, int height, Rgb8 colour);
// Code page 437 text with its top left at (x, y), each font pixel a square
// of scale x scale, in the font of that glyph height; what falls outside
// the panel is left out.
void drawText(OverlayPanel& panel, int x, int y, std::string_view text, int scale, Rgb8 colour,
              int glyphHeight = kGlyphHeight);

// The panel centred over what is drawn, before it is shown: through the
// renderer, or into the window's surface. When SDL fails, the panel is
// left out: the program's screen is shown all the same.
void drawPanel(SDL_Renderer* renderer, const OverlayPanel& panel);
void drawPanel(SDL_Surface* surface, const OverlayPanel& panel);

// Black over the whole output but `kept` (in the output's pixels).
void drawBackdrop(SDL_Renderer* renderer, const SDL_Rect& kept);
void drawBackdrop(SDL_Surface* surface, const SDL_Rect& kept);
