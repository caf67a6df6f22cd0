/*
 * Enlarges indexed images by whole factors. ScaledRows makes output rows on request, widening a
 * source row once and handing it out again for its repeats; scaled collects them into a whole
 * image after scaledSizeFault has passed the size.
 */
#include "convert/scaled_rows.h"

#include <algorithm>
#include <stdexcept>

#include "png/png_image.h"

std::string scaledSizeFault(int width, int height, int scaleX, int scaleY) {
  // Widened to long long before multiplying, so that a product too big for int is still compared
  // correctly.
  long long scaledWidth = static_cast<long long>(width) * scaleX;
  long long scaledHeight = static_cast<long long>(height) * scaleY;
  if (scaledWidth * scaledHeight <= static_cast<long long>(kMaxPngPixels)) return "";
  return "too large when scaled: " + sizeText(scaledWidth, scaledHeight) + " pixels";
}

void widenRow(const std::uint8_t* row, int width, int scaleX, std::uint8_t* out) {
  // fill_n returns the position after its run, where the next pixel starts: pixels 5 7 with scaleX
  // 3 become 5 5 5 7 7 7.
  for (int x = 0; x < width; ++x) out = std::fill_n(out, scaleX, row[x]);
}

ScaledRows::ScaledRows(const IndexedImage& image, int scaleX, int scaleY)
    : image_(image), scaleX_(scaleX), scaleY_(scaleY),
      row_(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(scaleX)) {}

const std::uint8_t* ScaledRows::at(int y) {
  // With scaleY 3, output rows 3, 4 and 5 all come from source row 1.
  const int source = y / scaleY_;
  const std::uint8_t* pixels = rowOf(image_, source);
  if (scaleX_ == 1) return pixels;
  // made_ remembers which source row is in row_, so repeats cost nothing. The returned pointer's
  // contents change once another source row is asked for.
  if (source != made_) {
    widenRow(pixels, image_.width, scaleX_, row_.data());
    made_ = source;
  }
  return row_.data();
}

IndexedImage scaled(const IndexedImage& image, int scaleX, int scaleY) {
  std::string fault = scaledSizeFault(image.width, image.height, scaleX, scaleY);
  if (!fault.empty()) throw std::runtime_error(fault);
  ScaledRows rows(image, scaleX, scaleY);
  return imageOfRows(image.width * scaleX, image.height * scaleY, [&](int y) { return rows.at(y); });
}
