#include "host/window/picture_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "host/window/frame_changes.h"

namespace {

std::vector<int> areaOf(const ScreenArea& area) { return {area.left, area.top, area.right, area.bottom}; }

TEST(PictureScale, FourByThreeBoxIsCentredAndAsLargeAsFits) {
  struct Case {
    int width, height;
    Box box;
  };
  for (const Case& c : std::vector<Case>{{960, 720, {0, 0, 960, 720}},
                                         {1280, 1024, {0, 32, 1280, 960}},
                                         {800, 500, {66, 0, 667, 500}},
                                         {1100, 900, {0, 37, 1100, 825}}}) {
    const Box box = fourByThree(c.width, c.height);
    EXPECT_EQ((std::vector<int>{box.x, box.y, box.w, box.h}), (std::vector<int>{c.box.x, c.box.y, c.box.w, c.box.h}))
        << c.width << "x" << c.height;
  }
}

TEST(PictureScale, WholeFactorCoversTheBox) {
  EXPECT_EQ(wholeFactor(320, 200, Box{0, 0, 960, 720}), 4);  // 3 across, 3.6 down
  EXPECT_EQ(wholeFactor(640, 480, Box{0, 0, 960, 720}), 2);
  EXPECT_EQ(wholeFactor(640, 480, Box{0, 0, 640, 480}), 1);
  EXPECT_EQ(wholeFactor(640, 480, Box{0, 0, 320, 240}), 1);
}

// The window pixels that show a screen area: every one that takes any of
// its pixels, within the screen's box.
TEST(PictureScale, AShownPartCoversTheAreasPixels) {
  struct Case {
    Box box;
    Box area;
    Box shown;
  };
  for (const Case& c : std::vector<Case>{{{0, 0, 960, 720}, {0, 0, 320, 200}, {0, 0, 960, 720}},
                                         {{0, 0, 960, 720}, {8, 10, 16, 5}, {24, 36, 48, 18}},
                                         {{0, 32, 1280, 960}, {1, 1, 1, 1}, {4, 36, 4, 6}},
                                         {{66, 0, 667, 500}, {300, 190, 40, 40}, {691, 475, 42, 25}}}) {
    const Box shown = shownPart(c.box, 320, 200, c.area);
    EXPECT_EQ(shown, c.shown) << shown.x << " " << shown.y << " " << shown.w << " " << shown.h;
  }
}

// 2 pixels enlarged 3 times (texels a a a b b b) shown as 4: the centres
// fall at texels 0.25, 1.75, 3.25 and 4.75; only the second lies between
// an a and a b texel.
TEST(PictureScale, TapsMixOnlyWhereTheSampleFallsBetweenTwoScreenPixels) {
  const std::vector<AxisTap> taps = axisTaps(2, 4, 3);
  ASSERT_EQ(taps.size(), 4u);
  const std::vector<std::vector<int>> expected = {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}};
  // 1.75 lies between texels 1 and 2, both a; 3.25 between 3 and 4, both b.
  for (std::size_t i = 0; i < taps.size(); ++i) {
    EXPECT_EQ((std::vector<int>{taps[i].first, taps[i].second, int(taps[i].weight)}), expected[i]) << i;
  }
  // Shown at its own size a screen is copied; enlarged 2 times to 3 pixels
  // the middle one is an even mix, and the edges are clamped.
  for (const AxisTap& tap : axisTaps(5, 5, 1)) EXPECT_EQ(tap.weight, 0u);
  const std::vector<AxisTap> half = axisTaps(2, 3, 2);
  EXPECT_EQ((std::vector<int>{half[1].first, half[1].second, int(half[1].weight)}), (std::vector<int>{0, 1, 128}));
  EXPECT_EQ((std::vector<int>{half[0].first, half[0].second, half[2].first, half[2].second}),
            (std::vector<int>{0, 0, 1, 1}));
}

TEST(PictureScale, MixPixelsBlendsEachByteRounded) {
  EXPECT_EQ(mixPixels(0xFF000000u, 0x00FFFFFFu, 0), 0xFF000000u);
  EXPECT_EQ(mixPixels(0xFF000000u, 0x00FFFFFFu, 256), 0x00FFFFFFu);
  EXPECT_EQ(mixPixels(0xFF00FF00u, 0x00FF00FFu, 128), 0x80808080u);
  EXPECT_EQ(mixPixels(0x0A141E28u, 0x0A141E28u, 77), 0x0A141E28u);
  EXPECT_EQ(mixPixels(0x00000000u, 0x00000003u, 64), 0x00000001u);  // 0.75 rounds up
}

