// The screen scaled into a window as the GPU path draws it: the largest 4:3
// box, the picture enlarged by a whole factor without smoothing, then
// smoothed down to the box. Per axis each shown pixel is then a blend of at
// most two neighbouring screen pixels, so the CPU path needs only a table
// per axis and the blend of two rows. Knows nothing of SDL.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

struct Box {
  int x = 0, y = 0, w = 0, h = 0;

  bool operator==(const Box&) const = default;
};

// The largest 4:3 box in an output of outWidth x outHeight, centred.
Box fourByThree(int outWidth, int outHeight);

// The whole factor that enlarges a width x height picture at least to the box.
int wholeFactor(int width, int height, const Box& box);

// The pixels of the box that show any of the screen pixels in `area` (in
// screen pixels) of a width x height screen shown in the box.
Box shownPart(const Box& box, int width, int height, const Box& area);

// One shown pixel of an axis: screen pixels first and second mixed with
// second's weight in 256ths.
struct AxisTap {
  int first = 0;
  int second = 0;
  std::uint32_t weight = 0;
};

// The taps of `shown` pixels showing `source` pixels enlarged by `factor`
// and smoothed (linear filtering, edges clamped) down to `shown`.
std::vector<AxisTap> axisTaps(int source, int shown, int factor);

// Two 32-bit pixels of four 8-bit channels mixed channel by channel, b with
// weight 0..256 in 256ths, rounded.
inline std::uint32_t mixPixels(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t evens = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8) & 0xFF00FFu;
  const std::uint32_t odds = (((a >> 8) & 0xFF00FFu) * keep + ((b >> 8) & 0xFF00FFu) * weight + 0x800080u) & 0xFF00FF00u;
  return evens | odds;
}

// n when `taps` show each screen pixel as n plain copies (nothing mixed),
// else 0: the whole-factor case that repeatPixels draws.
int plainRepeat(const std::vector<AxisTap>& taps);

// A screen row of colour indices filtered through column taps, each index
// shown as colours[index]: out[i] from taps[i].
void filterRow(const std::uint8_t* indices, const std::uint32_t* colours, std::span<const AxisTap> taps,
               std::uint32_t* out);

// What filterRow gives for taps of plainRepeat n: count screen pixels from
// indices, each as n copies.
void repeatPixels(const std::uint8_t* indices, const std::uint32_t* colours, int count, int n, std::uint32_t* out);

// count pixels of rows a and b mixed with b's weight, as mixPixels mixes
// each.
void mixRows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight, int count, std::uint32_t* out);
