// Animated PNG (APNG) files of 8-bit indexed frames, assembled chunk by chunk
// with zlib (libpng has no APNG support): IHDR, PLTE, acTL, then each frame's
// fcTL with its image data (IDAT for the first, fdAT after), IEND. Every frame
// after the first holds only the rectangle that changed and is drawn over
// the one before it.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "png/png_image.h"

struct AnimationFrame {
  int x = 0, y = 0, width = 0, height = 0;  // the rectangle, in the image
  std::vector<std::uint8_t> pixels;         // width x height colour indices
};

class AnimatedPng {
 public:
  // Frames shown fps times a second, forever.
  AnimatedPng(int width, int height, const std::array<PngColour, 256>& palette, int fps);

  // The first frame is the whole image.
  void addFrame(const AnimationFrame& frame);
  int frames() const { return frames_; }
  // Throws std::runtime_error when the file cannot be written.
  void write(const std::filesystem::path& path) const;

 private:
  int fps_;
  int frames_ = 0;
  std::uint32_t sequence_ = 0;
  std::vector<std::uint8_t> head_;    // IHDR and PLTE
  std::vector<std::uint8_t> chunks_;  // every frame's chunks
};
