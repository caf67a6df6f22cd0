/*
 * Checks the conversions between PNG files and the program's two image formats, picture files and
 * title images, from small helpers up to whole files. The helpers at the top write PNGs straight
 * through libpng or pictures through the program's own writer, so a test's input does not come
 * from the converter it tests. Tests on whole files work in a temporary folder of their own and
 * compare pixels or exact bytes. Expected values are mostly worked out by hand in case tables, and
 * the later round trips rely on the packing, bounds and colour rules that those tables pin down.
 */
#include "convert/png/picture_png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/colour_rows.h"
#include "convert/nearest_colour.h"
#include "convert/host_data_file.h"
#include "convert/number_lines.h"
#include "convert/png/title_png.h"
#include "device/drive.h"
#include "device/palette.h"
#include "png/indexed_png_writer.h"
#include "png/png_reader.h"
#include "storage/picture_file.h"
#include "storage/title_image_writer.h"
#include "file_bytes.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// RGBA or grey pixels, or indices with a colour map, through libpng's simplified writer.
void writeSimplePng(const fs::path& path, int width, int height, png_uint_32 format,
                    const std::vector<std::uint8_t>& pixels,
                    const std::vector<std::uint8_t>& colourMap = {}) {
  // The structure must start zeroed with its version set, or libpng refuses it.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  // The colour map is taken as three bytes per entry, so six bytes make two entries; an empty map
  // gives 0 and goes to libpng as a null pointer.
  image.colormap_entries = static_cast<png_uint_32>(colourMap.size() / 3);
  // The row stride of 0 means rows follow each other without padding. A failed ASSERT returns from
  // this helper only; the calling test carries on.
  ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0,
                                    colourMap.empty() ? nullptr : colourMap.data()),
            0)
      << image.message;
}

// A palette PNG of the given bit depth, Adam7-interlaced or not.
bool encodePalettePng(std::FILE* file, int width, int height, int bitDepth, bool interlaced,
                      png_const_colorp palette, int paletteSize, png_bytepp rows) {
  // With null handlers libpng uses its default error handling, which jumps to the setjmp point
  // below instead of returning an error code.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A libpng error in one of the later calls lands here. The jump runs no destructors, so this
  // function holds only plain pointers and numbers; the vectors and the open file belong to the
  // caller.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth,
               PNG_COLOR_TYPE_PALETTE, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, paletteSize);
  png_write_info(png, info);
  // The rows hold one byte per pixel whatever the depth. At 4 bits libpng packs two of those bytes
  // into one; without this call it would take the rows as packed already.
  png_set_packing(png);
  // For Adam7 the same full rows are gone through seven times, and libpng picks the pixels that
  // belong to each pass.
  png_set_interlace_handling(png);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// indices: one byte per pixel; the PLTE holds the first 1 << bitDepth
// default-palette entries.
void writeDefaultPalettePng(const fs::path& path, int width, int height, int bitDepth,
                            bool interlaced, std::vector<std::uint8_t> indices) {
  std::vector<png_color> palette;
  // A depth of 4 gives 16 entries and a depth of 8 gives 256.
  for (int i = 0; i < (1 << bitDepth); ++i) {
    const PngColour& c = defaultPngColours()[static_cast<std::size_t>(i)];
    palette.push_back(png_color{c.r, c.g, c.b});
  }
  std::vector<png_bytep> rows;
  // The row pointers point into this function's own copy of indices, which must hold width *
  // height bytes and not be resized until the writing is done. The copy is not const because
  // libpng takes rows as non-const pointers.
  for (int y = 0; y < height; ++y) rows.push_back(indices.data() + std::size_t(y) * width);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // The result is kept rather than asserted at once, so that the file is closed even when encoding
  // failed.
  bool written = encodePalettePng(file, width, height, bitDepth, interlaced, palette.data(),
                                  static_cast<int>(palette.size()), rows.data());
  std::fclose(file);
  ASSERT_TRUE(written);
}

// Sets only where the top left pixel goes; the other import settings keep their defaults.
PictureImport importAt(int x, int y) {
  PictureImport import;
  import.at = Point{x, y};
  return import;
}

fs::path writePicture(const TempFolder& folder, const std::string& name, const SaveBox& box,
                      const std::function<float(float, float)>& pixelAt) {
  // The DataFile is local, so it is gone before the caller opens the returned path. The name has
  // to be one DataFile takes directly; tests of other names rename the file afterwards.
  DataFile file(Drive(folder.path()).opener());
  writePictureFile(file, name, box, pixelAt);
  return folder / name;
}

