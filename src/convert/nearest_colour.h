// The default palette's colour nearest to a PNG's colour, among the allowed
// ones.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "convert/colour_set.h"
#include "png/png_image.h"

// The default palette as 8-bit PNG levels.
const std::array<PngColour, 256>& defaultPngColours();

// The allowed default-palette entry nearest to colour (squared distance in
// 8-bit RGB), the lowest index among equals; 0 when none is allowed.
int nearestDefaultColour(PngColour colour, const ColourSet& allowed = everyColour());

// nearestDefaultColour of each colour asked for. The RGB cube is cut into
// cells of 8 x 8 x 8 levels, and each cell, the first time a colour in it
// is asked for, lists the allowed entries that can be nearest to some point
// of it: those no farther from the cell at their nearest than the entry
// whose farthest point of the cell is nearest (an entry equal to one
// before it in the palette is left out: it never wins a tie). A colour is
// then compared with its cell's few entries only (about three on average).
// The cells take 256 KB whatever the image, and their lists 4 bytes an
// entry.
class NearestColours {
 public:
  explicit NearestColours(const ColourSet& allowed);

  std::uint8_t operator()(PngColour colour) {
    const std::size_t cell = (std::size_t{colour.r} >> kCellBits << (2 * kCellsBits)) |
                             (std::size_t{colour.g} >> kCellBits << kCellsBits) | (colour.b >> kCellBits);
    if (!cells_[cell].listed) listCandidates(cell);
    const Cell& found = cells_[cell];
    // The distance and then the index, in one number: the least is the
    // nearest entry, the lowest index among equals. The start is farther
    // than any entry, with index 0 for a cell that lists none.
    int best = 1 << 30;
    for (std::uint32_t k = found.first; k != found.first + found.count; ++k) {
      const PngColour& entry = candidates_[k].colour;
      const int dr = entry.r - colour.r, dg = entry.g - colour.g, db = entry.b - colour.b;
      const int ranked = (dr * dr + dg * dg + db * db) << 8 | candidates_[k].index;
      best = std::min(best, ranked);
    }
    return static_cast<std::uint8_t>(best);
  }
  // The default palette's colour of an index, as defaultPngColours().
  const PngColour& colourOf(std::uint8_t index) const { return colours_[index]; }

 private:
  static constexpr int kCellBits = 3;  // a cell is 8 levels wide
  static constexpr int kCellsBits = 8 - kCellBits;

  struct Candidate {
    PngColour colour;
    std::uint8_t index;
  };
  struct Cell {
    std::uint32_t first = 0;  // its entries in candidates_
    std::uint16_t count = 0;
    bool listed = false;
  };

  void listCandidates(std::size_t cell);

  ColourSet allowed_;
  std::array<PngColour, 256> colours_;
  std::vector<Cell> cells_;
  std::vector<Candidate> candidates_;  // each cell's in turn
};
