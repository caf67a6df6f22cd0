// PNG colours as the default palette: a PNG's pixels as default-palette
// indices, and indexed PNGs with the default palette in their PLTE.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "convert/colour_set.h"
#include "convert/conversion.h"
#include "convert/floyd_steinberg.h"
#include "convert/host_data_file.h"
#include "png/png_image.h"

// The default palette as 8-bit PNG levels.
const std::array<PngColour, 256>& defaultPngColours();

// The allowed default-palette entry nearest to colour (squared distance in
// 8-bit RGB), the lowest index among equals.
int nearestDefaultColour(PngColour colour, const ColourSet& allowed = everyColour());

// nearestDefaultColour of each colour asked for, remembered in a table of
// fixed size (a colour takes the place of the one before it in its slot),
// so that dithering's many colours take no more memory.
class NearestColours {
 public:
  explicit NearestColours(const ColourSet& allowed);
  std::uint8_t operator()(PngColour colour);

 private:
  static constexpr int kSlotBits = 18;
  static constexpr std::uint32_t kNoColour = 0xFFFFFFFF;
  ColourSet allowed_;
  std::vector<std::uint32_t> colours_;
  std::vector<std::uint8_t> nearest_;
};

// Whether a PLTE holds the default palette's levels at the same indices (a
// shorter PLTE: its first entries).
bool isDefaultPalette(const std::vector<PngColour>& palette);

// Whether the PNG is a palette PNG with the default palette.
bool hasDefaultPalette(const PngImage& png);

// How the colours of a PNG become default-palette indices.
struct ColourMapping {
  ColourSet allowed = everyColour();
  bool dither = false;  // error diffusion instead of the nearest colour alone
};

struct MappedImage {
  IndexedImage image;
  std::size_t remapped = 0;  // pixels of a default-palette PNG whose index is not allowed
};

// Rows of a PNG as allowed default-palette indices, one at a time in
// order. A PNG with the default palette keeps its indices (rows of
// indices), and an index that is not allowed becomes the nearest allowed
// colour. Any other PNG (rows of RGBA) takes the nearest allowed colour of
// each pixel, or with dither the dithered colours; a fully transparent
// pixel counts as black.
class ColourRows {
 public:
  ColourRows(int width, bool keepIndices, const ColourMapping& mapping);
  void map(const std::uint8_t* row, std::uint8_t* indices);
  // Kept indices that were not allowed, so far.
  std::size_t remapped() const { return remapped_; }

 private:
  int width_;
  bool keepIndices_;
  ColourSet allowed_;
  NearestColours nearest_;
  std::uint8_t transparent_;
  std::optional<FloydSteinberg> dither_;
  std::size_t remapped_ = 0;
};

// The PNG's pixels as ColourRows makes them (indices kept for a PNG with
// the default palette).
MappedImage mapColours(const PngImage& png, const ColourMapping& mapping);

// mapColours with every colour allowed and no dithering.
IndexedImage defaultColoursOf(const PngImage& png);

// Refuses a scaled size beyond kMaxPngPixels.
void requireScaledSize(int width, int height, int scaleX, int scaleY);

// A row of width pixels with each pixel repeated scaleX times.
void widenRow(const std::uint8_t* row, int width, int scaleX, std::uint8_t* out);

// The rows of an image with each pixel repeated scaleX times across and
// scaleY times down, made one at a time.
class ScaledRows {
 public:
  ScaledRows(const IndexedImage& image, int scaleX, int scaleY);
  // Row y of the scaled image; valid until the next call.
  const std::uint8_t* at(int y);

 private:
  const IndexedImage& image_;
  int scaleX_, scaleY_;
  std::vector<std::uint8_t> row_;
  int made_ = -1;  // the source row in row_
};

// Each pixel repeated scaleX times across and scaleY times down.
IndexedImage scaled(const IndexedImage& image, int scaleX, int scaleY);

// Refuses with the PNG writer's fault about the temporary file it wrote,
// told without the temporary name (the caller names the output).
[[noreturn]] void refuseWriting(const std::runtime_error& fault, const std::filesystem::path& temporary);

// An 8-bit indexed PNG with the default palette in its PLTE, each pixel
// repeated scaleX times across and scaleY times down, written row by row.
void writeDefaultPalettePng(const std::filesystem::path& path, const IndexedImage& image,
                            Existing existing = Existing::Refuse, int scaleX = 1, int scaleY = 1);