TEST(PackImageTest, PixelBytesFillElementsLowByteFirst) {
  // The expected array starts with the width in bits, eight per pixel, then the height. Pixel
  // pairs follow, first pixel in the low byte: 1 + 2 * 256 = 513. Rows are not padded, so at width
  // 3 the second row starts in the high byte of 1027 = 3 + 4 * 256. A last odd pixel stands alone,
  // as 50 does. Elements are signed 16-bit values: 200 * 256 = 51200 is stored as 51200 - 65536 =
  // -14336.
  struct Case {
    int width, height;
    std::vector<std::uint8_t> pixels;
    ImageArray image;
  };
  for (const Case& c : {Case{3, 2, {1, 2, 3, 4, 5, 6}, {24, 2, 513, 1027, 1541}},
                        Case{5, 1, {10, 20, 30, 40, 50}, {40, 1, 5130, 10270, 50}},
                        Case{2, 1, {0, 200}, {16, 1, -14336}}}) {
    EXPECT_EQ(packImage(c.width, c.height, c.pixels), c.image) << c.width << "x" << c.height;
    // Unpacking divides the first element by eight for the width and must drop the unused high
    // byte of an odd count: 5 x 1 gives back five pixels, not six.
    UnpackedImage back = unpackImage(c.image);
    EXPECT_EQ(back.width, c.width);
    EXPECT_EQ(back.height, c.height);
    EXPECT_EQ(back.pixels, c.pixels);
  }
}

TEST(PackImageTest, ArraysWithoutTheirPixelsAreRefused) {
  // In turn: 7 bits are less than one pixel, the height is 0, 2 x 2 pixels need two elements but
  // only one follows, and the height itself is absent.
  for (const ImageArray& image : {ImageArray{7, 1, 0}, ImageArray{8, 0, 0}, ImageArray{16, 2, 0},
                                  ImageArray{24}}) {
    // The catch is written out because the code inside the stop is checked too, which EXPECT_THROW
    // would not do.
    try {
      unpackImage(image);
      ADD_FAILURE() << "accepted an array of " << image.size() << " elements";
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.code, error::IllegalFunctionCall);
    }
  }
  // Two limits meet here. The width in bits must fit a signed 16-bit element: 4095 * 8 = 32760
  // does, 4096 * 8 = 32768 does not. The pixel bytes are limited as well: 4095 * 16 = 65520 pass,
  // 256 * 256 = 65536 do not.
  EXPECT_TRUE(fitsImageArray(320, 200));
  EXPECT_TRUE(fitsImageArray(4095, 16));
  EXPECT_FALSE(fitsImageArray(4096, 1));
  EXPECT_FALSE(fitsImageArray(256, 256));
}

TEST(TitleImageWriterTest, TheLoaderReadsTheWrittenArray) {
  TempFolder folder;
  // Nine pixels make five elements after the two for the size. The pairs 127, 128 and 200, 255
  // have a high byte of 128 or more, so negative numbers go through the file as well.
  ImageArray image = packImage(3, 3, std::vector<std::uint8_t>{0, 1, 127, 128, 200, 255, 16, 9, 250});
  {
    // The inner block ends the writing DataFile before the bytes are read back.
    DataFile file(Drive(folder.path()).opener());
    writeTitleImage(file, "T.DAT", image);
  }
  // The first number is the highest index of the array, 6 for seven elements; then come 24 = 3 * 8
  // bits and the height 3.
  EXPECT_EQ(bytesOf(folder / "T.DAT").substr(0, 16), " 6 \r\n 24 \r\n 3 \r\n");
  DataFile file(Drive(folder.path()).opener());
  EXPECT_EQ(loadTitleImage(file, "T.DAT"), image);
}

