// The picture of the minimal window programs (minimal_sdl.cpp,
// minimal_x11.cpp), the references beside pentra2's figures in
// window_probe.sh: 320x200 colour indices and a 256-colour palette, shown in
// a 960x720 window, and the least scaling that fills it: each pixel 3 wide,
// each row 3 or 4 tall, nearest, no smoothing.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 720;
constexpr int kFramesPerSecond = 70;
// The rows an animation frame changes, about those pentra2's title changes.
constexpr int kBandTop = 25;
constexpr int kBandRows = 150;

struct Picture {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kWidth * kHeight, 1);
  std::array<std::uint32_t, 256> colours{};
  int changedTop = 0;
  int changedRows = kHeight;

  Picture() {
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | std::uint32_t(i) * 0x010203u;
  }

  // Key presses flip a 20x10 block, as a cursor move and its number do.
  void flipBlock() {
    for (int y = 100; y < 110; ++y) {
      for (int x = 150; x < 170; ++x) pixels[y * kWidth + x] ^= 0xFFu;
    }
    changedTop = 100;
    changedRows = 10;
  }

  // A frame of animation: the band's pattern shifts by one pixel.
  void animate(int frame, bool wholePicture) {
    const int top = wholePicture ? 0 : kBandTop;
    const int rows = wholePicture ? kHeight : kBandRows;
    for (int y = top; y < top + rows; ++y) {
      for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = std::uint8_t((x + frame) ^ y);
    }
    changedTop = top;
    changedRows = rows;
  }
};

// The first window row that shows picture row y (row j shows picture row
// j * kHeight / kWindowHeight).
inline int firstWindowRow(int y) { return (y * kWindowHeight + kHeight - 1) / kHeight; }

struct WindowRows {
  int top = 0, end = 0;
};

// The picture's changed rows into 32-bit window pixels (`pitch` bytes a
// row): each picture row's colours looked up 3 wide into its first window
// row, copied to the others. Says which window rows changed.
inline WindowRows scaleChangedRows(const Picture& picture, std::uint8_t* window, int pitch) {
  constexpr int kScale = kWindowWidth / kWidth;
  const int end = picture.changedTop + picture.changedRows;
  for (int y = picture.changedTop; y < end; ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(window + firstWindowRow(y) * pitch);
    const std::uint8_t* in = picture.pixels.data() + y * kWidth;
    for (int x = 0; x < kWidth; ++x) std::fill_n(out + x * kScale, kScale, picture.colours[in[x]]);
    for (int copy = firstWindowRow(y) + 1; copy < firstWindowRow(y + 1); ++copy) {
      std::memcpy(window + copy * pitch, out, kWindowWidth * 4);
    }
  }
  return WindowRows{firstWindowRow(picture.changedTop), firstWindowRow(end)};
}
