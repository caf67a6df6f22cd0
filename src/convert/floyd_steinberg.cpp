#include "convert/floyd_steinberg.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kChannels = 3;

int channelOf(const PngColour& colour, int channel) {
  return channel == 0 ? colour.r : channel == 1 ? colour.g : colour.b;
}

}  // namespace

IndexedImage ditheredColours(const PngImage& png, NearestColours& nearest, std::uint8_t transparent) {
  const int width = png.width;
  IndexedImage image{width, png.height,
                     std::vector<std::uint8_t>(static_cast<std::size_t>(width) * png.height)};
  // The error carried into this row and the next, per column and channel,
  // with one column of room on either side.
  const std::size_t rowSize = static_cast<std::size_t>(width + 2) * kChannels;
  std::vector<float> thisRow(rowSize, 0.0f);
  std::vector<float> nextRow(rowSize, 0.0f);
  auto errorAt = [](std::vector<float>& row, int x, int channel) -> float& {
    return row[static_cast<std::size_t>(x + 1) * kChannels + static_cast<std::size_t>(channel)];
  };
  for (int y = 0; y < png.height; ++y) {
    const int step = y % 2 == 0 ? 1 : -1;
    for (int i = 0; i < width; ++i) {
      const int x = step == 1 ? i : width - 1 - i;
      const std::size_t at = static_cast<std::size_t>(y) * width + x;
      const std::uint8_t* pixel = &png.rgba[4 * at];
      if (pixel[3] == 0) {
        image.pixels[at] = transparent;
        continue;
      }
      float wanted[kChannels];
      std::uint8_t level[kChannels];
      for (int c = 0; c < kChannels; ++c) {
        wanted[c] = std::clamp(pixel[c] + errorAt(thisRow, x, c), 0.0f, 255.0f);
        level[c] = static_cast<std::uint8_t>(std::lround(wanted[c]));
      }
      std::uint8_t index = nearest(PngColour{level[0], level[1], level[2]});
      image.pixels[at] = index;
      const PngColour& shown = defaultPngColours()[index];
      for (int c = 0; c < kChannels; ++c) {
        float error = wanted[c] - static_cast<float>(channelOf(shown, c));
        errorAt(thisRow, x + step, c) += error * 7.0f / 16.0f;
        errorAt(nextRow, x - step, c) += error * 3.0f / 16.0f;
        errorAt(nextRow, x, c) += error * 5.0f / 16.0f;
        errorAt(nextRow, x + step, c) += error * 1.0f / 16.0f;
      }
    }
    std::swap(thisRow, nextRow);
    std::fill(nextRow.begin(), nextRow.end(), 0.0f);
  }
  return image;
}
