#include "convert/screen_fit.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "convert/conversion.h"

namespace {

// The shown height of a screen pixel over its width.
constexpr double kPixelTallness = 6.0 / 5.0;
constexpr int kChannels = 4;  // red, green and blue times opacity, opacity

// For each of `to` new pixels along a line of `from`, the old pixels it
// covers and the share of it each covers.
std::vector<std::vector<std::pair<int, float>>> coverage(int from, int to) {
  double ratio = static_cast<double>(from) / to;
  std::vector<std::vector<std::pair<int, float>>> result(static_cast<std::size_t>(to));
  for (int i = 0; i < to; ++i) {
    double start = i * ratio;
    double end = (i + 1) * ratio;
    for (int old = static_cast<int>(start); old < from && old < end; ++old) {
      double share = (std::min(end, old + 1.0) - std::max(start, static_cast<double>(old))) / ratio;
      if (share > 0) result[static_cast<std::size_t>(i)].emplace_back(old, static_cast<float>(share));
    }
  }
  return result;
}

}  // namespace

ImageSize fittedSize(int width, int height) {
  double s = std::min({1.0, static_cast<double>(kScreenWidth) / width,
                       kScreenHeight * kPixelTallness / height});
  auto rounded = [](double v, int most) { return std::clamp(static_cast<int>(std::lround(v)), 1, most); };
  return ImageSize{rounded(width * s, kScreenWidth), rounded(height * s / kPixelTallness, kScreenHeight)};
}

PngImage resampled(const PngImage& png, ImageSize size) {
  const auto across = coverage(png.width, size.width);
  const auto down = coverage(png.height, size.height);
  // Across first: every row of the image at the new width.
  std::vector<float> rows(static_cast<std::size_t>(png.height) * size.width * kChannels, 0.0f);
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      float* sum = &rows[(static_cast<std::size_t>(y) * size.width + x) * kChannels];
      for (auto [old, share] : across[static_cast<std::size_t>(x)]) {
        const std::uint8_t* p = &png.rgba[(static_cast<std::size_t>(y) * png.width + old) * 4];
        float opacity = p[3] / 255.0f * share;
        for (int c = 0; c < 3; ++c) sum[c] += p[c] * opacity;
        sum[3] += opacity;
      }
    }
  }
  PngImage result;
  result.width = size.width;
  result.height = size.height;
  result.rgba.resize(static_cast<std::size_t>(size.width) * size.height * 4);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      float sum[kChannels] = {};
      for (auto [old, share] : down[static_cast<std::size_t>(y)]) {
        const float* row = &rows[(static_cast<std::size_t>(old) * size.width + x) * kChannels];
        for (int c = 0; c < kChannels; ++c) sum[c] += row[c] * share;
      }
      std::uint8_t* out = &result.rgba[(static_cast<std::size_t>(y) * size.width + x) * 4];
      auto level = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
      out[3] = level(sum[3] * 255.0f);
      if (out[3] == 0) continue;
      for (int c = 0; c < 3; ++c) out[c] = level(sum[c] / sum[3]);
    }
  }
  return result;
}
