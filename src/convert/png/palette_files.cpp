/*
 * Produces the default palette in four forms: two text formats, a raw byte table and a swatch PNG.
 * paletteFormatOf picks the form from a file's extension, and paletteFileBytes builds the first
 * three in memory. writePaletteFile sends the swatch to the PNG writer and the others through
 * writeOutputFile, gathering what fails in a Faults that it reports at the end.
 */
#include "convert/png/palette_files.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "convert/png/default_palette_png.h"
#include "convert/nearest_colour.h"
#include "device/upper_case.h"

namespace fs = std::filesystem;

namespace {

// Right-aligns a level with spaces: 7 in width 3 gives two spaces and "7". The number must not
// have more digits than width, as the unsigned subtraction would wrap.
std::string levelText(int level, std::size_t width) {
  std::string text = std::to_string(level);
  return std::string(width - text.size(), ' ') + text;
}

// One line per colour: "  0  42 170\tIndex 5".
std::string gimpPalette() {
  std::string text = "GIMP Palette\nName: Pentra 2\nColumns: 16\n#\n";
  for (std::size_t i = 0; i < 256; ++i) {
    const PngColour& c = defaultPngColours()[i];
    text += levelText(c.r, 3) + " " + levelText(c.g, 3) + " " + levelText(c.b, 3) + "\tIndex " +
            std::to_string(i) + "\n";
  }
  return text;
}

// The header, the version, the count, then "R G B" lines, in CR LF lines.
std::string jascPalette() {
  std::string text = "JASC-PAL\r\n0100\r\n256\r\n";
  for (const PngColour& c : defaultPngColours()) {
    text += std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\r\n";
  }
  return text;
}

// The plain 768-byte form, without the count and transparent index that
// some programs append.
std::string adobeColourTable() {
  std::string bytes;
  for (const PngColour& c : defaultPngColours()) {
    bytes += static_cast<char>(c.r);
    bytes += static_cast<char>(c.g);
    bytes += static_cast<char>(c.b);
  }
  return bytes;
}

void writeFileBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream << bytes;
  // Closing flushes what is still buffered, so the test below also catches a write that fails at
  // the very end.
  stream.close();
  if (!stream) throw std::system_error(errno, std::generic_category(), "write");
}

}  // namespace

std::optional<PaletteFormat> paletteFormatOf(const fs::path& path) {
  std::string extension = upperCase(path.extension().string());
  if (extension == ".GPL") return PaletteFormat::Gimp;
  if (extension == ".PAL") return PaletteFormat::Jasc;
  if (extension == ".ACT") return PaletteFormat::Adobe;
  if (extension == ".PNG") return PaletteFormat::Swatch;
  return std::nullopt;
}

std::string paletteFileBytes(PaletteFormat format) {
  switch (format) {
    case PaletteFormat::Gimp:
      return gimpPalette();
    case PaletteFormat::Jasc:
      return jascPalette();
    case PaletteFormat::Adobe:
      return adobeColourTable();
    case PaletteFormat::Swatch:
      break;
  }
  // A swatch has no bytes here, which is why writePaletteFile must branch to the PNG writer before
  // it calls this function.
  return "";
}

IndexedImage paletteSwatch() {
  IndexedImage image{16, 16, std::vector<std::uint8_t>(256)};
  // Index 37 lands in row 2, column 5, since 37 = 2 x 16 + 5.
  for (std::size_t i = 0; i < 256; ++i) image.pixels[i] = static_cast<std::uint8_t>(i);
  return image;
}

void writePaletteFile(const fs::path& path, PaletteFormat format, Existing existing) {
  Faults faults;
  faults.run(Rank::Output, path, [&] {
    if (format == PaletteFormat::Swatch) {
      writeDefaultPalettePng(path, paletteSwatch(), existing);
      return;
    }
    // The bytes are complete before the output is opened, so the callback has nothing left to do
    // but write them.
    std::string bytes = paletteFileBytes(format);
    writeOutputFile(path, existing, [&](const fs::path& temporary) { writeFileBytes(temporary, bytes); });
  });
  faults.report();
}
