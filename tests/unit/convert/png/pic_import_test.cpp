// How from-png turns an image into the program's colours and places it:
// allowed colours, dithering, fitting to the screen, off-screen warnings,
// names in a picture folder, and outputs that exist already.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "convert/colour_set.h"
#include "convert/colour_rows.h"
#include "convert/nearest_colour.h"
#include "convert/host_data_file.h"
#include "convert/picture_names.h"
#include "convert/png/picture_png.h"
#include "convert/screen_fit.h"
#include "file_bytes.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// An RGBA image whose pixel (x, y) is colourAt(x, y), opaque.
template <typename ColourAt>
PngImage rgbImage(int width, int height, ColourAt colourAt) {
  PngImage png;
  png.width = width;
  png.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      PngColour c = colourAt(x, y);
      png.rgba.insert(png.rgba.end(), {c.r, c.g, c.b, 255});
    }
  }
  return png;
}

ColourSet setOf(std::initializer_list<int> indices) {
  ColourSet set;
  for (int i : indices) set.set(static_cast<std::size_t>(i));
  return set;
}

ColourSet rangeOf(int first, int last) {
  ColourSet set;
  for (int i = first; i <= last; ++i) set.set(static_cast<std::size_t>(i));
  return set;
}

TEST(ColourListTest, IndicesAndRangesWithCommas) {
  struct Case {
    std::string text;
    std::optional<ColourSet> set;
  };
  for (const Case& c : {
           Case{"1-250", rangeOf(1, 250)},
           Case{"0,16-31", rangeOf(16, 31) | setOf({0})},
           Case{"7", setOf({7})},
           Case{"0-255", everyColour()},
           Case{" 3 , 5-6 ", setOf({3, 5, 6})},
           Case{"9,9,8-9", setOf({8, 9})},
           Case{"", std::nullopt},
           Case{"256", std::nullopt},
           Case{"-1", std::nullopt},
           Case{"31-16", std::nullopt},
           Case{"1-", std::nullopt},
           Case{"1,,2", std::nullopt},
           Case{"1-2-3", std::nullopt},
           Case{"red", std::nullopt},
           Case{"1.5", std::nullopt},
       }) {
    EXPECT_EQ(parseColourList(c.text), c.set) << '"' << c.text << '"';
  }
}

TEST(AllowedColoursTest, NearestAmongTheAllowedOnly) {
  struct Case {
    PngColour colour;
    ColourSet allowed;
    int index;
  };
  for (auto [colour, allowed, index] : {
           Case{{0, 0, 0}, rangeOf(1, 250), 16},         // 0 is not allowed; 16 is black too
           Case{{255, 255, 255}, rangeOf(16, 31), 31},   // the white of the grey run
           Case{{255, 0, 0}, setOf({1, 2, 4}), 4},       // dark red nearest of blue, green, red
           Case{{255, 0, 0}, rangeOf(0, 255), 40},
       }) {
    EXPECT_EQ(nearestDefaultColour(colour, allowed), index)
        << int(colour.r) << "," << int(colour.g) << "," << int(colour.b);
  }
}

