// PNG colours as the default palette: a PNG's pixels as default-palette
// indices, and indexed PNGs with the default palette in their PLTE.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "convert/colour_set.h"
#include "convert/conversion.h"
#include "convert/host_data_file.h"
#include "convert/png_reader.h"

// The default palette as 8-bit PNG levels.
const std::array<PngColour, 256>& defaultPngColours();

// The allowed default-palette entry nearest to colour (squared distance in
// 8-bit RGB), the lowest index among equals.
int nearestDefaultColour(PngColour colour, const ColourSet& allowed = everyColour());

// nearestDefaultColour of each colour asked for, remembered.
class NearestColours {
 public:
  explicit NearestColours(const ColourSet& allowed) : allowed_(allowed) {}
  std::uint8_t operator()(PngColour colour);

 private:
  ColourSet allowed_;
  std::unordered_map<std::uint32_t, std::uint8_t> known_;
};

// Whether the PNG is a palette PNG whose PLTE holds the default palette's
// levels at the same indices (a shorter PLTE: its first entries).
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

// The PNG's pixels as allowed default-palette indices. A PNG with the
// default palette keeps its indices, and an index that is not allowed
// becomes the nearest allowed colour. Any other PNG takes the nearest
// allowed colour of each pixel, or with dither the dithered colours; a
// fully transparent pixel counts as black.
MappedImage mapColours(const PngImage& png, const ColourMapping& mapping);

// mapColours with every colour allowed and no dithering.
IndexedImage defaultColoursOf(const PngImage& png);

// The pixels of the PNG file at path, as defaultColoursOf gives them.
IndexedImage readDefaultColours(const std::filesystem::path& path);

// Refuses a scaled size beyond kMaxPngPixels.
void requireScaledSize(const IndexedImage& image, int scaleX, int scaleY);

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

// An 8-bit indexed PNG with the default palette in its PLTE, each pixel
// repeated scaleX times across and scaleY times down, written row by row.
void writeDefaultPalettePng(const std::filesystem::path& path, const IndexedImage& image,
                            Existing existing = Existing::Refuse, int scaleX = 1, int scaleY = 1);
