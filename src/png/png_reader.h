// Reading PNG files: of any kind (RGB, RGBA, grey, palette, any bit depth)
// for conversion, and 8-bit palette PNGs back as screens.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/frame_buffer.h"
#include "png/png_image.h"

// libpng's structs, which only the .cpp files see.
struct png_struct_def;
struct png_info_def;
struct PngFault;

// Why a PNG could not be read; the message does not name the file.
struct PngReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An interlaced PNG comes whole only after its last pass, so it is decoded
// whole: larger ones (in decoded bytes: 1 per pixel of a palette PNG, 4 of
// any other) are refused, to keep the memory bounded.
constexpr std::size_t kMaxInterlacedBytes = std::size_t{24} << 20;

// A PNG file decoded one row at a time, in order: palette PNGs (any bit
// depth) as one index per pixel, any other kind as 8-bit sRGB RGBA, not
// premultiplied, exactly as libpng's simplified reading gives it. Throws
// PngReadError.
class PngRows {
 public:
  explicit PngRows(const std::string& path);
  ~PngRows();
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  bool indexed() const { return indexed_; }
  int bitDepth() const { return bitDepth_; }  // of the file, before the rows are widened to bytes
  const std::vector<PngColour>& palette() const { return palette_; }

  // The next row: width indices or width x 4 RGBA bytes; valid until the
  // next call.
  const std::uint8_t* next();
  // A row of a palette PNG's indices as RGBA (tRNS for opacity); an index
  // beyond the PLTE shows as opaque black.
  void indicesToRgba(const std::uint8_t* indices, std::uint8_t* rgba) const;
  // Decodes the rows not yet taken and, for a palette PNG, the end of the
  // file, so that every fault of the file is found.
  void finish();

 private:
  [[noreturn]] void failDecoding();

  std::FILE* file_ = nullptr;
  png_struct_def* png_ = nullptr;
  png_info_def* info_ = nullptr;
  std::unique_ptr<PngFault> fault_;
  int width_ = 0, height_ = 0;
  int bitDepth_ = 0;
  bool indexed_ = false;
  bool interlaced_ = false;
  std::vector<PngColour> palette_;
  std::vector<std::uint8_t> opacity_;  // tRNS of a palette PNG
  std::size_t rowBytes_ = 0;
  std::vector<std::uint8_t> pixels_;   // one row, or the whole of an interlaced image
  int taken_ = 0;
  bool finished_ = false;
};

// The whole image, through PngRows.
PngImage readPngImage(const std::string& path);

// The 6-bit VGA level nearest to an 8-bit PNG level.
int vgaLevelOf(int pngLevel);

// Reads an 8-bit palette PNG back: pixels, size and the palette as 6-bit
// levels (entries missing from a shorter PLTE stay 0). The mode is Vga13 for
// 320x200, Vga12 for 640x480, Text otherwise. Throws std::runtime_error for
// any other kind of PNG or a file that is not a PNG.
FrameSnapshot readIndexedPng(const std::string& path);
