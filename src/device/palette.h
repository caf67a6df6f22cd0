// The colours the VGA loads on a mode switch.
#pragma once
#include <array>
#include <cstdint>

#include "device/frame_buffer.h"

// The 16 standard colours (mode 12h, and entries 0..15 of mode 13h).
const std::array<Rgb6, 16>& standardColours();
// The default 256-colour palette of mode 13h.
const std::array<Rgb6, 256>& defaultPalette();

// The 8-bit level (0..255) that shows a 6-bit VGA level (0..63):
// round(level * 255 / 63).
constexpr int eightBitLevel(int sixBitLevel) { return (sixBitLevel * 255 + 31) / 63; }

// A colour in 8-bit levels, as a PNG's PLTE or a true-colour display holds it.
struct Rgb8 {
  std::uint8_t r = 0, g = 0, b = 0;

  bool operator==(const Rgb8&) const = default;
};

// A colour of 6-bit levels in the 8-bit levels that show it (eightBitLevel).
Rgb8 eightBitColour(const Rgb6& colour);
// Each entry of a palette of 6-bit levels in the 8-bit levels that show it.
std::array<Rgb8, 256> eightBitPalette(const std::array<Rgb6, 256>& palette);
