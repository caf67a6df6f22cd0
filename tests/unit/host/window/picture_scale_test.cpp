#include "host/window/picture_scale.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/window/frame_changes.h"

namespace {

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

TEST(FrameChanges, OnlyTheRowsThatDifferAreTakenAndTheWholeAfterAPaletteChange) {
  FrameBuffer frame;
  frame.mode = ScreenMode::Vga13;
  frame.width = 4;
  frame.height = 5;
  frame.pixels.assign(20, 0);
  FrameSnapshot shown;
  FrameChanges first = takeChanges(frame, shown);
  EXPECT_TRUE(first.whole);
  EXPECT_FALSE(takeChanges(frame, shown).any());
  frame.pixels[1 * 4 + 2] = 7;
  frame.pixels[3 * 4 + 0] = 9;
  const FrameChanges rows = takeChanges(frame, shown);
  EXPECT_EQ((std::vector<int>{rows.first, rows.end, rows.whole}), (std::vector<int>{1, 4, 0}));
  EXPECT_EQ(shown.pixels, frame.pixels);
  frame.palette[5].g = 63;
  EXPECT_TRUE(takeChanges(frame, shown).whole);
  EXPECT_EQ(shown.palette[5].g, 63);
}

}  // namespace
