/*
 * Builds an image from rows and words sizes and counts.
 */
#include "convert/conversion.h"

IndexedImage imageOfRows(int width, int height, const std::function<const std::uint8_t*(int y)>& rowAt) {
  IndexedImage image{width, height, {}};
  image.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = rowAt(y);
    // The row is copied before the next is asked for, so rowAt may reuse one buffer, as
    // ScaledRows::at does.
    image.pixels.insert(image.pixels.end(), row, row + width);
  }
  return image;
}

std::string sizeText(long long width, long long height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

std::string counted(std::size_t n, const std::string& thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}