// The writer's own walk decides which values a file holds; the interior
// must name the same count, and each value's column and row must follow
// from its index.
TEST(InteriorTest, MatchesTheWritersWalk) {
  struct Case {
    SaveBox box;
    int width, height;
  };
  // The bounds lie one step outside the pixels: 97 to 123 holds columns 98 to 122, which is 25.
  // Fractions keep their offset, so 148.5 to 151.5 holds 149.5 and 150.5. With no interior column
  // the result is still 1 x 2, although three rows lie between 100 and 104, so plain subtraction
  // cannot replace the rule.
  for (const Case& c : {Case{{149, 151, 109, 111}, 1, 1}, Case{{97, 123, 47, 63}, 25, 15},
                        Case{{148.5f, 151.5f, 108.5f, 110.5f}, 2, 1},
                        Case{{148.5f, 151, 108, 111}, 1, 2},
                        Case{{150, 151, 100, 104}, 1, 2},  // no interior column
                        Case{{-1, 320, -1, 200}, 320, 200}}) {
    ImageSize size = interiorOf(c.box);
    EXPECT_EQ(size.width, c.width) << c.box.minX << " " << c.box.maxX;
    EXPECT_EQ(size.height, c.height) << c.box.minY << " " << c.box.maxY;

    TempFolder folder;
    std::vector<std::pair<float, float>> walked;
    // Only the order and number of the calls matter here; the value returned is a filler.
    writePicture(folder, "W.PIC", c.box, [&](float x, float y) {
      walked.emplace_back(x, y);
      return 0.0f;
    });
    // Stops the test on a wrong count, since the loop below indexes by the expected width.
    ASSERT_EQ(walked.size(), std::size_t(c.width) * c.height);
    // Values come row by row. At width 25, value 27 must share its column with value 2 and its row
    // with value 25, the first of that row.
    for (std::size_t i = 0; i < walked.size(); ++i) {
      EXPECT_EQ(walked[i].first, walked[i % c.width].first) << i;
      EXPECT_EQ(walked[i].second, walked[(i / c.width) * c.width].second) << i;
    }
  }
}

TEST(InteriorTest, BoundsWithoutPixelsOrBeyondReachAreRefused) {
  // The first box has a column, 151, but no row between 110 and 111, and is refused, whereas a box
  // lacking only a column is accepted above. The other two would hold about 90 million and 10
  // thousand million pixels.
  for (const SaveBox& box : {SaveBox{150, 152, 110, 111}, SaveBox{0, 10, 0, 1e7f},
                             SaveBox{0, 100000, 0, 100000}}) {
    EXPECT_THROW(interiorOf(box), ConvertError) << box.maxX << " " << box.maxY;
  }
}

TEST(ColourOfValueTest, AsTheProgramDrawsWithMinusOneAsBlack) {
  struct Case {
    float value;
    int colour;
  };
  // The value is rounded to a 16-bit integer, halves to the even neighbour (2.5 to 2, 3.5 to 4),
  // and its low byte is the colour: 300 - 256 = 44, and -2 gives 254. By that rule -1 would be
  // 255, so its black is a special case.
  for (auto [value, colour] : {Case{-1, 0}, Case{0, 0}, Case{255, 255}, Case{256, 0},
                               Case{300, 44}, Case{-2, 254}, Case{2.5f, 2}, Case{3.5f, 4},
                               Case{32767, 255}, Case{-32768, 0}}) {
    EXPECT_EQ(colourOfValue(value), colour) << value;
  }
  // Just -32768 to 32767 can be rounded to a 16-bit integer; values beyond are an error and do not
  // wrap.
  EXPECT_THROW(colourOfValue(40000), ConvertError);
  EXPECT_THROW(colourOfValue(-32769), ConvertError);
}

TEST(PictureImageTest, MissingValuesAreBlackAndExtraOnesLeftOut) {
  SaveBox box{0, 3, 0, 3};  // 2 x 2
  // The image keeps the size the bounds give, four pixels, whatever the number of values. Values
  // fill it from the top left, so a gap falls at the end.
  PictureImage shortOne = pictureImageOf(box, {5, 6, 7});
  EXPECT_EQ(shortOne.image.pixels, (std::vector<std::uint8_t>{5, 6, 7, 0}));
  EXPECT_EQ(shortOne.counts.missing, 1u);
  EXPECT_EQ(shortOne.counts.extra, 0u);
  PictureImage longOne = pictureImageOf(box, {5, 6, 7, 8, 9, 10});
  EXPECT_EQ(longOne.image.pixels, (std::vector<std::uint8_t>{5, 6, 7, 8}));
  EXPECT_EQ(longOne.counts.missing, 0u);
  EXPECT_EQ(longOne.counts.extra, 2u);
}

