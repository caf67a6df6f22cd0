// Writing and reading a data file allocates nothing per line: this test
// program counts every call of the global operator new.
#include "device/data_file.h"
#include "device/drive.h"
#include "device/number_text.h"
#include "device/scan_number.h"
#include "test_site.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace {

// Constant-initialised, so it is already valid for allocations made while other globals are being
// constructed. The tests use differences between two readings, never the absolute count.
std::size_t allocations = 0;

// malloc(0) may return null, while operator new must return a usable pointer or throw, hence at
// least one byte is requested.
void* countedAllocation(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* countedAlignedAllocation(std::size_t size, std::align_val_t alignment) {
  ++allocations;
  auto align = static_cast<std::size_t>(alignment);
  // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at
  // alignment 64 become 128. A size of 0 would stay 0 and is replaced by one full alignment below.
  std::size_t rounded = (size + align - 1) / align * align;
  if (void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return p;
  throw std::bad_alloc();
}

}  // namespace

// Replacement operators must be global, so they stand outside the unnamed namespace. They serve
// the whole program, GoogleTest included, so a counted stretch must contain nothing but the calls
// under test.
void* operator new(std::size_t size) { return countedAllocation(size); }
void* operator new[](std::size_t size) { return countedAllocation(size); }
void* operator new(std::size_t size, std::align_val_t a) { return countedAlignedAllocation(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return countedAlignedAllocation(size, a); }
// Memory from malloc and from aligned_alloc is both released with free, so the size and alignment
// arguments of the other forms can be ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 10'000;

// Whole numbers, fractions, -1 for off-screen pixels, and the floats with
// the longest exact expansions and texts.
std::vector<float> sampleValues() {
  const float extremes[] = {std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::min(),
                            1.0f / 3.0f,
                            -1.234567e-20f,
                            0.0f,
                            -1.0f};
  std::vector<float> values;
  values.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    // Takes the four kinds in turn. The extremes advance once per four values: i = 3 takes the
    // first, i = 7 the second, and i = 35 the first again.
    switch (i % 4) {
      case 0: values.push_back(static_cast<float>(i % 256)); break;
      case 1: values.push_back(static_cast<float>(i) / 8.0f - 600.0f); break;
      case 2: values.push_back(static_cast<float>(i) * 1.0e-9f); break;
      default: values.push_back(extremes[(i / 4) % std::size(extremes)]); break;
    }
  }
  return values;
}

class NumberTextAllocation : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "number-alloc-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern must be writable and is copied to root_
    // only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(NumberTextAllocation, FormattingAllocatesNothing) {
  std::vector<float> values = sampleValues();
  char text[kNumberTextMax];
  std::size_t longest = 0;
  // Read after the sample vector is built, so only the formatting into the stack buffer is
  // counted.
  std::size_t before = allocations;
  for (float v : values) longest = std::max(longest, formatNumberText(v, text));
  for (int v : {-32768, -1, 0, 255, 32767}) {
    longest = std::max(longest, formatNumberTextInt16(static_cast<std::int16_t>(v), text));
  }
  EXPECT_EQ(allocations - before, 0u);
  EXPECT_EQ(longest, 13u);  // "-3.402823E+38"
}

TEST_F(NumberTextAllocation, WritingAndReadingLinesAllocatesNothing) {
  std::vector<float> values = sampleValues();
  std::vector<float> expected;
  // The expected value is what the written text means, not the original float: one third is
  // written as .3333333 and reads back as that.
  for (float v : values) {
    expected.push_back(static_cast<float>(
        scanNumber(numberText(v), 0, NumberTarget::Single).value));
  }
  // Sized in advance so that storing the results cannot allocate during the counted reading.
  std::vector<float> readBack(values.size());

  DataFile file(Drive(root_).opener());
  file.openForWriting("NUMBERS.DAT", kTestSite);
  // Opening and closing lie outside the counted stretches; the promise concerns the lines, and
  // setting up a file may allocate.
  std::size_t beforeWriting = allocations;
  for (float v : values) file.writeNumber(v, kTestSite);
  std::size_t writing = allocations - beforeWriting;
  file.closeFile(kTestSite);

  file.openForReading("NUMBERS.DAT", kTestSite);
  std::size_t beforeReading = allocations;
  for (float& v : readBack) v = static_cast<float>(file.readNumber(NumberTarget::Single, kTestSite));
  // Inside the counted stretch, so the end-of-file check must not allocate either. It also shows
  // that reading took up the whole file.
  bool atEnd = file.atEndOfFile(kTestSite);
  std::size_t reading = allocations - beforeReading;
  file.closeFile(kTestSite);

  EXPECT_EQ(writing, 0u);
  EXPECT_EQ(reading, 0u);
  EXPECT_TRUE(atEnd);
  EXPECT_EQ(readBack, expected);
  // The replacement operators are in use: building a path allocates.
  std::size_t beforePath = allocations;
  // A hundred characters are too long for a string's inline storage. Without this check, a counter
  // that was never hooked in would let the two zeros above pass.
  fs::path longPath = root_ / std::string(100, 'x');
  EXPECT_GT(allocations, beforePath);
}

}  // namespace
