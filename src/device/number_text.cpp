#include "device/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "device/display.h"

namespace {

// |v| = m × 2^e with m below 2^24 and e from -172 (the smallest denormal)
// to 104, so its exact decimal digits number at most 128 (m × 5^172).
constexpr int kExactDigitsMax = 128;

// Sign, "d.dddddd", "E", exponent sign and two digits: floats' decimal
// exponents run from -45 to +38. Fixed forms are at most 9 characters.
constexpr std::size_t kLongestFloatText = 13;
static_assert(kNumberTextMax >= kLongestFloatText);
static_assert(kNumberTextMax >= 6, "the int16 text -32768");

// Decimal digits of a whole number, least significant first.
struct DigitList {
  std::array<std::uint8_t, kExactDigitsMax> digits{};
  int count = 0;
};

void multiplyBy(DigitList& list, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (int i = 0; i < list.count; ++i) {
    std::uint64_t product = list.digits[i] * factor + carry;
    list.digits[i] = static_cast<std::uint8_t>(product % 10);
    carry = product / 10;
  }
  for (; carry > 0; carry /= 10) list.digits[list.count++] = static_cast<std::uint8_t>(carry % 10);
}

// Several factors at once, each step's factor at most 10^9 so products stay
// well inside 64 bits.
void multiplyByPower(DigitList& list, std::uint64_t base, int count) {
  while (count > 0) {
    std::uint64_t factor = 1;
    for (; count > 0 && factor * base <= 1'000'000'000; --count) factor *= base;
    multiplyBy(list, factor);
  }
}

// |v| = digits × 10^exponent, digits most significant first, without
// leading zeros.
struct Decimal {
  std::array<char, kExactDigitsMax> digits{};
  int count = 0;
  int exponent = 0;
};

// The exact decimal expansion of a finite nonzero float: |v| = m × 2^e, so
// it is m × 2^e for e ≥ 0, or m × 5^-e × 10^e for e < 0.
Decimal exactDecimal(float v) {
  int binaryExponent = 0;
  double fraction = std::frexp(std::fabs(static_cast<double>(v)), &binaryExponent);
  auto mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
  int e = binaryExponent - 24;

  DigitList list;
  for (; mantissa > 0; mantissa /= 10) list.digits[list.count++] = static_cast<std::uint8_t>(mantissa % 10);
  Decimal result;
  if (e >= 0) {
    multiplyByPower(list, 2, e);
  } else {
    multiplyByPower(list, 5, -e);
    result.exponent = e;
  }
  result.count = list.count;
  for (int i = 0; i < list.count; ++i) {
    result.digits[i] = static_cast<char>('0' + list.digits[list.count - 1 - i]);
  }
  return result;
}

// Seven significant digits decided by the eighth alone (halves away from
// zero), trailing zeros dropped.
void keepSevenDigits(Decimal& d) {
  char* s = d.digits.data();
  if (d.count < 8) {
    d.exponent -= 8 - d.count;
    std::fill(s + d.count, s + 8, '0');
    d.count = 8;
  }
  d.exponent += d.count - 7;
  bool roundUp = s[7] >= '5';
  d.count = 7;
  if (roundUp) {
    int i = 6;
    for (; i >= 0 && s[i] == '9'; --i) s[i] = '0';
    if (i >= 0) {
      ++s[i];
    } else {
      s[0] = '1';
      ++d.exponent;
    }
  }
  while (d.count > 1 && s[d.count - 1] == '0') {
    --d.count;
    ++d.exponent;
  }
}

struct TextOut {
  char (&out)[kNumberTextMax];
  std::size_t length = 0;

  void put(char c) { out[length++] = c; }
  void put(const char* text, int n) {
    for (int i = 0; i < n; ++i) put(text[i]);
  }
  void putZeros(int n) {
    for (int i = 0; i < n; ++i) put('0');
  }
};

// At most 8 characters: n ≤ 7 digits and the point, zeros only where the
// caller keeps the point within 7 places of the digits.
void putFixedForm(TextOut& text, const char* digits, int n, int pointPosition) {
  if (pointPosition <= 0) {
    text.put('.');
    text.putZeros(-pointPosition);
    text.put(digits, n);
  } else if (pointPosition >= n) {
    text.put(digits, n);
    text.putZeros(pointPosition - n);
  } else {
    text.put(digits, pointPosition);
    text.put('.');
    text.put(digits + pointPosition, n - pointPosition);
  }
}

void putExponentForm(TextOut& text, const char* digits, int n, int pointPosition) {
  text.put(digits[0]);
  if (n > 1) {
    text.put('.');
    text.put(digits + 1, n - 1);
  }
  int exponent = pointPosition - 1;
  text.put('E');
  text.put(exponent < 0 ? '-' : '+');
  int magnitude = std::abs(exponent);
  text.put(static_cast<char>('0' + magnitude / 10));
  text.put(static_cast<char>('0' + magnitude % 10));
}

}  // namespace

std::size_t formatNumberText(float v, char (&out)[kNumberTextMax]) {
  TextOut text{out};
  if (v == 0) {
    text.put(" 0", 2);
    return text.length;
  }
  // Editor arithmetic never produces these; they get a readable text rather
  // than digits that mean nothing.
  if (std::isnan(v)) {
    text.put(" NAN", 4);
    return text.length;
  }
  text.put(std::signbit(v) ? '-' : ' ');
  if (std::isinf(v)) {
    text.put("INF", 3);
    return text.length;
  }
  // Whole numbers of at most 7 digits (every pixel of a picture) are their
  // plain digits; no need for the exact expansion.
  const float magnitude = std::fabs(v);
  if (magnitude < 1e7f && magnitude == std::floor(magnitude)) {
    auto result = std::to_chars(out + text.length, out + kNumberTextMax, static_cast<long>(magnitude));
    return static_cast<std::size_t>(result.ptr - out);
  }

  Decimal d = exactDecimal(v);
  keepSevenDigits(d);
  int n = d.count;
  int k = d.exponent;
  int p = n + k;
  bool exponential = k > 7 || k < -7 || p > 7;
  if (exponential) {
    putExponentForm(text, d.digits.data(), n, p);
  } else {
    putFixedForm(text, d.digits.data(), n, p);
  }
  return text.length;
}

std::size_t formatNumberTextInt16(std::int16_t v, char (&out)[kNumberTextMax]) {
  int value = v;
  out[0] = value < 0 ? '-' : ' ';
  auto result = std::to_chars(out + 1, out + kNumberTextMax, std::abs(value));
  return static_cast<std::size_t>(result.ptr - out);
}

std::string numberText(float v) {
  char text[kNumberTextMax];
  return std::string(text, formatNumberText(v, text));
}

std::string numberTextInt16(std::int16_t v) {
  char text[kNumberTextMax];
  return std::string(text, formatNumberTextInt16(v, text));
}