// Picture files with every colour 0..255 survive PIC -> PNG -> PIC byte for
// byte, also under host names DataFile cannot use directly.
TEST(PictureRoundTripTest, SameFileBytes) {
  for (std::string name : {"ROUND.PIC", "round.pic", "a long name.with.dots.pic"}) {
    TempFolder folder;
    SaveBox box{99, 116, 49, 66};  // 16 x 16 interior from (100, 50)
    // Column plus 16 times row gives each value from 0 to 255 once, ending with 15 + 16 * 15 = 255
    // at (115, 65).
    writePicture(folder, "ORIGINAL.PIC", box, [](float x, float y) { return (x - 100) + 16 * (y - 50); });
    fs::rename(folder / "ORIGINAL.PIC", folder / name);

    // An empty result means the conversion had nothing to warn about.
    EXPECT_TRUE(pictureToPng(folder / name, folder / "round.png", Scale{}).empty());
    FrameSnapshot png = readIndexedPng((folder / "round.png").string());
    ASSERT_EQ(png.width, 16);
    ASSERT_EQ(png.height, 16);
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(png.pixels[static_cast<std::size_t>(i)], i);
      EXPECT_EQ(png.palette[i].r, defaultPalette()[i].r);
      EXPECT_EQ(png.palette[i].g, defaultPalette()[i].g);
      EXPECT_EQ(png.palette[i].b, defaultPalette()[i].b);
    }

    std::string back = name + ".back.pic";
    // The PNG does not give the place on the screen, so the test passes it in. The top left pixel
    // (100, 50) leads to the bounds 99 and 49 again, without which the bytes would differ.
    pngToPicture(folder / "round.png", folder / back, importAt(100, 50));
    EXPECT_EQ(bytesOf(folder / back), bytesOf(folder / name)) << name;
    std::vector<std::string> left;
    // The three entries expected are the renamed picture, round.png and the picture made from it.
    for (const auto& entry : fs::directory_iterator(folder.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left.size(), 3u) << "a temporary folder was left behind";
  }
}

TEST(PictureToPngTest, OffScreenValuesAndScaling) {
  TempFolder folder;
  // Two columns, the left one off the screen (-1).
  fs::path pic = writePicture(folder, "EDGE.PIC", SaveBox{-2, 1, 10, 12},
                              [](float x, float) { return x < 0 ? -1.0f : 300.0f; });
  // The interior is columns -1 and 0 of row 11, so 2 x 1 pixels become 6 x 2. The value -1 turns
  // black and 300 turns into colour 44, each repeated three times across and twice down.
  pictureToPng(pic, folder / "edge.png", Scale{3, 2});
  FrameSnapshot png = readIndexedPng((folder / "edge.png").string());
  ASSERT_EQ(png.width, 6);
  ASSERT_EQ(png.height, 2);
  EXPECT_EQ(png.pixels, (std::vector<std::uint8_t>{0, 0, 0, 44, 44, 44, 0, 0, 0, 44, 44, 44}));
}

TEST(PictureToPngTest, AspectMakesAFullScreenPicture1600By1200) {
  TempFolder folder;
  fs::path pic = writePicture(folder, "FULL.PIC", SaveBox{-1, 320, -1, 200},
                              [](float x, float y) { return static_cast<float>((int(x) + int(y)) % 251); });
  pictureToPng(pic, folder / "full.png", Scale{5, 6});
  FrameSnapshot png = readIndexedPng((folder / "full.png").string());
  ASSERT_EQ(png.width, 1600);
  ASSERT_EQ(png.height, 1200);
  // Each source pixel covers 5 x 6 output pixels. So (4, 5) is still source (0, 0), while (5, 0)
  // and (0, 6) are its right and lower neighbours, and the last corner is source (319, 199).
  auto at = [&](int x, int y) { return png.pixels[std::size_t(y) * 1600 + x]; };
  EXPECT_EQ(at(4, 5), 0);
  EXPECT_EQ(at(5, 0), 1);
  EXPECT_EQ(at(0, 6), 1);
  EXPECT_EQ(at(1599, 1199), (319 + 199) % 251);
}

TEST(NearestColourTest, NearestDefaultEntryLowestIndexFirst) {
  struct Case {
    PngColour colour;
    int index;
  };
  // Distance is the sum of the squared differences in red, green and blue, and a tie goes to the
  // lower index. The triples up to 63 in the notes are palette levels, scaled to 255 for
  // comparison: 42 becomes 170.
  for (auto [colour, index] : {
           Case{{0, 0, 0}, 0},          // also 16 and 248..255
           Case{{255, 255, 255}, 15},   // also 31
           Case{{255, 0, 0}, 40},       // (63, 0, 0) of the first run
           Case{{170, 0, 0}, 4},        // (42, 0, 0)
           Case{{0, 0, 255}, 32},       // (0, 0, 63)
           Case{{255, 255, 0}, 44},     // (63, 63, 0)
           Case{{250, 10, 5}, 40},      // 25 + 100 + 25 from (255, 0, 0)
           Case{{128, 128, 128}, 25},   // grey 32 is 130: distance 12
           Case{{100, 100, 100}, 23},   // grey 24 is 97: distance 27
       }) {
    EXPECT_EQ(nearestDefaultColour(colour), index)
        << int(colour.r) << "," << int(colour.g) << "," << int(colour.b);
  }
}

