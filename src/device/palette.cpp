/*
 * Holds the standard colours in 6-bit levels, builds the 256-entry palette from them and converts
 * such colours to 8-bit levels. The palette is laid out as 16 standard colours, 16 greys and nine
 * hue runs computed by runColour. It is built once and shared by reference, while the conversions
 * return new values.
 */
#include "device/palette.h"

namespace {

constexpr std::array<Rgb6, 16> kStandard{{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};

constexpr std::array<std::uint8_t, 16> kGreys{0,  5,  8,  11, 14, 17, 20, 24,
                                              28, 32, 36, 40, 45, 50, 56, 63};

// The levels climb from low through a, b and c to high, though high is listed first.
struct HueRun {
  std::uint8_t high, low, a, b, c;
};

// Nine runs of 24 colours, each once around the hue circle.
constexpr std::array<HueRun, 9> kRuns{{
    {63, 0, 16, 31, 47},
    {63, 31, 39, 47, 55},
    {63, 45, 49, 54, 58},
    {28, 0, 7, 14, 21},
    {28, 14, 17, 21, 24},
    {28, 20, 22, 24, 26},
    {16, 0, 4, 8, 12},
    {16, 8, 10, 12, 14},
    {16, 11, 12, 13, 15},
}};

// Entry k of a run: one channel at a time rises to high or falls to low,
// in the order red rises, blue falls, green rises, red falls, blue rises,
// green falls.
Rgb6 runColour(const HueRun& run, int k) {
  const std::uint8_t up[5] = {run.low, run.a, run.b, run.c, run.high};
  auto rising = [&](int i) { return up[i]; };
  auto falling = [&](int i) { return up[4 - i]; };
  // Each phase covers four entries and stops one step short of its end level, which the next phase
  // supplies as its first entry, so no colour repeats. In the first run k = 3 gives {47, 0, 63}, k
  // = 4 {63, 0, 63} and k = 5 {63, 0, 47}.
  int phase = k / 4;
  int i = k % 4;
  const std::uint8_t H = run.high, L = run.low;
  switch (phase) {
    case 0: return {rising(i), L, H};
    case 1: return {H, L, falling(i)};
    case 2: return {H, rising(i), L};
    case 3: return {falling(i), H, L};
    case 4: return {L, H, rising(i)};
    default: return {L, falling(i), H};
  }
}

std::array<Rgb6, 256> makeDefaultPalette() {
  std::array<Rgb6, 256> palette{};
  for (int i = 0; i < 16; ++i) palette[i] = kStandard[i];
  for (int i = 0; i < 16; ++i) palette[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
  for (int run = 0; run < 9; ++run) {
    for (int k = 0; k < 24; ++k) palette[32 + run * 24 + k] = runColour(kRuns[run], k);
  }
  return palette;  // 248..255 stay black
}

}  // namespace

const std::array<Rgb6, 16>& standardColours() { return kStandard; }

const std::array<Rgb6, 256>& defaultPalette() {
  // Built on the first call; later calls return the same array.
  static const std::array<Rgb6, 256> palette = makeDefaultPalette();
  return palette;
}

Rgb8 eightBitColour(const Rgb6& colour) {
  // Levels 21, 42 and 63 become 85, 170 and 255.
  return Rgb8{static_cast<std::uint8_t>(eightBitLevel(colour.r)), static_cast<std::uint8_t>(eightBitLevel(colour.g)),
              static_cast<std::uint8_t>(eightBitLevel(colour.b))};
}

std::array<Rgb8, 256> eightBitPalette(const std::array<Rgb6, 256>& palette) {
  std::array<Rgb8, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = eightBitColour(palette[i]);
  return colours;
}
