// What every conversion of pentra2-pic shares: the image it moves, its
// place and size, and how its failures travel (convert/faults.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "convert/faults.h"
#include "device/frame_buffer.h"

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width x height colour indices, row by row
};

struct ImageSize {
  int width = 0;
  int height = 0;
};

inline const std::uint8_t* rowOf(const IndexedImage& image, int row) {
  return image.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width);
}

// The width x height image made of the rows rowAt(y) gives, asked for once
// each and in order.
IndexedImage imageOfRows(int width, int height, const std::function<const std::uint8_t*(int y)>& rowAt);

struct Point {
  int x = 0;
  int y = 0;
};

std::string sizeText(long long width, long long height);

// "1 pixel value", "2 pixel values".
std::string counted(std::size_t n, const std::string& thing);