TEST(DefaultColoursTest, OtherPngsMapToTheNearestColour) {
  TempFolder folder;
  // RGBA: red, white, a fully transparent white, a half-transparent blue.
  writeSimplePng(folder / "rgba.png", 4, 1, PNG_FORMAT_RGBA,
                 {255, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255, 128});
  // A fully transparent pixel is black whatever colour it carries. Half transparency does not
  // darken: the blue with alpha 128 maps as pure blue.
  EXPECT_EQ(defaultColoursOf(readPngImage((folder / "rgba.png").string())).pixels,
            (std::vector<std::uint8_t>{40, 15, 0, 32}));
  writeSimplePng(folder / "grey.png", 3, 1, PNG_FORMAT_GRAY, {0, 255, 170});
  EXPECT_EQ(defaultColoursOf(readPngImage((folder / "grey.png").string())).pixels,
            (std::vector<std::uint8_t>{0, 15, 7}));
  // A palette of its own: index 0 white, 1 red.
  writeSimplePng(folder / "own.png", 3, 1, PNG_FORMAT_RGB_COLORMAP, {1, 0, 1}, {255, 255, 255, 255, 0, 0});
  // Its indices 1, 0, 1 mean nothing in the default palette, so they are looked up first and the
  // colours red, white, red are matched.
  PngImage own = readPngImage((folder / "own.png").string());
  EXPECT_FALSE(hasDefaultPalette(own));
  EXPECT_EQ(defaultColoursOf(own).pixels, (std::vector<std::uint8_t>{40, 15, 40}));
}

// Rows read one at a time give the pixels libpng's simplified reading gives
// for the whole image, for every kind of PNG that is not a palette PNG (the
// simplified writer adds gamma: sRGB for 8 bits, linear for 16).
TEST(PngRowsTest, GiveThePixelsOfTheSimplifiedReading) {
  TempFolder folder;
  const int width = 5, height = 3;
  std::vector<std::uint8_t> eight, sixteen;
  // Sixty components are enough for 5 x 3 pixels of four channels; formats with fewer channels use
  // only the front of the list.
  for (int i = 0; i < width * height * 4; ++i) {
    eight.push_back(static_cast<std::uint8_t>(i * 37 % 256));
    const auto level = static_cast<std::uint16_t>(i * 4099 % 65536);
    // libpng's linear formats take 16-bit components in the machine's own byte order, so the two
    // bytes are copied as they lie in memory.
    sixteen.insert(sixteen.end(), reinterpret_cast<const std::uint8_t*>(&level),
                   reinterpret_cast<const std::uint8_t*>(&level) + 2);
  }
  struct Case {
    const char* name;
    png_uint_32 format;
    const std::vector<std::uint8_t>& pixels;
  };
  for (const Case& c : {Case{"rgba", PNG_FORMAT_RGBA, eight}, Case{"rgb", PNG_FORMAT_RGB, eight},
                        Case{"grey", PNG_FORMAT_GRAY, eight}, Case{"grey_alpha", PNG_FORMAT_GA, eight},
                        Case{"linear_rgba", PNG_FORMAT_LINEAR_RGB_ALPHA, sixteen},
                        Case{"linear_rgb", PNG_FORMAT_LINEAR_RGB, sixteen},
                        Case{"linear_grey", PNG_FORMAT_LINEAR_Y, sixteen},
                        Case{"linear_grey_alpha", PNG_FORMAT_LINEAR_Y_ALPHA, sixteen}}) {
    const fs::path path = folder / (std::string(c.name) + ".png");
    writeSimplePng(path, width, height, c.format, c.pixels);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << c.name;
    // Beginning the read fills in the size and the file's own format. The format must be replaced
    // after that and before PNG_IMAGE_SIZE, which computes 5 * 3 * 4 = 60 bytes from it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> whole(PNG_IMAGE_SIZE(image));
    // No background colour is needed, as the output keeps its alpha channel.
    ASSERT_NE(png_image_finish_read(&image, nullptr, whole.data(), 0, nullptr), 0) << c.name;
    EXPECT_EQ(readPngImage(path.string()).rgba, whole) << c.name;
  }
}

