// The order in which a picture file holds its pixels: the interior of the
// frame rectangle row by row, left to right, in the 32-bit float steps the
// program takes, so that fractional bounds give exactly the columns and
// rows it stores. Without an interior column every step starts a new row,
// from the second row on.
#pragma once
#include "storage/save_box.h"

class PictureWalk {
 public:
  // Stands before the first pixel; step() reaches it.
  explicit PictureWalk(const SaveBox& box) : box_(box), x_(box.minX), y_(box.minY + 1) {}

  // One column right, or the first column of the next row.
  void step() {
    x_ = x_ + 1;
    if (x_ > box_.maxX - 1) nextRow();
  }
  void nextRow() {
    y_ = y_ + 1;
    x_ = box_.minX + 1;
  }
  // The writer stops here; the reader goes on into the rows below.
  bool pastLastRow() const { return y_ > box_.maxY - 1; }

  float x() const { return x_; }
  float y() const { return y_; }

 private:
  SaveBox box_;
  float x_;
  float y_;
};
