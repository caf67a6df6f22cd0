// Reading PNG files: of any kind (RGB, RGBA, grey, palette, any bit depth)
// for conversion, and 8-bit palette PNGs back as screens.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/frame_buffer.h"

struct PngColour {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width x height x 4, 8-bit sRGB, not premultiplied
  // Palette PNGs only (any bit depth): the index of each pixel and the PLTE.
  bool indexed = false;
  std::vector<std::uint8_t> indices;
  std::vector<PngColour> palette;
};

// Why a PNG could not be read; the message does not name the file.
struct PngReadError : std::runtime_error {
  enum class Kind { Missing, NotPng, TooLarge, Broken };
  PngReadError(Kind kind, const std::string& message) : std::runtime_error(message), kind(kind) {}
  Kind kind;
};

// Larger images are refused before their pixels are decoded.
constexpr std::size_t kMaxPngPixels = std::size_t{1} << 26;

PngImage readPngImage(const std::string& path);

// Reads an 8-bit palette PNG back: pixels, size and the palette as 6-bit
// levels (entries missing from a shorter PLTE stay 0). The mode is Vga13 for
// 320x200, Vga12 for 640x480, Text otherwise. Throws std::runtime_error for
// any other kind of PNG or a file that is not a PNG.
FrameSnapshot readIndexedPng(const std::string& path);
