// A PNG image decoded whole: what libpng's reader gives, and what the web
// page, which decodes PNG files in the browser, hands over. Needs no libpng.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/palette.h"

// A PLTE entry.
using PngColour = Rgb8;

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width x height x 4, 8-bit sRGB, not premultiplied
  // Palette PNGs only (any bit depth): the index of each pixel and the PLTE.
  bool indexed = false;
  std::vector<std::uint8_t> indices;
  std::vector<PngColour> palette;
};

// The most pixels of a PNG read or written: larger images are refused
// before their pixels are decoded.
constexpr std::size_t kMaxPngPixels = std::size_t{1} << 26;
