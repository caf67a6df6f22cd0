// Malformed and truncated picture files: the reader either draws what it can
// read and finishes, or stops with an error of its own; it never crashes and
// never touches memory outside its buffers (run under the sanitizers).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "device/devices.h"
#include "fake_host.h"
#include "storage/picture_file.h"
#include "storage/picture_walk.h"
#include "temp_folder.h"
#include "test_site.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 320;
constexpr int kHeight = 200;

constexpr const char* kPath = "pxpic\\fuzz.pic";

std::string line(const std::string& item) { return item + " \r\n"; }

std::string pictureText(const std::string& minX, const std::string& maxX, const std::string& minY,
                        const std::string& maxY, int values) {
  std::string text = line(minX) + line(maxX) + line(minY) + line(maxY);
  for (int i = 0; i < values; ++i) text += line(" " + std::to_string(i * 37 % 256));
  return text;
}

// Where the reader puts each value: the program's walk, which a valid file
// follows exactly, and which goes on into the rows below for extra values.
struct Put {
  float x, y, colour;
};

std::vector<Put> walkOf(const SaveBox& box, const std::vector<Put>& puts) {
  std::vector<Put> expected;
  PictureWalk walk(box);
  for (const Put& put : puts) {
    walk.step();
    expected.push_back({walk.x(), walk.y(), put.colour});
  }
  return expected;
}

// The sink of the file reader: a frame of its own, written only where a
// position lies on it.
struct CheckedSink {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kWidth * kHeight);
  std::vector<Put> puts;

  void operator()(float x, float y, float colour) {
    puts.push_back({x, y, colour});
    if (!(x >= 0 && x < kWidth && y >= 0 && y < kHeight)) return;
    pixels.at(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) =
        static_cast<std::uint8_t>(std::fmod(std::fabs(colour), 256.0f));
  }
};

// The codes a bad picture file may stop with: a number too large, a type
// character that does not fit, or no number where one is read.
bool isReadingError(int code) {
  return code == error::Overflow || code == error::TypeMismatch || code == error::InputPastEnd;
}

