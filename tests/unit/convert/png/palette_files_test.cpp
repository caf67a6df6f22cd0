// The default palette written as palette files reads back as the palette:
// each format parsed here as a drawing program reads it.
#include "convert/png/palette_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "device/palette.h"
#include "png/png_reader.h"
#include "file_bytes.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The fields are int so that >> reads decimal numbers; into an 8-bit type it would read single
// characters. The defaulted comparison lets whole vectors be checked with EXPECT_EQ.
struct Levels {
  int r, g, b;
  bool operator==(const Levels&) const = default;
};

// The default palette in 8-bit levels, worked out from its 6-bit ones.
std::vector<Levels> expectedLevels() {
  std::vector<Levels> levels;
  for (const Rgb6& c : defaultPalette()) levels.push_back({eightBitLevel(c.r), eightBitLevel(c.g), eightBitLevel(c.b)});
  return levels;
}

// The last line needs its end too: "a\r\nb\r\n" gives "a" and "b", while an unfinished tail fails
// the test and is dropped. Splitting on "\n" leaves a stray CR in the line, where the header
// comparison would catch it.
std::vector<std::string> linesOf(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t next = text.find(end, at);
    EXPECT_NE(next, std::string::npos) << "a line without its end";
    if (next == std::string::npos) break;
    lines.push_back(text.substr(at, next - at));
    at = next + end.size();
  }
  return lines;
}

// GIMP: the header, "Name:", "Columns:", comments, then "R G B<tab>name".
std::vector<Levels> readGimp(const std::string& text) {
  std::vector<std::string> lines = linesOf(text, "\n");
  // EXPECT is used in these readers because gtest's ASSERT macros need a function returning void.
  EXPECT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "GIMP Palette");
  std::vector<Levels> levels;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.starts_with("Name:") || line.starts_with("Columns:") || line.starts_with("#")) continue;
    std::istringstream in(line);
    Levels c{};
    in >> c.r >> c.g >> c.b;
    EXPECT_FALSE(in.fail()) << line;
    // Three numbers padded to width 3 with a space between take 3 + 1 + 3 + 1 + 3 = 11 characters,
    // so the tab stands at position 11.
    EXPECT_EQ(line.find('\t'), 11u) << line;
    levels.push_back(c);
  }
  return levels;
}

// JASC: "JASC-PAL", "0100", the count, then "R G B", in CR LF lines.
std::vector<Levels> readJasc(const std::string& text) {
  std::vector<std::string> lines = linesOf(text, "\r\n");
  // Three header lines and 256 colours make 259.
  EXPECT_EQ(lines.size(), 259u);
  EXPECT_EQ(lines[0], "JASC-PAL");
  EXPECT_EQ(lines[1], "0100");
  EXPECT_EQ(lines[2], "256");
  std::vector<Levels> levels;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    Levels c{};
    std::string rest;
    in >> c.r >> c.g >> c.b;
    EXPECT_FALSE(in.fail()) << lines[i];
    // Reading a further word must fail, so nothing but blanks may follow the third number.
    EXPECT_FALSE(in >> rest) << lines[i];
    levels.push_back(c);
  }
  return levels;
}

std::vector<Levels> readAdobe(const std::string& bytes) {
  EXPECT_EQ(bytes.size(), 768u);
  std::vector<Levels> levels;
  // 256 colours of three raw bytes make the 768, with no header. The i + 2 test keeps a broken
  // triple at the end from being read past the string.
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
    // Without the casts, a level such as 170 would turn negative where char is signed.
    levels.push_back({static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(bytes[i + 1]),
                      static_cast<unsigned char>(bytes[i + 2])});
  }
  return levels;
}

// The swatch: 16 x 16 palette pixels, pixel i of index i; its colour is the level.
std::vector<Levels> readSwatch(const fs::path& path) {
  PngImage png = readPngImage(path.string());
  EXPECT_TRUE(png.indexed);
  EXPECT_EQ(png.width, 16);
  EXPECT_EQ(png.height, 16);
  std::vector<Levels> levels;
  for (std::size_t i = 0; i < png.indices.size(); ++i) {
    EXPECT_EQ(png.indices[i], i);
    // Each pixel has four bytes in rgba, so entry i starts at 4 * i; the fourth byte is not
    // compared.
    const std::uint8_t* p = &png.rgba[4 * i];
    levels.push_back({p[0], p[1], p[2]});
  }
  return levels;
}

TEST(PaletteFilesTest, EachFormatReadsBackAsTheDefaultPalette) {
  TempFolder folder;
  struct Case {
    std::string name;
    PaletteFormat format;
  };
  // The mixed-case names also check that the extension is matched whatever its case.
  for (const Case& c : {Case{"pentra2.gpl", PaletteFormat::Gimp}, Case{"PENTRA2.PAL", PaletteFormat::Jasc},
                        Case{"pentra2.act", PaletteFormat::Adobe}, Case{"swatch.Png", PaletteFormat::Swatch}}) {
    ASSERT_EQ(paletteFormatOf(c.name), c.format) << c.name;
    fs::path path = folder / c.name;
    writePaletteFile(path, c.format);
    std::string bytes = bytesOf(path);
    std::vector<Levels> levels = c.format == PaletteFormat::Gimp    ? readGimp(bytes)
                                 : c.format == PaletteFormat::Jasc  ? readJasc(bytes)
                                 : c.format == PaletteFormat::Adobe ? readAdobe(bytes)
                                                                    : readSwatch(path);
    EXPECT_EQ(levels, expectedLevels()) << c.name;
    // Spot checks of the levels themselves: black, blue, white, the grey run, the last entries.
    ASSERT_EQ(levels.size(), 256u);
    // These literal levels do not pass through eightBitLevel, so a wrong conversion there shows up
    // even if expectedLevels has the same error.
    EXPECT_EQ(levels[1], (Levels{0, 0, 170})) << c.name;
    EXPECT_EQ(levels[15], (Levels{255, 255, 255})) << c.name;
    EXPECT_EQ(levels[23], (Levels{97, 97, 97})) << c.name;
    EXPECT_EQ(levels[255], (Levels{0, 0, 0})) << c.name;
  }
  // Exactly the four palette files may be in the folder, so a leftover helper file fails the test.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 4);
}

TEST(PaletteFilesTest, OnlyTheFourExtensionsNameAFormat) {
  // Only the last extension counts, so "p.gpl.bak" names no format; "gpl" has no dot, and ".pal"
  // is a bare name without an extension by the std::filesystem rule.
  for (const char* name : {"p.txt", "p", "gpl", "p.gpl.bak", "p.aco", ".pal"}) {
    EXPECT_FALSE(paletteFormatOf(name)) << name;
  }
}

}  // namespace
