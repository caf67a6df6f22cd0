/*
 * Turns PNG pixels into default-palette indices row by row. mapColours decides once per image
 * whether indices are kept, and that choice fixes both the rows it passes and how ColourRows reads
 * them: one byte a pixel, or four.
 */
#include "convert/colour_rows.h"

#include <algorithm>

bool isDefaultPalette(const std::vector<PngColour>& palette) {
  if (palette.empty() || palette.size() > 256) return false;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    if (palette[i] != defaultPngColours()[i]) return false;
  }
  return true;
}

bool hasDefaultPalette(const PngImage& png) { return png.indexed && isDefaultPalette(png.palette); }

// transparent_ is computed with nearest_, so nearest_ must stay declared before it.
ColourRows::ColourRows(int width, bool keepIndices, const ColourMapping& mapping)
    : width_(width), keepIndices_(keepIndices), allowed_(mapping.allowed), nearest_(mapping.allowed),
      transparent_(nearest_(PngColour{})) {
  if (!keepIndices && mapping.dither) dither_.emplace(width);
}

void ColourRows::map(const std::uint8_t* row, std::uint8_t* indices) {
  if (keepIndices_) {
    std::copy_n(row, width_, indices);
    if (allowed_.all()) return;
    for (int x = 0; x < width_; ++x) {
      if (allowed_.test(indices[x])) continue;
      // The index is turned back into its colour, then matched among the allowed ones.
      indices[x] = nearest_(nearest_.colourOf(indices[x]));
      ++remapped_;
    }
    return;
  }
  // Error diffusion carries over from row to row, so rows must come in order, from the top.
  if (dither_) return dither_->mapRow(row, indices, nearest_, transparent_);
  for (int x = 0; x < width_; ++x) {
    const std::uint8_t* p = &row[4 * static_cast<std::size_t>(x)];
    // Only alpha 0 counts as transparent; a pixel of alpha 1 takes its full colour.
    indices[x] = p[3] == 0 ? transparent_ : nearest_(PngColour{p[0], p[1], p[2]});
  }
}

MappedImage mapColours(const PngImage& png, const ColourMapping& mapping) {
  const bool keep = hasDefaultPalette(png);
  ColourRows colours(png.width, keep, mapping);
  const std::size_t width = static_cast<std::size_t>(png.width);
  MappedImage result{IndexedImage{png.width, png.height, std::vector<std::uint8_t>(width * png.height)}, 0};
  for (std::size_t y = 0; y < static_cast<std::size_t>(png.height); ++y) {
    // At width 10, row 2 starts at byte 20 of the indices but at byte 80 of the RGBA.
    const std::uint8_t* row = keep ? &png.indices[y * width] : &png.rgba[y * width * 4];
    colours.map(row, &result.image.pixels[y * width]);
  }
  result.remapped = colours.remapped();
  return result;
}

IndexedImage defaultColoursOf(const PngImage& png) { return mapColours(png, {}).image; }
