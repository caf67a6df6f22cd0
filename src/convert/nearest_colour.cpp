#include "convert/nearest_colour.h"

#include "device/palette.h"

const std::array<PngColour, 256>& defaultPngColours() {
  static const std::array<PngColour, 256> colours = eightBitPalette(defaultPalette());
  return colours;
}

int nearestDefaultColour(PngColour colour, const ColourSet& allowed) {
  int best = 0;
  int bestDistance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    if (!allowed.test(static_cast<std::size_t>(i))) continue;
    const PngColour& entry = defaultPngColours()[static_cast<std::size_t>(i)];
    int dr = entry.r - colour.r;
    int dg = entry.g - colour.g;
    int db = entry.b - colour.b;
    int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

NearestColours::NearestColours(const ColourSet& allowed)
    : allowed_(allowed), colours_(std::size_t{1} << kSlotBits, kNoColour), nearest_(colours_.size()) {}

std::uint8_t NearestColours::operator()(PngColour colour) {
  std::uint32_t key = (std::uint32_t{colour.r} << 16) | (std::uint32_t{colour.g} << 8) | colour.b;
  std::size_t slot = (key * 2654435761u) >> (32 - kSlotBits);
  if (colours_[slot] != key) {
    colours_[slot] = key;
    nearest_[slot] = static_cast<std::uint8_t>(nearestDefaultColour(colour, allowed_));
  }
  return nearest_[slot];
}
