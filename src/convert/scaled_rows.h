// Images scaled up by whole factors, each pixel repeated scaleX times across
// and scaleY times down, a row at a time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "convert/conversion.h"

// Why a width x height image scaled by scaleX x scaleY is too large to
// write (beyond kMaxPngPixels); "" when it is not.
std::string scaledSizeFault(int width, int height, int scaleX, int scaleY);

// A row of width pixels with each pixel repeated scaleX times.
void widenRow(const std::uint8_t* row, int width, int scaleX, std::uint8_t* out);

// The rows of an image with each pixel repeated scaleX times across and
// scaleY times down, made one at a time.
class ScaledRows {
 public:
  ScaledRows(const IndexedImage& image, int scaleX, int scaleY);
  // Row y of the scaled image; valid until the next call.
  const std::uint8_t* at(int y);

 private:
  const IndexedImage& image_;
  int scaleX_, scaleY_;
  std::vector<std::uint8_t> row_;
  int made_ = -1;  // the source row in row_
};

// Each pixel repeated scaleX times across and scaleY times down. For the
// timelapse, which tells the failures of its steps itself: throws
// std::runtime_error (scaledSizeFault) when too large.
IndexedImage scaled(const IndexedImage& image, int scaleX, int scaleY);