// Whole-factor columns: each screen pixel shown as n plain copies.
TEST(PictureScale, PlainRepeatFindsColumnsThatOnlyCopy) {
  struct Case {
    int source, shown, factor, repeat;
  };
  for (const Case& c : std::vector<Case>{{320, 960, 4, 3},   // 960x720
                                         {320, 1280, 4, 4},  // 1280x1024
                                         {640, 1280, 2, 2},
                                         {320, 1600, 5, 5},
                                         {5, 5, 1, 1},
                                         {2, 4, 3, 2},
                                         {640, 960, 2, 0},
                                         {320, 667, 3, 0},  // 800x500
                                         {320, 1100, 4, 0},
                                         {320, 961, 4, 0}}) {
    EXPECT_EQ(plainRepeat(axisTaps(c.source, c.shown, c.factor)), c.repeat)
        << c.source << " -> " << c.shown << " x" << c.factor;
  }
}

// Colour indices and colours drawn at random, the same every run.
struct Screen {
  std::vector<std::uint8_t> indices;
  std::vector<std::uint32_t> colours = std::vector<std::uint32_t>(256);

  explicit Screen(int width) : indices(std::size_t(width)) {
    std::mt19937 random(width);
    for (std::uint8_t& index : indices) index = std::uint8_t(random());
    for (std::uint32_t& colour : colours) colour = std::uint32_t(random());
  }
};

// The obvious row: each shown pixel its tap's two screen pixels mixed.
std::vector<std::uint32_t> slowRow(const Screen& screen, const std::vector<AxisTap>& taps) {
  std::vector<std::uint32_t> row;
  for (const AxisTap& tap : taps) {
    row.push_back(mixPixels(screen.colours[screen.indices[std::size_t(tap.first)]],
                            screen.colours[screen.indices[std::size_t(tap.second)]], tap.weight));
  }
  return row;
}

// filterRow over all columns and over parts of them, and repeatPixels where
// the columns only copy, against the obvious row.
TEST(PictureScale, FastRowsGiveTheObviousRow) {
  struct Case {
    int source, shown, factor;
  };
  for (const Case& c : std::vector<Case>{{320, 960, 4},
                                         {320, 1280, 4},
                                         {640, 1280, 2},
                                         {320, 1600, 5},
                                         {5, 5, 1},
                                         {640, 960, 2},
                                         {320, 667, 3},
                                         {320, 1100, 4},
                                         {640, 1440, 3},
                                         {7, 3, 1}}) {
    const std::vector<AxisTap> taps = axisTaps(c.source, c.shown, c.factor);
    const Screen screen(c.source);
    const std::vector<std::uint32_t> expected = slowRow(screen, taps);
    for (const auto& [from, to] :
         std::vector<std::pair<int, int>>{{0, c.shown}, {1, c.shown / 2}, {c.shown / 3, c.shown}}) {
      std::vector<std::uint32_t> row(std::size_t(to - from));
      filterRow(screen.indices.data(), screen.colours.data(), std::span(taps).subspan(from, to - from), row.data());
      EXPECT_TRUE(std::equal(row.begin(), row.end(), expected.begin() + from))
          << c.source << " -> " << c.shown << " columns " << from << ".." << to;
    }
    const int n = plainRepeat(taps);
    if (n == 0) continue;
    for (const auto& [left, right] : std::vector<std::pair<int, int>>{{0, c.source}, {1, c.source / 2 + 1}}) {
      std::vector<std::uint32_t> row(std::size_t((right - left) * n));
      repeatPixels(screen.indices.data() + left, screen.colours.data(), right - left, n, row.data());
      EXPECT_TRUE(std::equal(row.begin(), row.end(), expected.begin() + left * n))
          << c.source << " -> " << c.shown << " pixels " << left << ".." << right;
    }
  }
}

