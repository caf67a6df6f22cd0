// The PNG reader's old place, for the host files that still include it
// here; they are to include png/png_reader.h and call eightBitPalette.
#pragma once
#include <array>

#include "device/palette.h"
#include "png/png_reader.h"

inline std::array<PngColour, 256> pngColoursOf(const std::array<Rgb6, 256>& levels) {
  return eightBitPalette(levels);
}
