// Of several faults in one conversion, the one told: the input's bytes
// before its values, its values before sizes, and any of the input's own
// before the output's, whether the output was refused before the input was
// read or failed after.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "convert/png/picture_png.h"
#include "convert/png/title_png.h"
#include "device/palette.h"
#include "file_bytes.h"
#include "png/indexed_png_writer.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Numbers as the program writes them, one to a line.
std::string numberLines(std::initializer_list<long> values) {
  // Non-negative numbers get a leading space and negative ones their sign: 3 becomes " 3 " and -1
  // becomes "-1 ", each followed by CR LF. The values are long so that a case can hold one beyond
  // 16 bits, such as 70000.
  std::string text;
  for (long v : values) text += (v < 0 ? "" : " ") + std::to_string(v) + " \r\n";
  return text;
}

// A palette PNG of noise, whole or cut in the middle of its image data.
void writeNoisePng(const fs::path& path, int width, int height, bool cut) {
  FrameSnapshot frame;
  frame.width = width;
  frame.height = height;
  // The step of 7919 modulo 251 scatters the indices over 0..250: pixels 0, 1 and 2 get 0, 138 and
  // 25. At 300 x 300 the largest product is 712702081, which still fits an int.
  for (int i = 0; i < width * height; ++i) frame.pixels.push_back(static_cast<std::uint8_t>(i * 7919 % 251));
  frame.palette = defaultPalette();
  writeIndexedPng(path.string(), frame);
  if (cut) {
    // The bytes are read out before writeBytes truncates the same path. Keeping the first half
    // leaves the PNG signature and header in place, so the cut file still gives its width and
    // height.
    std::string bytes = bytesOf(path);
    writeBytes(path, bytes.substr(0, bytes.size() / 2));
  }
}

// One conversion that must fail: faults labels it in the test output, convert gets the folder and
// runs it, and file and text are what the thrown ConvertError must carry. The file shows whether
// the input or the output is blamed.
struct Case {
  const char* faults;
  std::function<void(const fs::path& folder)> convert;
  std::string file;  // in the folder
  std::string text;
};