// Three gradients 256 wide: in each, plain nearest mapping paints bands of
// one colour, and dithering mixes more than one colour into every band
// whose average stays the gradient's. No pixel takes a colour outside the
// allowed set.
TEST(DitherTest, AGradientMixesColoursInEveryBand) {
  struct Case {
    const char* name;
    PngColour (*colourAt)(int x);
    ColourSet allowed;
  };
  const Case cases[] = {
      {"grey, greys only", [](int x) { return PngColour{std::uint8_t(x), std::uint8_t(x), std::uint8_t(x)}; },
       rangeOf(16, 31)},
      {"red, every colour", [](int x) { return PngColour{std::uint8_t(x), 0, 0}; }, everyColour()},
      {"orange to blue, 1-250",
       [](int x) { return PngColour{std::uint8_t(255 - x), std::uint8_t((255 - x) / 2), std::uint8_t(x)}; },
       rangeOf(1, 250)},
  };
  constexpr int kWidth = 256;
  constexpr int kHeight = 16;
  for (const Case& c : cases) {
    PngImage png = rgbImage(kWidth, kHeight, [&](int x, int) { return c.colourAt(x); });
    IndexedImage plain = mapColours(png, {c.allowed, false}).image;
    IndexedImage dithered = mapColours(png, {c.allowed, true}).image;
    for (std::uint8_t index : dithered.pixels) ASSERT_TRUE(c.allowed.test(index)) << c.name << ": " << int(index);
    for (std::uint8_t index : plain.pixels) ASSERT_TRUE(c.allowed.test(index)) << c.name << ": " << int(index);

    int bands = 0;
    for (int start = 0; start < kWidth;) {
      int end = start;
      while (end < kWidth && plain.pixels[std::size_t(end)] == plain.pixels[std::size_t(start)]) ++end;
      std::set<std::uint8_t> plainColours, ditheredColours;
      long wanted = 0, shown = 0;  // sums of red + green + blue
      for (int y = 0; y < kHeight; ++y) {
        for (int x = start; x < end; ++x) {
          std::size_t at = std::size_t(y) * kWidth + std::size_t(x);
          plainColours.insert(plain.pixels[at]);
          ditheredColours.insert(dithered.pixels[at]);
          PngColour want = c.colourAt(x);
          PngColour got = defaultPngColours()[dithered.pixels[at]];
          wanted += want.r + want.g + want.b;
          shown += got.r + got.g + got.b;
        }
      }
      EXPECT_EQ(plainColours.size(), 1u) << c.name << ": band " << start << ".." << end - 1;
      if (end - start >= 4) {
        ++bands;
        EXPECT_GT(ditheredColours.size(), 1u) << c.name << ": band " << start << ".." << end - 1;
        long pixels = long(end - start) * kHeight * 3;
        EXPECT_NEAR(double(shown) / pixels, double(wanted) / pixels, 6.0)
            << c.name << ": band " << start << ".." << end - 1;
      }
      start = end;
    }
    EXPECT_GE(bands, 5) << c.name;
  }
}

TEST(DitherTest, TransparentPixelsCountAsBlackAndSpreadNothing) {
  PngImage png = rgbImage(4, 1, [](int, int) { return PngColour{255, 255, 255}; });
  png.rgba[4 * 1 + 3] = 0;
  for (bool dither : {false, true}) {
    EXPECT_EQ(mapColours(png, {everyColour(), dither}).image.pixels, (std::vector<std::uint8_t>{15, 0, 15, 15}));
    EXPECT_EQ(mapColours(png, {rangeOf(1, 250), dither}).image.pixels, (std::vector<std::uint8_t>{15, 16, 15, 15}));
  }
}

// A PNG with the default palette keeps its allowed indices; the others take
// the nearest allowed colour and are counted. Dithering leaves them alone.
TEST(AllowedColoursTest, DefaultPalettePngsRemapOnlyIndicesNotAllowed) {
  PngImage png;
  png.width = 5;
  png.height = 1;
  png.indexed = true;
  png.indices = {0, 15, 40, 255, 251};
  png.palette.assign(defaultPngColours().begin(), defaultPngColours().end());
  png.rgba.assign(20, 255);
  for (bool dither : {false, true}) {
    MappedImage all = mapColours(png, {everyColour(), dither});
    EXPECT_EQ(all.image.pixels, png.indices);
    EXPECT_EQ(all.remapped, 0u);
    MappedImage drawing = mapColours(png, {rangeOf(1, 250), dither});
    EXPECT_EQ(drawing.image.pixels, (std::vector<std::uint8_t>{16, 15, 40, 16, 16}));  // 251, 255: black
    EXPECT_EQ(drawing.remapped, 3u);
  }
}

