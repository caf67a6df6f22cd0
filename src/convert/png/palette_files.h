// The default palette as a file that drawing programs read, so that artists
// can draw with exactly the program's colours (pentra2-pic palette).
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "convert/conversion.h"
#include "convert/host_data_file.h"

enum class PaletteFormat {
  Gimp,    // .gpl: GIMP, Krita, Inkscape, Aseprite
  Jasc,    // .pal: Paint Shop Pro, Aseprite, GrafX2
  Adobe,   // .act: 256 x 3 bytes of red, green and blue
  Swatch,  // .png: 16 x 16 pixels, pixel i of index i, the palette in the PLTE
};

// The format the extension of path names, in any case.
std::optional<PaletteFormat> paletteFormatOf(const std::filesystem::path& path);

// The bytes of a palette file of the default palette, in 8-bit levels as
// the PLTE of converted PNG files holds them; Swatch is a PNG (see below).
std::string paletteFileBytes(PaletteFormat format);

// The 16 x 16 image whose pixel i (row by row) is index i.
IndexedImage paletteSwatch();

// Throws its fault as ConvertError naming path.
void writePaletteFile(const std::filesystem::path& path, PaletteFormat format,
                      Existing existing = Existing::Refuse);