TEST(DefaultColoursTest, TheDefaultPaletteKeepsItsIndices) {
  TempFolder folder;
  FrameSnapshot frame;
  frame.width = 4;
  frame.height = 1;
  frame.pixels = {16, 248, 31, 0};  // black, black, white, black: nearest would give 0, 0, 15, 0
  frame.palette = defaultPalette();
  writeIndexedPng((folder / "default.png").string(), frame);
  PngImage png = readPngImage((folder / "default.png").string());
  EXPECT_TRUE(hasDefaultPalette(png));
  EXPECT_EQ(defaultColoursOf(png).pixels, frame.pixels);
}

TEST(DefaultColoursTest, InterlacedAndPackedPalettePngsKeepTheirIndices) {
  TempFolder folder;
  std::vector<std::uint8_t> indices;
  // The 63 values are all different, because 11 is odd, so a pixel put back in the wrong place by
  // the interlacing shows up.
  for (int i = 0; i < 9 * 7; ++i) indices.push_back(static_cast<std::uint8_t>(i * 11 % 256));
  writeDefaultPalettePng(folder / "adam7.png", 9, 7, 8, true, indices);
  PngImage adam7 = readPngImage((folder / "adam7.png").string());
  EXPECT_TRUE(hasDefaultPalette(adam7));
  EXPECT_EQ(defaultColoursOf(adam7).pixels, indices);

  std::vector<std::uint8_t> small{0, 15, 3, 9, 12, 1, 7};  // 7 x 1 at 4 bits per pixel
  writeDefaultPalettePng(folder / "four.png", 7, 1, 4, false, small);
  PngImage four = readPngImage((folder / "four.png").string());
  // The file's palette holds just 16 entries; matching the start of the default palette is enough.
  // Seven pixels take 28 bits, so the last byte of the row is only half used.
  EXPECT_TRUE(hasDefaultPalette(four));
  EXPECT_EQ(defaultColoursOf(four).pixels, small);
}

TEST(TitleRoundTripTest, PngToDatToPngKeepsThePixels) {
  TempFolder folder;
  FrameSnapshot frame;
  frame.width = 7;  // odd: rows start in the high byte
  frame.height = 5;
  for (int i = 0; i < 35; ++i) frame.pixels.push_back(static_cast<std::uint8_t>(i * 37 % 256));
  frame.palette = defaultPalette();
  writeIndexedPng((folder / "in.png").string(), frame);

  EXPECT_TRUE(pngToTitle(folder / "in.png", folder / "pentra2.dat").empty());
  // The second PNG is made from the title file alone, so equal pixels mean that file held them
  // all.
  titleToPng(folder / "pentra2.dat", folder / "out.png");
  FrameSnapshot back = readIndexedPng((folder / "out.png").string());
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 5);
  EXPECT_EQ(back.pixels, frame.pixels);
}

TEST(TitleRoundTripTest, WarnsWhenTheTitleScreenCannotShowIt) {
  TempFolder folder;
  // One pixel wider than the title screen shows: the conversion succeeds and returns a note.
  writeSimplePng(folder / "wide.png", 208, 1, PNG_FORMAT_GRAY, std::vector<std::uint8_t>(208, 0));
  std::vector<FileNote> notes = pngToTitle(folder / "wide.png", folder / "wide.dat");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].text.find("207 x 150"), std::string::npos);
  // 300 x 300 is 90000 pixel bytes, too many for an image array, so this is an error rather than a
  // note, and no output file may remain.
  writeSimplePng(folder / "big.png", 300, 300, PNG_FORMAT_GRAY, std::vector<std::uint8_t>(90000, 0));
  EXPECT_THROW(pngToTitle(folder / "big.png", folder / "big.dat"), ConvertError);
  EXPECT_FALSE(fs::exists(folder / "big.dat"));
}