TEST(FitTest, TheScreenOrTheCanvasTakesTheImageInItsOwnShape) {
  struct Case {
    Fit fit;
    int width, height;
    ImageSize fitted;
  };
  for (auto [fit, width, height, fitted] : {
           Case{Fit::Screen, 320, 240, {320, 200}},   // 4:3 of square pixels is the whole screen
           Case{Fit::Screen, 640, 480, {320, 200}},
           Case{Fit::Screen, 1600, 1200, {320, 200}},  // what to-png --aspect writes of a whole screen
           Case{Fit::Screen, 100, 100, {100, 83}},     // never wider; 5/6 as many rows
           Case{Fit::Screen, 300, 200, {300, 167}},
           Case{Fit::Screen, 1000, 100, {320, 27}},
           Case{Fit::Screen, 100, 1000, {24, 200}},
           Case{Fit::Screen, 5000, 1, {320, 1}},
           Case{Fit::Screen, 1, 1, {1, 1}},
           // The canvas inside the frame is 308 x 139.
           Case{Fit::Canvas, 640, 480, {222, 139}},
           Case{Fit::Canvas, 320, 200, {267, 139}},
           Case{Fit::Canvas, 1000, 100, {308, 26}},
           Case{Fit::Canvas, 100, 100, {100, 83}},  // fits already: only 5/6 as many rows
           Case{Fit::Canvas, 100, 1000, {17, 139}},
           Case{Fit::Canvas, 5000, 1, {308, 1}},
       }) {
    ImageSize got = fittedSize(width, height, fitArea(fit));
    EXPECT_EQ(got.width, fitted.width) << width << " x " << height;
    EXPECT_EQ(got.height, fitted.height) << width << " x " << height;
  }
}

TEST(FitTest, EachPixelIsTheAverageOfTheAreaItCovers) {
  // Black and white columns: each new pixel covers one of each.
  PngImage stripes = rgbImage(4, 2, [](int x, int) {
    std::uint8_t v = x % 2 ? 255 : 0;
    return PngColour{v, v, v};
  });
  PngImage half = resampled(stripes, ImageSize{2, 1});
  EXPECT_EQ(half.rgba, (std::vector<std::uint8_t>{128, 128, 128, 255, 128, 128, 128, 255}));
  // Three to two: the middle pixel shares itself between both.
  PngImage ramp = rgbImage(3, 1, [](int x, int) { return PngColour{std::uint8_t(x * 90), 0, 0}; });
  EXPECT_EQ(resampled(ramp, ImageSize{2, 1}).rgba, (std::vector<std::uint8_t>{30, 0, 0, 255, 150, 0, 0, 255}));
  // A transparent pixel adds no colour, only transparency.
  PngImage clear = rgbImage(2, 1, [](int, int) { return PngColour{255, 0, 0}; });
  clear.rgba[3] = 0;
  clear.rgba[0] = 0;
  EXPECT_EQ(resampled(clear, ImageSize{1, 1}).rgba, (std::vector<std::uint8_t>{255, 0, 0, 128}));
}

TEST(PlacementTest, WarnsWhenThePictureLeavesTheScreen) {
  struct Case {
    Point at;
    int width, height;
    std::string says;  // "" for no warning
  };
  for (const Case& c : {
           Case{{0, 0}, 320, 200, ""},
           Case{{155, 90}, 10, 10, ""},
           Case{{310, 190}, 10, 10, ""},
           Case{{311, 0}, 10, 10, "partly off"},
           Case{{0, -1}, 10, 10, "partly off"},
           Case{{-40, -55}, 400, 300, "larger than the 320 x 200 screen"},
           Case{{0, 0}, 321, 1, "larger than"},
           Case{{320, 0}, 10, 10, "wholly off"},
           Case{{-10, 50}, 10, 10, "wholly off"},
           Case{{0, 200}, 400, 300, "wholly off"},
       }) {
    std::string note = placementNote(c.at, c.width, c.height);
    if (c.says.empty()) {
      EXPECT_EQ(note, "") << c.at.x << "," << c.at.y;
    } else {
      EXPECT_NE(note.find(c.says), std::string::npos) << c.at.x << "," << c.at.y << ": " << note;
    }
  }
}

