/*
 * Checks the indexed PNG writer by writing snapshots to the test temp directory, reading them back
 * with the matching reader and comparing mode, size, pixels and palette. The level test covers the
 * conversion between 6-bit and 8-bit palette levels on its own. The remaining tests cover a
 * snapshot with only palette entries set, and paths or contents that must end in
 * std::runtime_error.
 */
#include "png/indexed_png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "device/palette.h"
#include "png/png_reader.h"

namespace {

std::string tempPath(const std::string& name) {
  return (std::filesystem::path(testing::TempDir()) / name).string();
}

TEST(PngLevelTest, SixBitLevelsSpanTheEightBitRange) {
  struct Case {
    int vga, png;
  };
  // The pairs fit vga * 4 + vga / 16: 42 gives 168 + 2 = 170, and 63 gives 252 + 3 = 255.
  for (auto [vga, png] : {Case{0, 0}, Case{1, 4}, Case{21, 85}, Case{32, 130}, Case{42, 170},
                          Case{62, 251}, Case{63, 255}}) {
    EXPECT_EQ(eightBitLevel(vga), png) << vga;
    EXPECT_EQ(vgaLevelOf(png), vga) << png;
  }
  for (int v = 0; v < 64; ++v) EXPECT_EQ(vgaLevelOf(eightBitLevel(v)), v);
}

FrameSnapshot sampleScreen(int width, int height) {
  FrameSnapshot frame;
  frame.mode = width == 320 ? ScreenMode::Vga13 : ScreenMode::Vga12;
  frame.width = width;
  frame.height = height;
  frame.pixels.resize(std::size_t(width) * height);
  // A row of 320 advances i * 7 by 2240, which is 192 modulo 256, so without i / 320 every fourth
  // row would be the same and a misplaced row could pass.
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  for (int i = 0; i < 256; ++i) {
    // Red and green repeat every 64 entries, but blue tells them apart: entries 0 and 64 differ
    // only in blue, 0 against 16.
    frame.palette[i] = Rgb6{static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(63 - i % 64),
                            static_cast<std::uint8_t>(i / 4)};
  }
  return frame;
}

TEST(PngWriterTest, ReadsBackTheSamePixelsAndPalette) {
  for (auto [width, height] : {std::pair{320, 200}, std::pair{640, 480}}) {
    FrameSnapshot screen = sampleScreen(width, height);
    std::string path = tempPath("screen.png");
    writeIndexedPng(path, screen);
    FrameSnapshot back = readIndexedPng(path);
    EXPECT_EQ(back.mode, screen.mode);
    EXPECT_EQ(back.width, width);
    EXPECT_EQ(back.height, height);
    EXPECT_EQ(back.pixels, screen.pixels);
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(back.palette[i].r, screen.palette[i].r) << i;
      EXPECT_EQ(back.palette[i].g, screen.palette[i].g) << i;
      EXPECT_EQ(back.palette[i].b, screen.palette[i].b) << i;
    }
  }
}

TEST(PngWriterTest, TextModeGivesABlankScreenInTheCurrentPalette) {
  FrameSnapshot text;
  text.palette[0] = Rgb6{0, 0, 42};
  text.palette[5] = Rgb6{63, 21, 0};
  std::string path = tempPath("text.png");
  writeIndexedPng(path, text);
  FrameSnapshot back = readIndexedPng(path);
  EXPECT_EQ(back.width, 320);
  EXPECT_EQ(back.height, 200);
  EXPECT_EQ(back.pixels, std::vector<std::uint8_t>(320 * 200, 0));
  EXPECT_EQ(back.palette[0].b, 42);
  EXPECT_EQ(back.palette[5].r, 63);
  EXPECT_EQ(back.palette[5].g, 21);
}

TEST(PngWriterTest, AnUnwritablePathThrows) {
  EXPECT_THROW(writeIndexedPng(tempPath("no/such/folder/x.png"), sampleScreen(320, 200)),
               std::runtime_error);
}

TEST(PngReaderTest, RefusesFilesThatAreNotIndexedPngs) {
  std::string path = tempPath("not.png");
  // The temporary stream closes at the end of this statement, before the reader opens the file.
  std::ofstream(path) << "not a png at all";
  EXPECT_THROW(readIndexedPng(path), std::runtime_error);
  EXPECT_THROW(readIndexedPng(tempPath("missing.png")), std::runtime_error);
}

}  // namespace