TEST(PlacementTest, CentredOnTheCanvasAndKeptOnTheScreen) {
  struct Case {
    int width, height;
    Point at;
  };
  // The centre is near (160, 95): 10 x 10 starts at 160 - 5 and 95 - 5. For 320 x 200 that would
  // give row -5, so the picture is moved to 0, as it fits the screen. 400 x 300 cannot fit and
  // stays centred at (-40, -55).
  for (auto [width, height, at] : {Case{10, 10, {155, 90}}, Case{308, 139, {6, 26}},
                                   Case{309, 140, {5, 25}}, Case{320, 200, {0, 0}},
                                   Case{400, 300, {-40, -55}}}) {
    Point got = centredOnCanvas(width, height);
    EXPECT_EQ(got.x, at.x) << width;
    EXPECT_EQ(got.y, at.y) << height;
  }
  // Bounds lie one outside the picture: 155 - 1 = 154 and 155 + 10 = 165.
  SaveBox box = boundsAt(Point{155, 90}, 10, 10);
  EXPECT_EQ(box.minX, 154);
  EXPECT_EQ(box.maxX, 165);
  EXPECT_EQ(box.minY, 89);
  EXPECT_EQ(box.maxY, 100);
  // Both bounds must fit 16 bits. Here they just do: 32757 + 10 = 32767 and -32767 - 1 = -32768.
  // One step further in either direction fails.
  EXPECT_NO_THROW(boundsAt(Point{32757, -32767}, 10, 10));
  EXPECT_THROW(boundsAt(Point{32758, 0}, 10, 10), ConvertError);
  EXPECT_THROW(boundsAt(Point{0, -32768}, 10, 10), ConvertError);
  EXPECT_THROW(boundsAt(Point{0, 0}, 70000, 1), ConvertError);
}

TEST(NumberLinesTest, OnlyNumberLinesEndingInCrLf) {
  struct Case {
    std::string bytes;
    std::size_t count;
    std::string problem;  // a part of the message; "" for none
  };
  // Commas, blanks and tabs all part items, so "1,2 3" counts three. The literal after \x1a is
  // split because the letter a that follows is a hex digit and would otherwise join the escape.
  for (const Case& c : {
           Case{" 149 \r\n-1 \r\n 2.5 \r\n", 3, ""},
           Case{" 1 \r\n 2", 2, ""},  // the last line may lack its CR LF
           Case{"1,2 3\r\n", 3, ""},
           Case{" 1 \r\n\x1a" "anything", 1, ""},  // Ctrl+Z ends the data
           Case{"", 0, ""},
           Case{"\x89PNG\r\n\x1a\n....", 0, "PNG"},
           Case{" 1 \r\n\x01\x02", 0, "binary"},
           Case{" 15 \n 20 \n", 0, "line 1 does not end in CR LF"},
           Case{" 1 \r\nabc \r\n", 0, "line 2 is not a number"},
           Case{" 1 \r\n\r\n 2 \r\n", 0, "line 2 holds no number"},
           Case{" 1e99 \r\n", 0, "line 1: Overflow"},
           Case{" 1 \r\nabc \r\n\x01", 0, "binary"},  // binary data anywhere comes first
           Case{" 1 \r\n\x1a\x01", 1, ""},
           Case{" 1 \r\n 2\r", 0, "line 2 does not end in CR LF"},
           Case{" 1 \r\r\n", 0, "line 1 does not end in CR LF"},
           Case{" abc\r 1 \r\n", 0, "line 1 does not end in CR LF"},  // before its bad item
           Case{"-7,1234567 \t2\r\n", 3, ""},
           Case{" 1 \r\n" + std::string(NumberLinesCheck::kItemMax + 1, '0') + " \r\n", 0,
                "line 2 holds an item of more than"},
       }) {
    // Fed in one piece and byte by byte, the check says the same.
    NumberLinesCheck byBytes;
    // Single bytes separate CR from LF and cut through items, so the check has to carry its state
    // from one call to the next.
    for (char byte : c.bytes) byBytes.feed(std::string_view(&byte, 1));
    NumberLines fed = byBytes.finish();
    NumberLines lines = checkNumberLines(c.bytes);
    EXPECT_EQ(fed.problem, lines.problem) << c.bytes;
    EXPECT_EQ(fed.count, lines.count) << c.bytes;
    // The count in the table is compared only where no problem is expected; in the other cases it
    // is a filler.
    if (c.problem.empty()) {
      EXPECT_EQ(lines.problem, "") << c.bytes;
      EXPECT_EQ(lines.count, c.count) << c.bytes;
    } else {
      EXPECT_NE(lines.problem.find(c.problem), std::string::npos) << c.bytes << ": " << lines.problem;
    }
  }
}

