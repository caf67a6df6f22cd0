#include "convert/nearest_colour.h"

#include <algorithm>

#include "device/palette.h"

namespace {

// The squared distances from a level to the nearest and farthest level of
// lo..hi.
int nearestSquare(int level, int lo, int hi) {
  const int d = level < lo ? lo - level : level > hi ? level - hi : 0;
  return d * d;
}

int farthestSquare(int level, int lo, int hi) {
  const int d = std::max(level - lo, hi - level);
  return d * d;
}

}  // namespace

const std::array<PngColour, 256>& defaultPngColours() {
  static const std::array<PngColour, 256> colours = eightBitPalette(defaultPalette());
  return colours;
}

int nearestDefaultColour(PngColour colour, const ColourSet& allowed) { return NearestColours(allowed)(colour); }

NearestColours::NearestColours(const ColourSet& allowed)
    : allowed_(allowed), colours_(defaultPngColours()), cells_(std::size_t{1} << (3 * kCellsBits)) {}

void NearestColours::listCandidates(std::size_t cell) {
  constexpr int kMask = (1 << kCellsBits) - 1;
  const int lo[3] = {static_cast<int>(cell >> (2 * kCellsBits)) << kCellBits,
                     static_cast<int>((cell >> kCellsBits) & kMask) << kCellBits,
                     static_cast<int>(cell & kMask) << kCellBits};
  constexpr int kWidth = (1 << kCellBits) - 1;
  auto square = [&](const PngColour& entry, int (*of)(int, int, int)) {
    return of(entry.r, lo[0], lo[0] + kWidth) + of(entry.g, lo[1], lo[1] + kWidth) +
           of(entry.b, lo[2], lo[2] + kWidth);
  };
  int bound = 1 << 30;  // no point of the cell is farther than this from its nearest entry
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    if (allowed_.test(i)) bound = std::min(bound, square(colours_[i], farthestSquare));
  }
  Cell& listed = cells_[cell];
  listed.first = static_cast<std::uint32_t>(candidates_.size());
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    if (!allowed_.test(i) || square(colours_[i], nearestSquare) > bound) continue;
    // An entry of the same colour as one listed before it never wins a tie.
    auto same = [&](const Candidate& before) { return before.colour == colours_[i]; };
    if (std::none_of(candidates_.begin() + listed.first, candidates_.end(), same)) {
      candidates_.push_back(Candidate{colours_[i], static_cast<std::uint8_t>(i)});
    }
  }
  listed.count = static_cast<std::uint16_t>(candidates_.size() - listed.first);
  listed.listed = true;
}