// The names chosen one after another in a folder that holds a few files:
// the same short names the Load listing gives long host names.
TEST(PictureNamesTest, LoadOpensEveryNameAndNoneIsTakenTwice) {
  FolderNames names = {{"VALLEY.PIC", "valley.pic"}, {"MYPICT~1.PIC", "mypicture-old.pic"}};
  struct Case {
    std::string stem;
    std::string name;
    bool shortened;
  };
  for (const Case& c : {
           Case{"sprite", "sprite.PIC", false},
           Case{"VALLEY", "valley.pic", false},  // the file Load takes for VALLEY
           Case{"MYPICT~1", "mypicture-old.pic", false},  // the file that alias opens
           Case{"mypicture", "MYPICT~2.PIC", true},
           Case{"my picture", "MYPICT~3.PIC", true},
           Case{"a.b", "AB~1.PIC", true},
           Case{"ab", "ab.PIC", false},
           Case{"AB~1", "AB~1.PIC", false},  // the name just chosen: the same file
           Case{"pentra-2_x", "PENTRA~1.PIC", true},
           Case{"\xc3\xa4x", "X~1.PIC", true},  // beyond ASCII: not typed as it is
           Case{"tiny*", "TINY~1.PIC", true},
           Case{"tiny?", "TINY~2.PIC", true},
       }) {
    PictureName got = pictureNameFor(c.stem, names);
    EXPECT_EQ(got.name, c.name) << c.stem;
    EXPECT_EQ(got.shortened, c.shortened) << c.stem;
    EXPECT_TRUE(loadableName(got.shortened ? got.name : c.stem + ".PIC")) << got.name;
  }
  // Ten and more: the number grows and the base shrinks.
  FolderNames many;
  std::set<std::string> chosen;
  for (int i = 0; i < 120; ++i) {
    std::string name = pictureNameFor("longername", many).name;
    EXPECT_TRUE(loadableName(name)) << name;
    EXPECT_TRUE(chosen.insert(name).second) << name;
  }
  EXPECT_TRUE(chosen.contains("LONGER~9.PIC"));
  EXPECT_TRUE(chosen.contains("LONGE~10.PIC"));
  EXPECT_TRUE(chosen.contains("LONG~100.PIC"));
}

// A folder's names: its files in upper case (the first in byte order of
// those equal but for case) and the aliases the listing shows (b.pic's, as
// B.PIC keeps that name).
TEST(PictureNamesTest, TheFolderNamesAreItsFilesAndTheirAliases) {
  TempFolder folder;
  for (const char* name : {"b.pic", "B.PIC", "c.Pic", "kcachegrind.pic", ".hidden.pic"}) {
    std::ofstream(folder / name) << "x";
  }
  FolderNames names = folderNamesOf(folder.path());
  EXPECT_EQ(names, (FolderNames{{"B.PIC", "B.PIC"}, {"B~1.PIC", "b.pic"}, {"C.PIC", "c.Pic"},
                                {"KCACHE~1.PIC", "kcachegrind.pic"}}));
  // The same names from a list of the files (the page's stored pictures).
  EXPECT_EQ(folderNamesOf(std::vector<std::string>{"kcachegrind.pic", "c.Pic", "b.pic", "B.PIC"}), names);
}

// An output that exists is refused, or replaced when asked; in both cases
// nothing but the output is left in the folder.
TEST(OutputFileTest, AnExistingFileIsRefusedUnlessReplaced) {
  TempFolder folder;
  fs::path out = folder / "out.txt";
  std::ofstream(out) << "old";
  auto writeNew = [](const fs::path& temporary) { std::ofstream(temporary) << "new"; };
  try {
    writeOutputFile(out, Existing::Refuse, writeNew);
    ADD_FAILURE() << "replaced without asking";
  } catch (const ConvertError& error) {
    EXPECT_EQ(error.file, out.string());
    EXPECT_EQ(error.text, "exists already (--force replaces it)");
  }
  EXPECT_EQ(bytesOf(out), "old");
  writeOutputFile(out, Existing::Replace, writeNew);
  EXPECT_EQ(bytesOf(out), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

}  // namespace