// Each byte (a (256 - w) + b w + 128) / 256, whatever the count and the
// rows' alignment.
TEST(PictureScale, MixRowsMixesEveryByteOfEveryPixel) {
  const Screen screen(64);
  const std::uint32_t* a = screen.colours.data() + 1;
  const std::uint32_t* b = screen.colours.data() + 100;
  for (int count : {0, 1, 3, 4, 5, 7, 8, 13, 150}) {
    for (std::uint32_t weight : {0u, 1u, 77u, 128u, 200u, 255u, 256u}) {
      std::vector<std::uint32_t> out(std::size_t(count) + 1, 0);
      mixRows(a, b, weight, count, out.data() + 1);
      for (int i = 0; i < count; ++i) {
        std::uint32_t expected = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          const std::uint32_t x = (a[i] >> shift) & 0xFF, y = (b[i] >> shift) & 0xFF;
          expected |= ((x * (256 - weight) + y * weight + 128) >> 8) << shift;
        }
        ASSERT_EQ(out[std::size_t(i) + 1], expected) << "count " << count << " weight " << weight << " pixel " << i;
      }
    }
  }
  std::vector<std::uint32_t> out(8);
  mixRows(a, a, 77, 8, out.data());
  EXPECT_TRUE(std::equal(out.begin(), out.end(), a));
}

// Each run of changed rows is one area over the columns that changed in any
// of its rows; an unchanged row between two changes parts them.
TEST(FrameChanges, OnlyThePixelsThatDifferAreTakenAndTheWholeAfterAPaletteChange) {
  FrameBuffer frame;
  frame.mode = ScreenMode::Vga13;
  frame.width = 4;
  frame.height = 5;
  frame.pixels.assign(20, 0);
  FrameSnapshot shown;
  const FrameChanges first = *takeChanges(frame, shown);
  EXPECT_TRUE(first.whole);
  ASSERT_EQ(first.areas.size(), 1u);
  EXPECT_EQ(areaOf(first.areas[0]), (std::vector<int>{0, 0, 4, 5}));
  EXPECT_FALSE(takeChanges(frame, shown)->any());
  struct Case {
    std::vector<std::pair<int, int>> changed;  // x, y
    std::vector<std::vector<int>> areas;       // left, top, right, bottom
  };
  for (const Case& c : std::vector<Case>{
           {{{2, 1}, {0, 3}}, {{2, 1, 3, 2}, {0, 3, 1, 4}}},
           {{{2, 1}, {0, 2}, {3, 2}}, {{0, 1, 4, 3}}},
           {{{1, 4}, {2, 4}}, {{1, 4, 3, 5}}},
           {{{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}}, {{3, 0, 4, 5}}},
       }) {
    for (const auto& [x, y] : c.changed) ++frame.pixels[std::size_t(y * 4 + x)];
    const FrameChanges changes = *takeChanges(frame, shown);
    EXPECT_FALSE(changes.whole);
    std::vector<std::vector<int>> areas;
    for (const ScreenArea& area : changes.areas) areas.push_back(areaOf(area));
    EXPECT_EQ(areas, c.areas);
    EXPECT_EQ(shown.pixels, frame.pixels);
  }
  frame.palette[5].g = 63;
  EXPECT_TRUE(takeChanges(frame, shown)->whole);
  EXPECT_EQ(shown.palette[5].g, 63);
}

// The changed columns of a row as wide as a few words and a bit more, from
// either end.
TEST(FrameChanges, TheColumnsOfAChangedRowRunFromItsFirstToItsLastChangedPixel) {
  constexpr int kWidth = 37;
  FrameBuffer frame;
  frame.mode = ScreenMode::Vga13;
  frame.width = kWidth;
  frame.height = 2;
  frame.pixels.assign(2 * kWidth, 0);
  FrameSnapshot shown;
  takeChanges(frame, shown);
  struct Case {
    std::vector<int> changed;
    int left, right;
  };
  for (const Case& c : std::vector<Case>{{{0}, 0, 1},
                                         {{36}, 36, 37},
                                         {{7}, 7, 8},
                                         {{8}, 8, 9},
                                         {{7, 8}, 7, 9},
                                         {{28, 29}, 28, 30},
                                         {{3, 30}, 3, 31},
                                         {{0, 36}, 0, 37},
                                         {{15, 16, 17}, 15, 18}}) {
    for (int x : c.changed) ++frame.pixels[std::size_t(kWidth + x)];
    const FrameChanges changes = *takeChanges(frame, shown);
    ASSERT_EQ(changes.areas.size(), 1u);
    EXPECT_EQ(areaOf(changes.areas[0]), (std::vector<int>{c.left, 1, c.right, 2})) << c.changed.front();
    EXPECT_EQ(shown.pixels, frame.pixels);
  }
}

}  // namespace