class PictureFuzz : public testing::Test {
 protected:
  void writeFuzzFile(const std::string& bytes) const {
    std::ofstream out(drive_ / "pxpic" / "FUZZ.PIC", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // Reads the file both ways; returns the stop code, -1 when it finished.
  int readBothWays(const std::string& bytes) {
    writeFuzzFile(bytes);
    CheckedSink sink;
    SaveBox box;
    int fileCode = stopCodeOf([&] {
      box = readPictureFile(dev_.file, kPath, [&](float x, float y, float c) { sink(x, y, c); });
    });
    dev_.file.closeFile(kTestSite);
    // Every value takes at least one byte of the file.
    EXPECT_LE(sink.puts.size(), bytes.size());
    if (fileCode == -1) {
      EXPECT_GE(sink.puts.size(), 1u) << "a finished read puts at least one value";
      std::vector<Put> expected = walkOf(box, sink.puts);
      for (std::size_t i = 0; i < expected.size(); ++i) {
        // Bit-exact: the same float arithmetic as the writer's walk.
        if (std::memcmp(&expected[i].x, &sink.puts[i].x, sizeof(float)) != 0 ||
            std::memcmp(&expected[i].y, &sink.puts[i].y, sizeof(float)) != 0) {
          ADD_FAILURE() << "value " << i << " put at (" << sink.puts[i].x << ", " << sink.puts[i].y
                        << "), the walk is at (" << expected[i].x << ", " << expected[i].y << ")";
          break;
        }
      }
    } else {
      EXPECT_TRUE(isReadingError(fileCode)) << "stop code " << fileCode;
    }

    // Drawn, a value is a colour: a 16-bit integer, so the screen reader
    // stops with "Overflow" at the first one outside -32768..32767.
    std::size_t drawable = 0;
    while (drawable < sink.puts.size() && fitsSixteenBits(sink.puts[drawable].colour)) ++drawable;
    dev_.display.setTextColor(7, kTestSite);
    int screenCode = stopCodeOf([&] { readPicture(dev_, kPath); });
    dev_.file.closeFile(kTestSite);
    EXPECT_EQ(screenCode, drawable < sink.puts.size() ? error::Overflow : fileCode);
    EXPECT_EQ(host_.frame.pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
    expectScreenOf(std::vector<Put>(sink.puts.begin(), sink.puts.begin() + drawable));
    return fileCode;
  }

  static bool fitsSixteenBits(float colour) {
    double c = std::nearbyint(colour);
    return c >= -32768 && c <= 32767;
  }

  // The screen holds what the file reader put, each value at its rounded
  // position, in its low 8 bits, -1 in the text colour (7); the rest is black.
  void expectScreenOf(const std::vector<Put>& puts) {
    std::vector<int> expected(kWidth * kHeight, 0);
    for (const Put& put : puts) {
      double x = std::nearbyint(put.x);
      double y = std::nearbyint(put.y);
      if (!(x >= 0 && x < kWidth && y >= 0 && y < kHeight)) continue;
      int colour = static_cast<int>(std::nearbyint(put.colour));
      expected[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] =
          colour == -1 ? 7 : colour & 255;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (host_.frame.pixels[i] == expected[i]) continue;
      ADD_FAILURE() << "pixel (" << i % kWidth << ", " << i / kWidth << ") is "
                    << int(host_.frame.pixels[i]) << ", the file gives " << expected[i];
      return;
    }
  }

  void SetUp() override { dev_.display.setScreenMode(0x13, kTestSite); }

  TempFolder drive_{"picture_fuzz", {"pxpic"}};  // drive C:
  FakeHost host_;
  Devices dev_{host_, drive_.path()};
};

TEST_F(PictureFuzz, RandomAndTruncatedFilesFinishOrStop) {
  std::mt19937 random(4242);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const std::string alphabet = "0123456789      ,,\r\r\n\n\n\x1A..--+EeDd%&!#Hh\t";
  const std::vector<std::string> bounds = {
      " 149",    " 151",   " 0",        "-1",       " 319",     " 200",     " 148.5",   " 0.25",
      "-0.75",   " 1E+38", "-3.4E+38",  " 1E+39",   " 16777217", " 1E-45",  "nan",      "inf",
      "-inf",    "1.#INF", "-1.#IND",   "NaN",      "&HFFFF",   "&H7FFF",   "32767%",   "40000%",
      "1.5%",    "",       "\x1A",      " 1,2",     " 9e9999",  " -",       ".",        " 12abc"};
  const std::string valid = pictureText(" 100", " 140", " 50", " 60", 39 * 9);

  int finished = 0;
  int stopped = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    switch (round % 5) {
      case 0:  // a valid picture cut anywhere
        bytes = valid.substr(0, pick(valid.size() + 1));
        break;
      case 1: {  // odd bounds, then a few values or noise
        for (int i = 0; i < 4; ++i) bytes += line(bounds[pick(bounds.size())]);
        int values = static_cast<int>(pick(40));
        for (int i = 0; i < values; ++i) bytes += line(bounds[pick(bounds.size())]);
        break;
      }
      case 2: {  // bytes of number text
        std::size_t length = pick(1500);
        for (std::size_t i = 0; i < length; ++i) bytes += alphabet[pick(alphabet.size())];
        break;
      }
      case 3: {  // any bytes
        std::size_t length = pick(800);
        for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>(random() & 0xFF);
        break;
      }
      default: {  // a valid picture with bytes changed, removed or doubled
        bytes = valid;
        int edits = 1 + static_cast<int>(pick(8));
        for (int i = 0; i < edits; ++i) {
          std::size_t at = pick(bytes.size());
          switch (pick(3)) {
            case 0: bytes[at] = alphabet[pick(alphabet.size())]; break;
            case 1: bytes.erase(at, 1 + pick(20)); break;
            default: bytes.insert(at, bytes.substr(at, pick(30))); break;
          }
          if (bytes.empty()) break;
        }
        break;
      }
    }
    int code = readBothWays(bytes);
    (code == -1 ? finished : stopped)++;
    if (HasFailure()) {
      ADD_FAILURE() << "round " << round << ", " << bytes.size() << " bytes";
      break;
    }
  }
  // Both outcomes are exercised.
  EXPECT_GT(finished, 300);
  EXPECT_GT(stopped, 300);
}

// Files with a known outcome: the stop code (-1 for none) and, for files that
// finish, the number of values drawn.
struct OddFile {
  const char* what;
  std::string bytes;
  int code;
  std::size_t values;
};

class OddFiles : public PictureFuzz, public testing::WithParamInterface<OddFile> {};

TEST_P(OddFiles, FinishOrStopAsExpected) {
  const OddFile& odd = GetParam();
  writeFuzzFile(odd.bytes);
  CheckedSink sink;
  int code = stopCodeOf([&] {
    readPictureFile(dev_.file, kPath, [&](float x, float y, float c) { sink(x, y, c); });
  });
  dev_.file.closeFile(kTestSite);
  EXPECT_EQ(code, odd.code);
  if (odd.code == -1) {
    EXPECT_EQ(sink.puts.size(), odd.values);
  }
  EXPECT_EQ(readBothWays(odd.bytes), odd.code);
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddFiles,
    testing::Values(
        OddFile{"empty file", "", error::InputPastEnd, 0},
        OddFile{"bounds only", pictureText(" 150", " 150", " 110", " 110", 0), error::InputPastEnd, 0},
        OddFile{"three bounds", line(" 1") + line(" 2") + line(" 3"), error::InputPastEnd, 0},
        OddFile{"one value", pictureText(" 149", " 151", " 109", " 111", 1), -1, 1},
        OddFile{"huge bounds", pictureText(" 3.4E+38", "-3.4E+38", " 1E+38", "-1E+38", 50), -1, 50},
        OddFile{"bounds past the float range", pictureText(" 1E+39", " 2", " 3", " 4", 5), error::Overflow, 0},
        OddFile{"fractional bounds", pictureText(" 148.5", " 151.5", " 108.25", " 111.75", 9), -1, 9},
        OddFile{"bounds the wrong way round", pictureText(" 200", " 100", " 90", " 10", 20), -1, 20},
        OddFile{"NaN-ish text reads as 0", pictureText("nan", "inf", "1.#INF", "-1.#IND", 3) + line("NaN"), -1, 4},
        OddFile{"1Ah after the bounds", pictureText(" 1", " 5", " 1", " 5", 0) + "\x1A" + line(" 7"),
                error::InputPastEnd, 0},
        OddFile{"1Ah among the values", pictureText(" 1", " 5", " 1", " 5", 4) + "\x1A" + line(" 7"), -1, 4},
        OddFile{"a value of 4096 digits and more", pictureText(" 1", " 5", " 1", " 5", 2) + line(std::string(9000, '7')),
                error::Overflow, 0},
        OddFile{"a long line of zeros", pictureText(" 1", " 5", " 1", " 5", 2) + line(std::string(20000, '0')), -1, 3},
        OddFile{"a long line of blanks at the end", pictureText(" 1", " 5", " 1", " 5", 2) + std::string(20000, ' '),
                error::InputPastEnd, 0},
        OddFile{"a 16-bit type character that does not fit",
                pictureText(" 1", " 5", " 1", " 5", 1) + line("40000%"), error::TypeMismatch, 0},
        OddFile{"colours outside 16 bits", pictureText(" 1", " 5", " 1", " 5", 0) + line(" 1E+30") + line("-3E+38"),
                -1, 2},
        OddFile{"colours far outside 0..255", pictureText(" 1", " 5", " 1", " 5", 0) + line(" 32767") + line("-32768") +
                    line("-2") + line("-0.6") + line(" 255.5"),
                -1, 5},
        OddFile{"many values past the rectangle", pictureText(" 0", " 3", " 0", " 3", 0) + repeated(line(" 9"), 5000),
                -1, 5000}),
    [](const testing::TestParamInfo<OddFile>& info) {
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
