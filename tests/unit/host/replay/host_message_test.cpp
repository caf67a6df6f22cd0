/*
 * Checks the message box drawn over the program's picture. stopMessage makes the lines,
 * drawHostMessage paints them into the frame, and messageBox works out the place from the same
 * size and lines, so the two must agree. Frames start filled with colour 7, which tells untouched
 * picture from ink 15 and paper 0.
 */
#include "host/replay/host_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(HostMessageTest, LongLinesAreWrappedAtBlanks) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> wrapped;
  };
  // At width 10, "one two" fits but " three" would make 13. A word of 11 letters is cut after 10,
  // "three four" fits exactly, and an empty line stays.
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
    // The frame is in text mode but still holds graphics pixels; drawing must bring back the mode
    // that fits their size.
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
    // For 320 by 200 this is index 31841: row 99, column 161.
    EXPECT_EQ(frame.pixels[frame.pixels.size() / 2 - width / 2 + 1], 0) << "the box is in the middle";
  }
  // Without a command name the fourth line must still be this one.
  EXPECT_EQ(stopMessage("*Break*", "").at(3), "Enter: start again");
}

// The box messageBox gives is the one drawn: its corners are ink, and the
// picture is just outside them.
TEST(HostMessageTest, TheMessagesBoxIsWhereItIsDrawn) {
  for (const auto& [width, height] : {std::pair{320, 200}, {640, 480}}) {
    FrameBuffer frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(std::size_t(width * height), 7);
    const std::vector<std::string> message = stopMessage("File not found in module PENTRA2  at address 0201:0009", "Load X");
    ASSERT_TRUE(drawHostMessage(frame, message));
    const MessageBox box = messageBox(width, height, message);
    const auto at = [&](int x, int y) { return frame.pixels[std::size_t(y) * width + x]; };
    // The last column and row inside the box, hence the -1: left 10 and width 100 end at 109.
    const int right = box.left + box.width - 1, bottom = box.top + box.height - 1;
    for (const auto& [x, y] : {std::pair{box.left, box.top}, {right, box.top}, {box.left, bottom}, {right, bottom}}) {
      EXPECT_EQ(at(x, y), 15) << width << ": " << x << "," << y;
    }
    // One point beyond each side; the box must keep clear of the frame's edges for these to be
    // picture.
    EXPECT_EQ(at(box.left - 1, box.top), 7) << width;
    EXPECT_EQ(at(right + 1, bottom), 7) << width;
    EXPECT_EQ(at(box.left, box.top - 1), 7) << width;
    EXPECT_EQ(at(right, bottom + 1), 7) << width;
  }
}

}  // namespace
