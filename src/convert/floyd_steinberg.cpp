/*
 * Dithers an image row by row. mapRow adds the error held in thisRow_ to each pixel, lets
 * NearestColours pick the index, and spreads the remaining error over both rows before swapping
 * them. One object therefore serves one image, its rows given in order.
 */
#include "convert/floyd_steinberg.h"

#include <algorithm>


namespace {

constexpr int kChannels = 3;

// std::lround of a level of 0..255, halves up, without a call into the
// maths library: in double the sum is exact, so its whole part is the
// rounded level.
std::uint8_t roundedLevel(float level) { return static_cast<std::uint8_t>(static_cast<double>(level) + 0.5); }

int channelOf(const PngColour& colour, int channel) {
  return channel == 0 ? colour.r : channel == 1 ? colour.g : colour.b;
}

}  // namespace

FloydSteinberg::FloydSteinberg(int width)
    : width_(width),
      thisRow_(static_cast<std::size_t>(width + 2) * kChannels, 0.0f),
      nextRow_(thisRow_.size(), 0.0f) {}

// x may be -1 to width_: the shift by one column puts error that leaves the image into the spare
// columns.
float& FloydSteinberg::errorAt(std::vector<float>& row, int x, int channel) {
  return row[static_cast<std::size_t>(x + 1) * kChannels + static_cast<std::size_t>(channel)];
}

void FloydSteinberg::mapRow(const std::uint8_t* rgba, std::uint8_t* indices, NearestColours& nearest,
                            std::uint8_t transparent) {
  const int step = y_ % 2 == 0 ? 1 : -1;
  for (int i = 0; i < width_; ++i) {
    const int x = step == 1 ? i : width_ - 1 - i;
    const std::uint8_t* pixel = &rgba[4 * static_cast<std::size_t>(x)];
    if (pixel[3] == 0) {
      indices[x] = transparent;
      continue;
    }
    float wanted[kChannels];
    std::uint8_t level[kChannels];
    for (int c = 0; c < kChannels; ++c) {
      // The clamp keeps the level within a byte and stops error from piling up beyond the range.
      wanted[c] = std::clamp(pixel[c] + errorAt(thisRow_, x, c), 0.0f, 255.0f);
      level[c] = roundedLevel(wanted[c]);
    }
    std::uint8_t index = nearest(PngColour{level[0], level[1], level[2]});
    indices[x] = index;
    const PngColour& shown = nearest.colourOf(index);
    for (int c = 0; c < kChannels; ++c) {
      float error = wanted[c] - static_cast<float>(channelOf(shown, c));
      // An error of 16 gives 7 here, then 3, 5 and 1 below.
      errorAt(thisRow_, x + step, c) += error * 7.0f / 16.0f;
      errorAt(nextRow_, x - step, c) += error * 3.0f / 16.0f;
      errorAt(nextRow_, x, c) += error * 5.0f / 16.0f;
      errorAt(nextRow_, x + step, c) += error * 1.0f / 16.0f;
    }
  }
  std::swap(thisRow_, nextRow_);
  // After the swap this holds errors already used, which the next row would add to.
  std::fill(nextRow_.begin(), nextRow_.end(), 0.0f);
  ++y_;
}
