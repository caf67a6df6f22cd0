/*
 * Works out where a 4:3 picture sits in an output and turns rows of colour indices into shown
 * pixels. axisTaps builds the table for one axis; filterRow draws a row through it, or
 * repeatPixels does when plainRepeat finds plain copies, and mixRows blends two finished rows.
 * Nothing is kept between calls, and the caller provides every output buffer.
 */
#include "host/window/picture_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

Box fourByThree(int outWidth, int outHeight) {
  Box box{0, 0, outWidth, outHeight};
  // Cross-multiplied to stay in integers, and the shortened side is rounded to nearest: 1920x1080
  // gives 5760 > 4320, so w = 4321 / 3 = 1440 and x = 240.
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
  // The axis that needs more decides: 640x480 in 1440x1080 needs 2.25, so 3. An empty box still
  // gives 1; width and height must not be 0.
  const double needed = std::max(double(box.w) / width, double(box.h) / height);
  return std::max(1, static_cast<int>(std::ceil(needed)));
}

Box shownPart(const Box& box, int width, int height, const Box& area) {
  // Near edges round down and far edges up, so partly covered pixels count: with 320 shown as
  // 1440, column 1 spans 4.5 to 9 and gives 4 to 9.
  const auto from = [](int at, int shown, int source) { return int(std::floor(double(at) * shown / source)); };
  const auto to = [](int at, int shown, int source) { return int(std::ceil(double(at) * shown / source)); };
  const int left = from(std::clamp(area.x, 0, width), box.w, width);
  const int top = from(std::clamp(area.y, 0, height), box.h, height);
  const int right = to(std::clamp(area.x + area.w, 0, width), box.w, width);
  const int bottom = to(std::clamp(area.y + area.h, 0, height), box.h, height);
  return Box{box.x + left, box.y + top, right - left, bottom - top};
}

// Linear filtering samples the enlarged picture (source * factor texels) at
// each shown pixel's centre, between the two nearest texel centres.
std::vector<AxisTap> axisTaps(int source, int shown, int factor) {
  const int texels = source * factor;
  std::vector<AxisTap> taps(static_cast<std::size_t>(std::max(shown, 0)));
  for (int i = 0; i < shown; ++i) {
    // For source 2, factor 2, shown 3, pixel 1 lands at 1.5 * 4 / 3 - 0.5 = 1.5: texels 1 and 2,
    // screen pixels 0 and 1, weight 128.
    const double at = (i + 0.5) * texels / shown - 0.5;
    const double below = std::floor(at);
    const int left = std::clamp(static_cast<int>(below), 0, texels - 1);
    const int right = std::clamp(static_cast<int>(below) + 1, 0, texels - 1);
    AxisTap& tap = taps[std::size_t(i)];
    tap.first = left / factor;
    tap.second = right / factor;
    // Two texels of the same screen pixel need no blend; the 0 lets filterRow and plainRepeat
    // treat it as a copy.
    tap.weight = tap.first == tap.second ? 0 : static_cast<std::uint32_t>(std::lround((at - below) * 256));
  }
  return taps;
}

int plainRepeat(const std::vector<AxisTap>& taps) {
  // The run showing pixel 0 proposes n, and the loop below checks it against the whole table. An
  // empty table leaves n at 0 and returns before the modulo.
  int n = 0;
  while (n < int(taps.size()) && taps[std::size_t(n)].first == 0 && taps[std::size_t(n)].weight == 0) ++n;
  if (n == 0 || taps.size() % std::size_t(n) != 0) return 0;
  for (std::size_t i = 0; i < taps.size(); ++i) {
    if (taps[i].first != int(i) / n || taps[i].weight != 0) return 0;
  }
  return n;
}

void filterRow(const std::uint8_t* indices, const std::uint32_t* colours, std::span<const AxisTap> taps,
               std::uint32_t* out) {
  for (const AxisTap& tap : taps) {
    const std::uint32_t first = colours[indices[tap.first]];
    *out++ = tap.weight == 0 ? first : mixPixels(first, colours[indices[tap.second]], tap.weight);
  }
}

namespace {

// With n known to the compiler the copies are plain stores.
template <int N>
void repeatEach(const std::uint8_t* indices, const std::uint32_t* colours, int count, std::uint32_t* out) {
  for (int x = 0; x < count; ++x, out += N) std::fill_n(out, N, colours[indices[x]]);
}

}  // namespace

void repeatPixels(const std::uint8_t* indices, const std::uint32_t* colours, int count, int n, std::uint32_t* out) {
  switch (n) {
    case 1:
      return repeatEach<1>(indices, colours, count, out);
    case 2:
      return repeatEach<2>(indices, colours, count, out);
    case 3:
      return repeatEach<3>(indices, colours, count, out);
    case 4:
      return repeatEach<4>(indices, colours, count, out);
  }
  for (int x = 0; x < count; ++x, out += n) std::fill_n(out, n, colours[indices[x]]);
}

namespace {

// Four pixels in eight 16-bit lanes (GCC's and Clang's vector types, plain
// SSE2 or NEON code): each lane holds two channels, mixed as mixPixels
// mixes its even and its odd bytes.
using Lanes = std::uint16_t __attribute__((vector_size(16)));
constexpr int kLanePixels = sizeof(Lanes) / sizeof(std::uint32_t);

}  // namespace

void mixRows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight, int count, std::uint32_t* out) {
  if (weight == 0 || a == b) {
    std::copy(a, a + count, out);
    return;
  }
  const Lanes keep = Lanes{} + std::uint16_t(256 - weight);
  const Lanes bWeight = Lanes{} + std::uint16_t(weight);
  int i = 0;
  for (; i + kLanePixels <= count; i += kLanePixels) {
    Lanes x, y;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    // The weights add up to 256, so a lane reaches at most 255 * 256 + 128 = 65408 and cannot
    // overflow 16 bits.
    const Lanes evens = ((x & 0xFF) * keep + (y & 0xFF) * bWeight + 0x80) >> 8;
    const Lanes odds = ((x >> 8) * keep + (y >> 8) * bWeight + 0x80) & 0xFF00;
    const Lanes mixed = evens | odds;
    std::memcpy(out + i, &mixed, sizeof mixed);
  }
  // The last one to three pixels, with the same rounding as the lanes.
  for (; i < count; ++i) out[i] = mixPixels(a[i], b[i], weight);
}
