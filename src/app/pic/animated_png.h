// Animated PNG (APNG) files of 8-bit indexed frames, assembled chunk by chunk
// with zlib (libpng has no APNG support): IHDR, PLTE, acTL, then each frame's
// fcTL with its image data (IDAT for the first, fdAT after), IEND. Every frame
// after the first holds only the rectangle that changed and is drawn over
// the one before it. Each frame goes to the file as it comes, so the memory
// does not grow with the animation; the count of frames in acTL is written
// over its place at the end.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "png/png_image.h"

struct AnimationFrame {
  int x = 0, y = 0, width = 0, height = 0;  // the rectangle, in the image
  std::vector<std::uint8_t> pixels;         // width x height colour indices
};

class AnimatedPng {
 public:
  // Begins the file at path, a new, empty file (a temporary one: what is
  // not finished is no PNG); frames shown fps times a second, forever.
  // Every step throws std::system_error when the file cannot be written.
  AnimatedPng(const std::filesystem::path& path, int width, int height, const std::array<PngColour, 256>& palette,
              int fps);
  ~AnimatedPng();
  AnimatedPng(const AnimatedPng&) = delete;
  AnimatedPng& operator=(const AnimatedPng&) = delete;

  // The first frame is the whole image.
  void addFrame(const AnimationFrame& frame);
  int frames() const { return frames_; }
  // The end of the file and its count of frames; the file is then closed.
  void finish();

 private:
  void flush();

  struct Deflater;
  std::unique_ptr<Deflater> deflater_;
  int fd_ = -1;
  int fps_;
  int frames_ = 0;
  std::uint32_t sequence_ = 0;
  std::size_t controlAt_ = 0;         // where acTL begins in the file
  std::vector<std::uint8_t> pending_;  // chunks not yet written
};
