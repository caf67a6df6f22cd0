#include "host/replay/host_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(HostMessageTest, LongLinesAreWrappedAtBlanks) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> wrapped;
  };
  const std::vector<Case> cases{
      {{"short"}, {"short"}},
      {{"one two three"}, {"one two", "three"}},
      {{"abcdefghijk"}, {"abcdefghij", "k"}},
      {{"", "one two three four"}, {"", "one two", "three four"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapLines(c.lines, 10), c.wrapped) << c.lines.back();
}

// The last graphics screen comes back with the box over it; without one
// there is nothing to draw on.
TEST(HostMessageTest, TheMessageIsDrawnOverTheLastGraphicsScreen) {
  FrameBuffer never;
  EXPECT_FALSE(drawHostMessage(never, {"x"}));
  for (const auto& [width, height, mode] : {std::tuple{320, 200, ScreenMode::Vga13}, {640, 480, ScreenMode::Vga12}}) {
    FrameBuffer frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(std::size_t(width * height), 7);
    frame.mode = ScreenMode::Text;
    const std::uint64_t changes = frame.changes;
    ASSERT_TRUE(drawHostMessage(frame, stopMessage("*Break*", "circle")));
    EXPECT_EQ(frame.mode, mode);
    EXPECT_GT(frame.changes, changes);
    // Ink, paper, and the picture around the box.
    const auto count = [&](std::uint8_t colour) { return std::count(frame.pixels.begin(), frame.pixels.end(), colour); };
    EXPECT_GT(count(15), 0);
    EXPECT_GT(count(0), count(15));
    EXPECT_EQ(frame.pixels[0], 7);
    EXPECT_EQ(frame.pixels[frame.pixels.size() / 2 - width / 2 + 1], 0) << "the box is in the middle";
  }
  EXPECT_EQ(stopMessage("*Break*", "").at(3), "Enter: start again");
}

}  // namespace
