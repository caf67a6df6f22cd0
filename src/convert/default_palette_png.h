// PNG colours as the default palette: a PNG's pixels as default-palette
// indices, and indexed PNGs with the default palette in their PLTE.
#pragma once
#include <array>
#include <filesystem>

#include "convert/conversion.h"
#include "convert/png_reader.h"

// The default palette as 8-bit PNG levels.
const std::array<PngColour, 256>& defaultPngColours();

// The default-palette entry nearest to colour (squared distance in 8-bit
// RGB), the lowest index among equals.
int nearestDefaultColour(PngColour colour);

// Whether the PNG is a palette PNG whose PLTE holds the default palette's
// levels at the same indices (a shorter PLTE: its first entries).
bool hasDefaultPalette(const PngImage& png);

// The PNG's pixels as default-palette indices: the indices themselves for a
// PNG with the default palette, otherwise the nearest colour of each pixel,
// 0 for a fully transparent one.
IndexedImage defaultColoursOf(const PngImage& png);

// The pixels of the PNG file at path, as defaultColoursOf gives them.
IndexedImage readDefaultColours(const std::filesystem::path& path);

// Each pixel repeated scaleX times across and scaleY times down.
IndexedImage scaled(const IndexedImage& image, int scaleX, int scaleY);

// An 8-bit indexed PNG with the default palette in its PLTE.
void writeDefaultPalettePng(const std::filesystem::path& path, const IndexedImage& image);
