/*
 * Feeds scanNumber with tables of texts and checks the parts of its result: the value, the
 * position where it stopped and an error code, 0 on success. Rows that must be accepted go through
 * expectValues, refused ones through expectErrors. Errors 6 and 13 are the codes whose messages
 * read Overflow and Type mismatch.
 */
#include "device/scan_number.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr auto Single = NumberTarget::Single;
constexpr auto Int16 = NumberTarget::Int16;

// Rounds to float and widens again, because results are compared exactly: 0.1 as a double is not
// equal to 0.1 rounded to float.
double asFloat(double v) { return static_cast<float>(v); }

struct ValueCase {
  std::string text;
  NumberTarget target;
  double value;
  std::size_t end;
};

void expectValues(const std::vector<ValueCase>& cases) {
  for (const auto& c : cases) {
    ScanResult r = scanNumber(c.text, 0, c.target);
    EXPECT_EQ(r.error, 0) << "text \"" << c.text << "\"";
    EXPECT_EQ(r.value, c.value) << "text \"" << c.text << "\"";
    EXPECT_EQ(r.end, c.end) << "text \"" << c.text << "\"";
  }
}

struct ErrorCase {
  std::string text;
  NumberTarget target;
  int error;
};

// Compares the error alone; what value and end hold after a failure is left open.
void expectErrors(const std::vector<ErrorCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(scanNumber(c.text, 0, c.target).error, c.error) << "text \"" << c.text << "\"";
  }
}

TEST(ScanNumber, DecimalSyntax) {
  // Text without a number is no error but 0, and end tells how much was passed: 1 for "-", 0 for
  // "abc". An exponent without digits is consumed and counts as zero, so "1E+" is 1 with end 3.
  expectValues({
      {"", Single, 0, 0},
      {"   ", Single, 0, 3},
      {".", Single, 0, 1},
      {"-", Single, 0, 1},
      {"abc", Single, 0, 0},
      {" 12 ", Single, 12, 4},
      {"  12  ", Single, 12, 6},
      {"+7", Single, 7, 2},
      {".5", Single, 0.5, 2},
      {"147.5", Single, 147.5, 5},
      {"0.1", Single, asFloat(0.1), 3},
      {"-0.25", Single, -0.25, 5},
      {"1e3", Single, 1000, 3},
      {"1E3", Single, 1000, 3},
      {"1d3", Single, 1000, 3},
      {"1D3", Single, 1000, 3},
      {"2.5E-1", Single, 0.25, 6},
      {"25e+1", Single, 250, 5},
      {"1E", Single, 1, 2},
      {"1E+", Single, 1, 3},
      {"\n15", Single, 15, 3},
      {"\n", Single, 0, 1},
  });
}

// Blanks between the characters of a number are ignored; the number ends at
// the first character that fits nowhere, and the blanks after it are passed.
TEST(ScanNumber, BlanksInsideAndEndPosition) {
  // "1.2.3" stops at the second point and "1E+-5" at the second sign, both at position 3. "12abc"
  // ends at 2 but "12 abc" at 3, behind the blank.
  expectValues({
      {"1 2", Single, 12, 3},
      {"- 5", Single, -5, 3},
      {"1\t2", Single, 12, 3},
      {"1\r2", Single, 12, 3},
      {"1\n2", Single, 12, 3},
      {"1 . 5", Single, 1.5, 5},
      {"1 e 2", Single, 100, 5},
      {"1E - 2", Single, asFloat(0.01), 6},
      {"12abc", Single, 12, 2},
      {"12 abc", Single, 12, 3},
      {"1,2", Single, 1, 1},
      {"1 ,2", Single, 1, 2},
      {"1.2.3", Single, asFloat(1.2), 3},
      {"1E+-5", Single, 1, 3},
      {"1 %", Single, 1, 2},  // a type character must follow the number directly
  });
}

TEST(ScanNumber, StartsAtPosition) {
  // The end is a position in the whole text, so a start at 2 ends at 4. A start beyond the text
  // gives 0 and an end equal to the text's length.
  ScanResult second = scanNumber("1,23", 2, Single);
  EXPECT_EQ(second.value, 23);
  EXPECT_EQ(second.end, 4u);
  ScanResult past = scanNumber("12", 5, Single);
  EXPECT_EQ(past.value, 0);
  EXPECT_EQ(past.end, 2u);
}

TEST(ScanNumber, RangeOfTheConversion) {
  const std::string tooLong = "1" + std::string(400, '0');
  const std::string tooSmall = "." + std::string(400, '0') + "1";
  // Too small a value becomes 0 without an error. 1E-45 is more than half the smallest denormal,
  // about 1.4E-45, and so rounds up to it. The exponent of 20 digits exceeds 64 bits and must not
  // wrap around.
  expectValues({
      {"1E-400", Single, 0, 6},
      {"1D-99999999999999999999", Single, 0, 23},
      {tooSmall, Single, 0, tooSmall.size()},
      {"3.402823E+38", Single, asFloat(3.402823e38), 12},
      {"3.4028235E+38", Single, std::numeric_limits<float>::max(), 13},
      {"1E38", Single, asFloat(1e38), 4},
      {"1E-45", Single, std::numeric_limits<float>::denorm_min(), 5},
  });
  // The limit lies half a step above the largest float, near 3.40282357E+38: 3.4028235E+38 still
  // rounds down to that float, 3.4028236E+38 does not.
  expectErrors({
      {"1E39", Single, 6},
      {"3.4028236E+38", Single, 6},
      {"-3.4028236E+38", Single, 6},
      {"1D400", Single, 6},
      {"1D400", Int16, 6},
      {"1E99999999999999999999", Single, 6},
      {tooLong, Single, 6},
  });
}

