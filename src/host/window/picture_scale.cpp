#include "host/window/picture_scale.h"

#include <algorithm>
#include <cmath>

Box fourByThree(int outWidth, int outHeight) {
  Box box{0, 0, outWidth, outHeight};
  if (outWidth * 3 > outHeight * 4) {
    box.w = (outHeight * 4 + 1) / 3;
  } else {
    box.h = (outWidth * 3 + 2) / 4;
  }
  box.x = (outWidth - box.w) / 2;
  box.y = (outHeight - box.h) / 2;
  return box;
}

int wholeFactor(int width, int height, const Box& box) {
  const double needed = std::max(double(box.w) / width, double(box.h) / height);
  return std::max(1, static_cast<int>(std::ceil(needed)));
}

// Linear filtering samples the enlarged picture (source * factor texels) at
// each shown pixel's centre, between the two nearest texel centres.
std::vector<AxisTap> axisTaps(int source, int shown, int factor) {
  const int texels = source * factor;
  std::vector<AxisTap> taps(static_cast<std::size_t>(std::max(shown, 0)));
  for (int i = 0; i < shown; ++i) {
    const double at = (i + 0.5) * texels / shown - 0.5;
    const double below = std::floor(at);
    const int left = std::clamp(static_cast<int>(below), 0, texels - 1);
    const int right = std::clamp(static_cast<int>(below) + 1, 0, texels - 1);
    AxisTap& tap = taps[std::size_t(i)];
    tap.first = left / factor;
    tap.second = right / factor;
    tap.weight = tap.first == tap.second ? 0 : static_cast<std::uint32_t>(std::lround((at - below) * 256));
  }
  return taps;
}

void filterRow(const std::uint8_t* indices, const std::uint32_t* colours, const std::vector<AxisTap>& columns,
              std::uint32_t* out) {
  for (const AxisTap& tap : columns) {
    *out++ = mixPixels(colours[indices[tap.first]], colours[indices[tap.second]], tap.weight);
  }
}

void mixRows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight, int count, std::uint32_t* out) {
  if (weight == 0 || a == b) {
    std::copy(a, a + count, out);
    return;
  }
  for (int i = 0; i < count; ++i) out[i] = mixPixels(a[i], b[i], weight);
}