TEST(HostNamesTest, EveryHostNameReadsAndWritesThatFile) {
  // Names a DOS name cannot stand for, and two that differ only in case.
  const std::vector<std::string> names = {"ONE.PIC", "two.pic", "Three.Pic", "four.pic", "FOUR.PIC",
                                          "longername.pic", "a.b.pic", "x+y.pic"};
  TempFolder folder;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The bounds 0 and 2 leave one pixel, whose value 10 + i tells which file was opened. That
    // sets four.pic (13) apart from FOUR.PIC (14), provided the file system tells case apart.
    writeBytes(folder / names[i], " 0 \r\n 2 \r\n 0 \r\n 2 \r\n " + std::to_string(10 + i) + " \r\n");
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The same output is used for every name, so from the second one on it exists and has to be
    // replaced.
    pictureToPng(folder / names[i], folder / "out.png", {}, Existing::Replace);
    FrameSnapshot png = readIndexedPng((folder / "out.png").string());
    ASSERT_EQ(png.pixels.size(), 1u) << names[i];
    EXPECT_EQ(png.pixels[0], 10 + i) << names[i];
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    // out.png still holds the last picture, value 10 + 7 = 17, and placing it at (0, 0) gives the
    // bounds -1 and 1. With eight sources, eight new files and out.png, the folder must end with
    // 17 entries.
    pngToPicture(folder / "out.png", folder / ("new " + names[i]), importAt(0, 0));
    EXPECT_EQ(bytesOf(folder / ("new " + names[i])), "-1 \r\n 1 \r\n-1 \r\n 1 \r\n 17 \r\n")
        << names[i];
  }
  // Nothing is left beside the files written.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(2 * names.size() + 1));
  // Case does not matter, but the base may not be as long as the nine letters of mypicture, the
  // extension must be PIC, and a second dot is not allowed.
  EXPECT_TRUE(loadableName("tester.pic"));
  EXPECT_TRUE(loadableName("TESTER.PIC"));
  EXPECT_FALSE(loadableName("mypicture.pic"));
  EXPECT_FALSE(loadableName("tester.png"));
  EXPECT_FALSE(loadableName("a.b.pic"));
}

TEST(ConvertErrorTest, NamesTheFileAndWhatIsWrong) {
  TempFolder folder;
  FrameSnapshot frame;
  frame.width = 2;
  frame.height = 2;
  frame.pixels = {1, 2, 3, 4};
  frame.palette = defaultPalette();
  writeIndexedPng((folder / "p.png").string(), frame);
  // Four numbers are just the bounds. With no value after them the file is not taken as a picture
  // at all, unlike one that merely has too few values.
  writeBytes(folder / "short.pic", " 0 \r\n 3 \r\n 0 \r\n 3 \r\n");
  struct Case {
    std::function<void()> convert;
    fs::path file;
    std::string text;
  };
  // The file named is the one at fault, which is the output when its folder does not exist. The
  // import at 32766 fails because two columns put the right bound at 32768, one past the 16-bit
  // limit.
  for (const Case& c : {
           Case{[&] { pictureToPng(folder / "none.pic", folder / "x.png", {}); }, folder / "none.pic",
                "File not found"},
           Case{[&] { pictureToPng(folder / "p.png", folder / "x.png", {}); }, folder / "p.png",
                "not a picture file: it is a PNG file"},
           Case{[&] { pictureToPng(folder / "short.pic", folder / "x.png", {}); }, folder / "short.pic",
                "not a picture file: it holds 4 numbers"},
           Case{[&] { pngToPicture(folder / "short.pic", folder / "x.pic", {}); }, folder / "short.pic",
                "not a PNG file"},
           Case{[&] { pngToPicture(folder / "p.png", folder / "x.pic", importAt(32766, 0)); }, folder / "p.png",
                "too large for 16-bit bounds"},
           Case{[&] { pngToPicture(folder / "p.png", folder / "no" / "x.pic", {}); }, folder / "no" / "x.pic",
                "Path not found"},
           Case{[&] { titleToPng(folder / "p.png", folder / "x.png"); }, folder / "p.png",
                "not a title image file: it is a PNG file"},
       }) {
    try {
      c.convert();
      ADD_FAILURE() << "no error for " << c.file;
    } catch (const ConvertError& error) {
      EXPECT_EQ(error.file, c.file.string());
      // Only the start of the message is compared, so more detail may follow it.
      EXPECT_EQ(error.text.substr(0, c.text.size()), c.text) << error.text;
    }
  }
  // The cases share these two output names, so one check at the end shows that no failed
  // conversion left a file there.
  EXPECT_FALSE(fs::exists(folder / "x.png"));
  EXPECT_FALSE(fs::exists(folder / "x.pic"));
}

}  // namespace
