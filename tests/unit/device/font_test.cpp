#include "device/font.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <span>
#include <vector>

namespace {

using Glyph = std::span<const std::uint8_t>;

Glyph glyph8(int code) { return kFont8x8[code]; }
Glyph glyph16(int code) { return kFont8x16[code]; }

bool isBlank(Glyph g) {
  for (std::uint8_t row : g) {
    if (row != 0) return false;
  }
  return true;
}

bool isFull(Glyph g) {
  for (std::uint8_t row : g) {
    if (row != 0xFF) return false;
  }
  return true;
}

struct Size {
  const char* name;
  Glyph (*glyph)(int code);
};

const Size kSizes[] = {{"8x8", glyph8}, {"8x16", glyph16}};

TEST(Font, BlankAndFullBlock) {
  for (const Size& size : kSizes) {
    SCOPED_TRACE(size.name);
    EXPECT_TRUE(isBlank(size.glyph(' ')));
    EXPECT_TRUE(isBlank(size.glyph(0x00)));
    EXPECT_TRUE(isFull(size.glyph(0xDB)));
  }
}

TEST(Font, GlyphsMissingInTheSourceFontAreDrawn) {
  for (const Size& size : kSizes) {
    for (int code : {int{'A'}, 0x07, 0x0E}) {
      SCOPED_TRACE(testing::Message() << size.name << " code " << code);
      EXPECT_FALSE(isBlank(size.glyph(code)));
    }
  }
}

TEST(Font, PrintableAsciiHasInk) {
  for (const Size& size : kSizes) {
    for (int code = 33; code <= 126; ++code) {
      SCOPED_TRACE(testing::Message() << size.name << " code " << code);
      EXPECT_FALSE(isBlank(size.glyph(code)));
    }
  }
}

// Half blocks split the cell exactly, so a picture built from them has no seams.
TEST(Font, HalfBlocksCoverHalfTheCell) {
  for (const Size& size : kSizes) {
    SCOPED_TRACE(size.name);
    Glyph lower = size.glyph(0xDC);
    Glyph upper = size.glyph(0xDF);
    Glyph left = size.glyph(0xDD);
    Glyph right = size.glyph(0xDE);
    const std::size_t half = lower.size() / 2;
    for (std::size_t row = 0; row < lower.size(); ++row) {
      EXPECT_EQ(lower[row], row < half ? 0x00 : 0xFF) << "row " << row;
      EXPECT_EQ(upper[row], row < half ? 0xFF : 0x00) << "row " << row;
      EXPECT_EQ(left[row], 0xF0) << "row " << row;
      EXPECT_EQ(right[row], 0x0F) << "row " << row;
    }
  }
}

// Which rows reach the left (bit 7) or the right (bit 0) edge of the cell.
std::vector<std::size_t> rowsReaching(Glyph g, std::uint8_t edgeBit) {
  std::vector<std::size_t> rows;
  for (std::size_t row = 0; row < g.size(); ++row) {
    if (g[row] & edgeBit) rows.push_back(row);
  }
  return rows;
}

TEST(Font, SingleLinesRunEdgeToEdge) {
  for (const Size& size : kSizes) {
    SCOPED_TRACE(size.name);
    Glyph horizontal = size.glyph(0xC4);
    std::vector<std::size_t> left = rowsReaching(horizontal, 0x80);
    EXPECT_FALSE(left.empty());
    EXPECT_EQ(left, rowsReaching(horizontal, 0x01));

    Glyph vertical = size.glyph(0xB3);
    EXPECT_NE(vertical.front(), 0);
    EXPECT_EQ(vertical.front(), vertical.back());
  }
}

struct Join {
  int leftCode;
  int rightCode;
};

// Neighbours in a frame: the strokes leaving one cell on the right enter the
// next cell on the left at the same rows.
TEST(Font, BoxCharactersJoinSideBySide) {
  const Join joins[] = {
      {0xDA, 0xC4}, {0xC4, 0xC2}, {0xC2, 0xBF}, {0xC3, 0xC5}, {0xC5, 0xB4},
      {0xC9, 0xCD}, {0xCD, 0xCB}, {0xCB, 0xBB}, {0xCC, 0xCE}, {0xCE, 0xB9},
      {0xD5, 0xD1}, {0xD1, 0xB8}, {0xC6, 0xD8}, {0xD8, 0xB5}, {0xD4, 0xCF},
      {0xD6, 0xD2}, {0xD2, 0xB7}, {0xC7, 0xD7}, {0xD7, 0xB6}, {0xD3, 0xD0},
      {0xC0, 0xC1}, {0xC1, 0xD9}, {0xC8, 0xCA}, {0xCA, 0xBC}, {0xCD, 0xD8},
  };
  for (const Size& size : kSizes) {
    for (const Join& join : joins) {
      SCOPED_TRACE(testing::Message() << size.name << " " << std::hex << join.leftCode << " | "
                                      << join.rightCode);
      std::vector<std::size_t> out = rowsReaching(size.glyph(join.leftCode), 0x01);
      EXPECT_FALSE(out.empty());
      EXPECT_EQ(out, rowsReaching(size.glyph(join.rightCode), 0x80));
    }
  }
}

// Stacked cells: what leaves one cell at the bottom enters the cell below at the top.
TEST(Font, BoxCharactersJoinOneAboveTheOther) {
  const Join stacks[] = {
      {0xDA, 0xB3}, {0xB3, 0xC3}, {0xC3, 0xC0}, {0xC2, 0xC5}, {0xC5, 0xC1},
      {0xC9, 0xBA}, {0xBA, 0xCC}, {0xCC, 0xC8}, {0xCB, 0xCE}, {0xCE, 0xCA},
      {0xD6, 0xBA}, {0xD2, 0xD7}, {0xD7, 0xD0}, {0xD5, 0xB3}, {0xD1, 0xD8},
      {0xD8, 0xCF}, {0xF4, 0xF5},
  };
  for (const Size& size : kSizes) {
    for (const Join& stack : stacks) {
      SCOPED_TRACE(testing::Message() << size.name << " " << std::hex << stack.leftCode
                                      << " over " << stack.rightCode);
      std::uint8_t out = size.glyph(stack.leftCode).back();
      EXPECT_NE(out, 0);
      EXPECT_EQ(out, size.glyph(stack.rightCode).front());
    }
  }
}

// Runs of set pixels in a row: one for a single line's stroke, two for a double line's.
int strokesInRow(std::uint8_t row) {
  int strokes = 0;
  for (int bit = 7; bit >= 0; --bit) {
    bool set = row & (1 << bit);
    bool leftSet = bit < 7 && (row & (1 << (bit + 1)));
    if (set && !leftSet) ++strokes;
  }
  return strokes;
}

// Double lines keep the gap between their two bars at 8x8 too.
TEST(Font, DoubleLinesStayDouble) {
  std::vector<std::size_t> bars = rowsReaching(glyph8(0xCD), 0x80);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_GT(bars[1] - bars[0], 1u);
  for (const Size& size : kSizes) {
    SCOPED_TRACE(size.name);
    EXPECT_EQ(strokesInRow(size.glyph(0xBA).front()), 2);
    EXPECT_EQ(strokesInRow(size.glyph(0xB3).front()), 1);
  }
}

TEST(Font, SmallLettersAndDigitsAreAllDifferent) {
  for (const char* group : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz",
                            "0123456789", "0Oo1Il|5S8B2Z"}) {
    std::set<std::vector<std::uint8_t>> seen;
    for (const char* c = group; *c != '\0'; ++c) {
      Glyph g = glyph8(static_cast<unsigned char>(*c));
      EXPECT_TRUE(seen.insert({g.begin(), g.end()}).second) << "'" << *c << "' repeats a glyph";
    }
  }
}

// The 8x8 cell leaves its last row free below letters without a descender, so
// text lines do not touch.
TEST(Font, LastRowFreeBelowLettersWithoutDescender) {
  for (const char* c = "ABCDEFGHIJKLMNOPRSTUVWXYZabcdefhiklmnorstuvwxz0123456789"; *c != '\0'; ++c) {
    EXPECT_EQ(glyph8(static_cast<unsigned char>(*c))[7], 0) << "'" << *c << "'";
  }
  for (const char* c = "gjpqy"; *c != '\0'; ++c) {
    EXPECT_NE(glyph8(static_cast<unsigned char>(*c))[7], 0) << "'" << *c << "'";
  }
}

}  // namespace