TEST(FaultRankingTest, OfSeveralFaultsTheHighestIsTold) {
  TempFolder folder;
  writeBytes(folder / "four.pic", numberLines({0, 3, 0, 3}));
  writeBytes(folder / "bad line.pic", numberLines({0, 3, 0, 3, 70000, 1}) + "abc \r\n" + numberLines({3}));
  writeBytes(folder / "lf.pic", numberLines({0, 3, 0, 3, 70000}) + " 1 \n 2 \r\n");
  // The bounds lie one outside the pixels: 1500 - (-1) - 1 = 1500 wide and 1000 high, which a
  // scale of 16 makes 24000 x 16000. One file thus has a bad value and, when scaled, a bad size.
  writeBytes(folder / "bad value.pic", numberLines({-1, 1500, -1, 1000, 70000, 1}));
  writeBytes(folder / "huge.pic", numberLines({-1, 1500, -1, 1000, 1}));
  // The interior is 1000000 - (-1000000) - 1 = 1999999 each way, too large before any scaling.
  writeBytes(folder / "beyond.pic", numberLines({-1000000, 1000000, -1000000, 1000000, 1, 2, 3}));
  // Bounds 9..12 and 19..22 enclose 2 x 2 pixels, matching the four values that follow, so only
  // the output can be at fault.
  writeBytes(folder / "good.pic", numberLines({9, 12, 19, 22, 0, 1, 2, 3}));
  writeNoisePng(folder / "good.png", 20, 10, false);
  writeNoisePng(folder / "cut.png", 60, 40, true);
  // 300 x 300 is 90000 pixels, above the 65532 a title image holds, though the width is well under
  // 4095.
  writeNoisePng(folder / "big.png", 300, 300, false);
  writeNoisePng(folder / "big cut.png", 300, 300, true);
  fs::copy_file(folder / "good.png", folder / "png.pic");
  // The first number is the highest index, so the elements are 0, 2 and 0: a width of 0 bits and a
  // height of 2.
  writeBytes(folder / "no pixels.dat", numberLines({2, 0, 2, 0}));
  // Highest index 2 promises three elements but only 80 and 10 follow; the byte 0x01 must be told
  // rather than the short header.
  writeBytes(folder / "binary.dat", numberLines({2, 80, 10}) + "\x01");
  for (const char* taken : {"taken.png", "taken.pic", "taken.dat"}) writeBytes(folder / taken, "");
  // With its corner at x 32767, the 20 pixel wide picture needs bounds 32766..32787, past the
  // 16-bit limit of 32767. The lambdas below that use it capture it by reference.
  const PictureImport far{Point{32767, 0}, {}, Fit::None, Existing::Refuse};

  const std::string notPicture = "not a picture file: ";
  const std::string exists = "exists already (--force replaces it)";
  const std::string damaged = "damaged PNG file: Read Error";
  // Labels ending in "output exists" or "no output folder" add an output fault to the input's own.
  // A taken file is the expected culprit only where the input is good.
  const Case cases[] = {
      {"PNG bytes; output exists", [](const fs::path& f) { pictureToPng(f / "png.pic", f / "taken.png", {}); },
       "png.pic", notPicture + "it is a PNG file"},
      {"a line not a number after a value beyond 16 bits; output exists",
       [](const fs::path& f) { pictureToPng(f / "bad line.pic", f / "taken.png", {}); }, "bad line.pic",
       notPicture + "line 7 is not a number"},
      {"a line ending in LF after a value beyond 16 bits; no output folder",
       [](const fs::path& f) { pictureToPng(f / "lf.pic", f / "none" / "x.png", {}); }, "lf.pic",
       notPicture + "line 6 does not end in CR LF, which the program reads as a line end"},
      {"four numbers; output exists", [](const fs::path& f) { pictureToPng(f / "four.pic", f / "taken.png", {}); },
       "four.pic", notPicture + "it holds 4 numbers, fewer than four bounds and one pixel"},
      {"a value beyond 16 bits, too large when scaled; output exists",
       [](const fs::path& f) { pictureToPng(f / "bad value.pic", f / "taken.png", {16, 16}); }, "bad value.pic",
       "the pixel value 70000 does not fit 16 bits"},
      {"too large when scaled; output exists",
       [](const fs::path& f) { pictureToPng(f / "huge.pic", f / "taken.png", {16, 16}); }, "huge.pic",
       "too large when scaled: 24000 x 16000 pixels"},
      {"an interior too large; no output folder",
       [](const fs::path& f) { pictureToPng(f / "beyond.pic", f / "none" / "x.png", {16, 16}); }, "beyond.pic",
       "too large: 1999999 x 1999999 pixels"},
      {"no input; output exists", [](const fs::path& f) { pictureToPng(f / "none.pic", f / "taken.png", {}); },
       "none.pic", "File not found"},
      {"output exists", [](const fs::path& f) { pictureToPng(f / "good.pic", f / "taken.png", {}); }, "taken.png",
       exists},
      {"damaged PNG, bounds beyond 16 bits; output exists",
       [&](const fs::path& f) { pngToPicture(f / "cut.png", f / "taken.pic", far); }, "cut.png", damaged},
      {"damaged PNG; no output folder",
       [](const fs::path& f) { pngToPicture(f / "cut.png", f / "none" / "x.pic", {}); }, "cut.png", damaged},
      {"bounds beyond 16 bits; output exists",
       [&](const fs::path& f) { pngToPicture(f / "good.png", f / "taken.pic", far); }, "good.png",
       "too large for 16-bit bounds: 20 x 10 pixels at (32767, 0) need x 32766..32787, y -1..10"},
      {"not a PNG; output exists", [](const fs::path& f) { pngToPicture(f / "good.pic", f / "taken.pic", {}); },
       "good.pic", "not a PNG file"},
      {"output exists", [](const fs::path& f) { pngToPicture(f / "good.png", f / "taken.pic", {}); }, "taken.pic",
       exists},
      {"damaged PNG too large for a title image; output exists",
       [](const fs::path& f) { pngToTitle(f / "big cut.png", f / "taken.dat"); }, "big cut.png", damaged},
      {"too large for a title image; output exists",
       [](const fs::path& f) { pngToTitle(f / "big.png", f / "taken.dat"); }, "big.png",
       "too large for a title image: 300 x 300 pixels (at most 65532 pixels, 4095 wide)"},
      {"a header without pixels; output exists",
       [](const fs::path& f) { titleToPng(f / "no pixels.dat", f / "taken.png"); }, "no pixels.dat",
       "not a title image file: its header gives 0 x 2 pixels"},
      {"binary data after a header too short; no output folder",
       [](const fs::path& f) { titleToPng(f / "binary.dat", f / "none" / "x.png"); }, "binary.dat",
       "not a title image file: it holds binary data"},
  };
  for (const Case& c : cases) {
    try {
      c.convert(folder.path());
      // A conversion that returns normally is recorded as a failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << c.faults << ": no fault told";
    } catch (const ConvertError& fault) {
      EXPECT_EQ(fault.file, (folder / c.file).string()) << c.faults;
      EXPECT_EQ(fault.text, c.text) << c.faults;
    }
  }
  // The taken files began empty and must stay so: a refused conversion may not have written a byte
  // into an existing output, whichever fault it told.
  for (const char* taken : {"taken.png", "taken.pic", "taken.dat"}) EXPECT_EQ(bytesOf(folder / taken), "") << taken;
}

}  // namespace