// Only 18 significant digits take part: later ones count as zeros. The
// midpoint between 1 and the next float lies just below
// 1.000000059604644886412927...; the conversion rounds to the nearest double
// first, then to the float.
TEST(ScanNumber, EighteenSignificantDigits) {
  const double nextAfterOne = asFloat(1.0000001192092896);
  // Cut to 18 digits, the second text is 1.00000005960464488, just below the bound. It becomes the
  // double halfway between the two floats, and that tie goes to the even one, 1.
  expectValues({
      // 18 digits above the double midpoint: the float above 1
      {"1.00000005960464489", Single, nextAfterOne, 19},
      // 20 digits above it too, but its first 18 lie below: 1
      {"1.0000000596046448865", Single, 1.0, 21},
      // leading zeros are no significant digits
      {"0.000000000000000000000000001", Single, asFloat(1e-27), 29},
      // the digits beyond the 18th keep their place
      {"1234567890123456789012345", Single, asFloat(1.23456789012345678e24), 25},
      {"1234567890123456789012.345", Single, asFloat(1.23456789012345678e21), 26},
  });
}

TEST(ScanNumber, HexAndOctal) {
  // A value that fits 16 bits is read as a signed 16-bit number, so &H8000 is -32768; a larger one
  // is read as signed 32-bit, so &H10000 is 65536. The value decides, not the digit count:
  // &H0000FFFF is still -1. In "&8" the 8 is no octal digit, which leaves 0 and end 1.
  expectValues({
      {"&HFFFF", Single, -1, 6},
      {"&H7FFF", Single, 32767, 6},
      {"&H8000", Single, -32768, 6},
      {"&H10000", Single, 65536, 7},
      {"&H0000FFFF", Single, -1, 10},
      {"&hff", Single, 255, 4},
      {"&HFFFFFFFF", Single, -1, 10},
      {"&H7FFFFFFF", Single, asFloat(2147483647.0), 10},
      {"&H1G", Single, 1, 3},
      {"&H", Single, 0, 2},
      {" &H10 ", Single, 16, 6},
      {"&O17", Single, 15, 4},
      {"&o17", Single, 15, 4},
      {"&17", Single, 15, 3},
      {"&O177777", Single, -1, 8},
      {"&37777777777", Single, -1, 12},
      {"&8", Single, 0, 1},
      {"&HFFFF", Int16, -1, 6},
  });
  // Octal 40000000000 is 4 * 8^10 = 2^32, one more than 32 bits hold. Int16 already refuses what
  // needs more than 16 bits.
  expectErrors({
      {"&H100000000", Single, 6},
      {"&40000000000", Single, 6},
      {"&H10000", Int16, 6},
  });
}

TEST(ScanNumber, TypeCharacters) {
  expectValues({
      {"12!", Single, 12, 3},
      {"12#", Single, 12, 3},
      {"1.5#", Single, 1.5, 4},
      {"12%", Single, 12, 3},
      {"-32768%", Single, -32768, 7},
      {"32767%", Int16, 32767, 6},
      {"12& ", Single, 12, 4},
      {"2147483647&", Single, asFloat(2147483647.0), 11},
      {"5!x", Single, 5, 2},
      {"&HFFFF%", Single, -1, 7},
      {"&H10000&", Single, 65536, 8},
  });
  // These give 13 even where the number is merely too large. The suffixes % and & also refuse a
  // point or an exponent as such: 1.0% and 1E2% fail although both values are whole.
  expectErrors({
      {"32768%", Single, 13},
      {"-32769%", Single, 13},
      {"1.0%", Single, 13},
      {"1.%", Single, 13},
      {"1E2%", Single, 13},
      {"2147483648&", Single, 13},
      {"1.5&", Single, 13},
      {"&H10000%", Single, 13},
  });
}

TEST(ScanNumber, Int16DeliveryRoundsHalvesToEven) {
  // Rounding comes before the range check: -32768.5 goes to the even -32768 and passes, while
  // 32767.5 goes to 32768 and fails with error 6.
  expectValues({
      {"1.5", Int16, 2, 3},
      {"2.5", Int16, 2, 3},
      {"3.5", Int16, 4, 3},
      {"-1.5", Int16, -2, 4},
      {"-2.5", Int16, -2, 4},
      {"0.5", Int16, 0, 3},
      {" 147.5 ", Int16, 148, 7},
      {"32767.49", Int16, 32767, 8},
      {"-32768.5", Int16, -32768, 8},
      {"1e4", Int16, 10000, 3},
  });
  expectErrors({
      {"40000", Int16, 6},
      {"32767.5", Int16, 6},
      {"-32768.6", Int16, 6},
      {"1E39", Int16, 6},
  });
}

}  // namespace
