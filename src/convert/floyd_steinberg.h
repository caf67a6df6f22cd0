// Error diffusion: a PNG's colours as default-palette indices whose mix
// comes nearer to the image than the nearest colour of each pixel alone.
#pragma once
#include <cstdint>
#include <vector>

#include "convert/nearest_colour.h"

// Floyd-Steinberg dithering, one row at a time: each pixel takes the
// nearest colour to its own plus the error spread to it, and passes on its
// own error, 7/16 to the next pixel of its row and 3/16, 5/16 and 1/16 to
// the three below. Rows are taken in turn left to right and right to left
// (serpentine), so the error does not drift to one side. Error that would
// leave the image is dropped. A fully transparent pixel becomes
// `transparent` and passes on nothing. Only this row's and the next row's
// error are held.
class FloydSteinberg {
 public:
  explicit FloydSteinberg(int width);
  // The next row's width RGBA pixels as indices.
  void mapRow(const std::uint8_t* rgba, std::uint8_t* indices, NearestColours& nearest,
              std::uint8_t transparent);

 private:
  float& errorAt(std::vector<float>& row, int x, int channel);

  int width_;
  int y_ = 0;
  // The error carried into this row and the next, per column and channel,
  // with one column of room on either side.
  std::vector<float> thisRow_;
  std::vector<float> nextRow_;
};
