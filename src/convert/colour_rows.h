// A PNG's colours as default-palette indices: a PNG with the default
// palette keeps its indices, any other takes the nearest colours, plain or
// dithered.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "convert/colour_set.h"
#include "convert/conversion.h"
#include "convert/floyd_steinberg.h"
#include "convert/nearest_colour.h"
#include "png/png_image.h"

// Whether a PLTE holds the default palette's levels at the same indices (a
// shorter PLTE: its first entries).
bool isDefaultPalette(const std::vector<PngColour>& palette);

// Whether the PNG is a palette PNG with the default palette.
bool hasDefaultPalette(const PngImage& png);

// How the colours of a PNG become default-palette indices.
struct ColourMapping {
  ColourSet allowed = everyColour();
  bool dither = false;  // error diffusion instead of the nearest colour alone
};

struct MappedImage {
  IndexedImage image;
  std::size_t remapped = 0;  // pixels of a default-palette PNG whose index is not allowed
};

// Rows of a PNG as allowed default-palette indices, one at a time in
// order. A PNG with the default palette keeps its indices (rows of
// indices), and an index that is not allowed becomes the nearest allowed
// colour. Any other PNG (rows of RGBA) takes the nearest allowed colour of
// each pixel, or with dither the dithered colours; a fully transparent
// pixel counts as black.
class ColourRows {
 public:
  ColourRows(int width, bool keepIndices, const ColourMapping& mapping);
  void map(const std::uint8_t* row, std::uint8_t* indices);
  // Kept indices that were not allowed, so far.
  std::size_t remapped() const { return remapped_; }

 private:
  int width_;
  bool keepIndices_;
  ColourSet allowed_;
  NearestColours nearest_;
  std::uint8_t transparent_;
  std::optional<FloydSteinberg> dither_;
  std::size_t remapped_ = 0;
};

// The PNG's pixels as ColourRows makes them (indices kept for a PNG with
// the default palette).
MappedImage mapColours(const PngImage& png, const ColourMapping& mapping);

// mapColours with every colour allowed and no dithering.
IndexedImage defaultColoursOf(const PngImage& png);
