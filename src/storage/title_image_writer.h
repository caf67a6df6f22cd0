// Writing title image files, and moving pixel bytes into and out of the
// ImageArray layout.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "storage/title_image.h"

// Writes n, the highest element index, then elements 0..n, each a data line,
// so that loadTitleImage reads the array back. An empty array or one of
// more than 32768 elements stops with "Overflow".
void writeTitleImage(DataFile& file, std::string_view path, const ImageArray& image);

// The most pixels one array can hold: 32768 elements, two for the header.
constexpr int kMaxImagePixels = 2 * (32768 - 2);
// The widest image whose width in bits fits element 0.
constexpr int kMaxImageWidth = 32767 / 8;

bool fitsImageArray(int width, int height);

// pixels holds width x height colour indices, row by row. A size that does
// not fit one array stops with "Overflow".
ImageArray packImage(int width, int height, std::span<const std::uint8_t> pixels);

struct UnpackedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width x height, row by row
};

// The pixels as putImage draws them. An array whose header gives no pixels,
// or which is shorter than its header claims, stops with "Illegal function
// call", as putImage does.
UnpackedImage unpackImage(const ImageArray& image);
