// The default palette's colour nearest to a PNG's colour, among the allowed
// ones.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "convert/colour_set.h"
#include "png/png_image.h"

// The default palette as 8-bit PNG levels.
const std::array<PngColour, 256>& defaultPngColours();

// The allowed default-palette entry nearest to colour (squared distance in
// 8-bit RGB), the lowest index among equals.
int nearestDefaultColour(PngColour colour, const ColourSet& allowed = everyColour());

// nearestDefaultColour of each colour asked for, remembered in a table of
// fixed size (a colour takes the place of the one before it in its slot),
// so that dithering's many colours take no more memory.
class NearestColours {
 public:
  explicit NearestColours(const ColourSet& allowed);
  std::uint8_t operator()(PngColour colour);

 private:
  static constexpr int kSlotBits = 18;
  static constexpr std::uint32_t kNoColour = 0xFFFFFFFF;
  ColourSet allowed_;
  std::vector<std::uint32_t> colours_;
  std::vector<std::uint8_t> nearest_;
};
