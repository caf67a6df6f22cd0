// Scaling an image of square pixels down to the screen with its shape kept:
// a screen pixel shows 6/5 as tall as wide, so the height is scaled by 5/6
// of what the width is scaled by.
#pragma once
#include "convert/png_reader.h"

struct ImageSize {
  int width = 0;
  int height = 0;
};

// The size that shows a width x height image of square pixels in its own
// shape, as large as the screen takes but never wider than the image:
// width * s by height * s * 5 / 6, rounded, with s at most 1.
ImageSize fittedSize(int width, int height);

// The image at the new size, each pixel the average of the area of the
// image it covers (colours weighted by their opacity); not indexed.
PngImage resampled(const PngImage& png, ImageSize size);
