/*
 * Shrinks an image by averaging areas, after working out the size it should shrink to. The weights
 * for both directions are computed once, when FittedRows is constructed. Each call of next then
 * pulls just the old rows it still needs, squeezes them across and adds them up by their vertical
 * shares. Calls must therefore run from the top row down, at most once per new row. resampled
 * drives this loop over an image held in memory.
 */
#include "convert/screen_fit.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "convert/conversion.h"
#include "storage/canvas_frame.h"

namespace {

// The shown height of a screen pixel over its width.
constexpr double kPixelTallness = 6.0 / 5.0;
constexpr int kChannels = 4;  // red, green and blue times opacity, opacity

// Shares of one new pixel add up to about 1. From 5 to 2 the ratio is 2.5: pixel 0 takes old 0, 1
// and 2 at 0.4, 0.4 and 0.2, pixel 1 takes old 2, 3 and 4 at 0.2, 0.4 and 0.4.
Coverage coverage(int from, int to) {
  double ratio = static_cast<double>(from) / to;
  Coverage result(static_cast<std::size_t>(to));
  for (int i = 0; i < to; ++i) {
    double start = i * ratio;
    double end = (i + 1) * ratio;
    // The bound by from matters when rounding puts the last end slightly past the image.
    for (int old = static_cast<int>(start); old < from && old < end; ++old) {
      double share = (std::min(end, old + 1.0) - std::max(start, static_cast<double>(old))) / ratio;
      if (share > 0) result[static_cast<std::size_t>(i)].emplace_back(old, static_cast<float>(share));
    }
  }
  return result;
}

}  // namespace

ImageSize fitArea(Fit fit) {
  if (fit == Fit::Canvas) return ImageSize{kCanvasInterior.width, kCanvasInterior.height};
  return ImageSize{kScreenWidth, kScreenHeight};
}

// For 640x480 in an area of 320x200, s is min(1, 0.5, 240 / 480) = 0.5, giving 320x200. The clamp
// keeps a very flat or narrow image at least one pixel thick.
ImageSize fittedSize(int width, int height, ImageSize area) {
  double s = std::min({1.0, static_cast<double>(area.width) / width,
                       area.height * kPixelTallness / height});
  auto rounded = [](double v, int most) { return std::clamp(static_cast<int>(std::lround(v)), 1, most); };
  return ImageSize{rounded(width * s, area.width), rounded(height * s / kPixelTallness, area.height)};
}

FittedRows::FittedRows(int width, int height, ImageSize size,
                       std::function<const std::uint8_t*()> sourceRow)
    : across_(coverage(width, size.width)), down_(coverage(height, size.height)),
      sourceRow_(std::move(sourceRow)), width_(size.width),
      oldRow_(static_cast<std::size_t>(size.width) * kChannels),
      sums_(oldRow_.size()), row_(static_cast<std::size_t>(size.width) * 4) {}

const std::uint8_t* FittedRows::next() {
  const auto& down = down_[static_cast<std::size_t>(made_++)];
  std::fill(sums_.begin(), sums_.end(), 0.0f);
  for (auto [old, share] : down) {
    // Across first: the old row at the new width.
    while (oldY_ < old) {
      const std::uint8_t* source = sourceRow_();
      // A row that is passed over is still taken, since the source only moves forward. A row
      // shared by two new rows stays in oldRow_ and is not taken again.
      if (++oldY_ < old) continue;
      std::fill(oldRow_.begin(), oldRow_.end(), 0.0f);
      for (int x = 0; x < width_; ++x) {
        float* sum = &oldRow_[static_cast<std::size_t>(x) * kChannels];
        for (auto [column, part] : across_[static_cast<std::size_t>(x)]) {
          const std::uint8_t* p = &source[static_cast<std::size_t>(column) * 4];
          float opacity = p[3] / 255.0f * part;
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * opacity;
          sum[3] += opacity;
        }
      }
    }
    for (std::size_t i = 0; i < sums_.size(); ++i) sums_[i] += oldRow_[i] * share;
  }
  auto level = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  for (int x = 0; x < width_; ++x) {
    const float* sum = &sums_[static_cast<std::size_t>(x) * kChannels];
    std::uint8_t* out = &row_[static_cast<std::size_t>(x) * 4];
    out[3] = level(sum[3] * 255.0f);
    out[0] = out[1] = out[2] = 0;
    if (out[3] == 0) continue;
    // Dividing by the summed opacity undoes the weighting: half opaque 200 and half transparent
    // sums to 100 at 0.5, so the colour stays 200 instead of darkening.
    for (int c = 0; c < 3; ++c) out[c] = level(sum[c] / sum[3]);
  }
  return row_.data();
}

PngImage resampled(const PngImage& png, ImageSize size) {
  std::size_t taken = 0;
  const std::size_t rowBytes = static_cast<std::size_t>(png.width) * 4;
  // The counter picks the row, so this relies on FittedRows asking for each row once and in order.
  FittedRows rows(png.width, png.height, size, [&] { return &png.rgba[rowBytes * taken++]; });
  PngImage result;
  result.width = size.width;
  result.height = size.height;
  result.rgba.reserve(static_cast<std::size_t>(size.width) * size.height * 4);
  for (int y = 0; y < size.height; ++y) {
    const std::uint8_t* row = rows.next();
    result.rgba.insert(result.rgba.end(), row, row + static_cast<std::size_t>(size.width) * 4);
  }
  return result;
}
