// Scaling an image of square pixels down to the screen, or to the canvas
// inside the editor's frame, with its shape kept: a screen pixel shows 6/5
// as tall as wide, so the height is scaled by 5/6 of what the width is
// scaled by.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "convert/conversion.h"
#include "png/png_image.h"

// Where a fitted image must lie: none (not scaled), the whole screen, or
// the canvas inside the editor's frame.
enum class Fit { None, Screen, Canvas };

// The size of the area an image is fitted to (for None, the screen's).
ImageSize fitArea(Fit fit);

// The size that shows a width x height image of square pixels in its own
// shape, as large as the area takes but never wider than the image:
// width * s by height * s * 5 / 6, rounded, with s at most 1.
ImageSize fittedSize(int width, int height, ImageSize area);

// For each of `to` new pixels along a line of `from`, the old pixels it
// covers and the share of it each covers.
using Coverage = std::vector<std::vector<std::pair<int, float>>>;

// The rows of an image of width x height RGBA pixels at the new size, each
// pixel the average of the area of the image it covers (colours weighted
// by their opacity), made one at a time from the image's rows taken in
// order from sourceRow. Each old row is taken once; one old row scaled
// across and one new row of sums are held.
class FittedRows {
 public:
  FittedRows(int width, int height, ImageSize size, std::function<const std::uint8_t*()> sourceRow);
  // The next new row: size.width RGBA pixels, valid until the next call.
  const std::uint8_t* next();

 private:
  Coverage across_, down_;
  std::function<const std::uint8_t*()> sourceRow_;
  int width_;
  std::vector<float> oldRow_;  // the last old row taken, at the new width
  int oldY_ = -1;
  std::vector<float> sums_;
  std::vector<std::uint8_t> row_;
  int made_ = 0;
};

// The image at the new size, as FittedRows makes it; not indexed.
PngImage resampled(const PngImage& png, ImageSize size);
