#include "device/scan_number.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "device/stop.h"

namespace {

constexpr std::size_t kSignificantDigits = 18;
constexpr long long kExponentLimit = 1'000'000;  // far beyond any double

bool isLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isInnerBlank(char c) { return isLeadingBlank(c) || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }
bool isExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

std::size_t skipLeadingBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && isLeadingBlank(text[pos])) ++pos;
  return pos;
}

struct Number {
  double value = 0;
  int error = 0;
  bool hasDigits = false;
  bool whole = true;  // written without "." and exponent
  std::size_t end = 0;
};

// Takes the characters of one number one by one; blanks between two of them
// are passed over, blanks after the last one are not taken.
struct Reader {
  std::string_view text;
  std::size_t end;  // after the last character taken

  template <typename Fits>
  char take(Fits fits) {
    std::size_t at = end;
    while (at < text.size() && isInnerBlank(text[at])) ++at;
    if (at >= text.size() || !fits(text[at])) return 0;
    end = at + 1;
    return text[at];
  }
};

// Up to 18 significant digits, kept without allocating.
struct Significand {
  char digits[kSignificantDigits];
  std::size_t count = 0;

  bool empty() const { return count == 0; }
  bool full() const { return count == kSignificantDigits; }
  void push(char c) { digits[count++] = c; }
};

// significand × 10^scale through the library's correctly rounded conversion;
// a whole number of at most 15 digits is exact as it is.
double decimalValue(const Significand& significand, long long scale) {
  if (significand.empty()) return 0;
  if (scale == 0 && significand.count <= 15) {
    long long whole = 0;
    for (std::size_t i = 0; i < significand.count; ++i) whole = whole * 10 + (significand.digits[i] - '0');
    return static_cast<double>(whole);
  }
  char normalized[kSignificantDigits + 32];
  std::snprintf(normalized, sizeof normalized, "%.*se%lld", static_cast<int>(significand.count),
                significand.digits, scale);
  return std::strtod(normalized, nullptr);
}

Number scanDecimal(std::string_view text, std::size_t pos) {
  Reader reader{text, pos};
  Number number;
  bool negative = reader.take(isSign) == '-';

  // Digits after the 18th significant one count as zeros.
  Significand significand;
  long long scale = 0;
  bool afterPoint = false;
  while (char c = reader.take([&](char ch) { return isDigit(ch) || (ch == '.' && !afterPoint); })) {
    if (c == '.') {
      afterPoint = true;
      number.whole = false;
      continue;
    }
    number.hasDigits = true;
    if (significand.empty() && c == '0') {
      if (afterPoint) --scale;
    } else if (!significand.full()) {
      significand.push(c);
      if (afterPoint) --scale;
    } else if (!afterPoint) {
      ++scale;
    }
  }

  if (reader.take(isExponentLetter)) {
    number.whole = false;
    bool negativeExponent = reader.take(isSign) == '-';
    long long exponent = 0;
    while (char c = reader.take(isDigit)) {
      number.hasDigits = true;
      exponent = std::min(exponent * 10 + (c - '0'), kExponentLimit);
    }
    scale += negativeExponent ? -exponent : exponent;
  }

  double magnitude = decimalValue(significand, scale);
  if (std::isinf(magnitude)) number.error = error::Overflow;
  number.value = negative ? -magnitude : magnitude;
  number.end = reader.end;
  return number;
}

int digitValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

// "&H" hexadecimal, "&O" or a bare "&" octal; pos is at the "&".
Number scanBaseNumber(std::string_view text, std::size_t pos) {
  ++pos;
  int base = 8;
  if (pos < text.size() && (text[pos] == 'H' || text[pos] == 'h')) {
    base = 16;
    ++pos;
  } else if (pos < text.size() && (text[pos] == 'O' || text[pos] == 'o')) {
    ++pos;
  }
  Number number;
  std::uint64_t value = 0;
  for (; pos < text.size() && digitValue(text[pos]) < base; ++pos) {
    number.hasDigits = true;
    if (number.error != 0) continue;
    value = value * base + digitValue(text[pos]);
    if (value > 0xFFFF'FFFFu) number.error = error::Overflow;
  }
  number.end = pos;
  if (value <= 0xFFFFu) {
    number.value = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  } else {
    number.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  return number;
}

bool isWholeWithin(const Number& number, double low, double high) {
  return number.whole && number.value >= low && number.value <= high;
}

// "!" and "#" change nothing; "%" and "&" demand a whole number of 16 or 32 bits.
void takeTypeCharacter(std::string_view text, Number& number) {
  if (!number.hasDigits || number.end >= text.size()) return;
  char c = text[number.end];
  bool fits = true;
  if (c == '%') {
    fits = isWholeWithin(number, -32768.0, 32767.0);
  } else if (c == '&') {
    fits = isWholeWithin(number, -2147483648.0, 2147483647.0);
  } else if (c != '!' && c != '#') {
    return;
  }
  ++number.end;
  if (!fits && number.error == 0) number.error = error::TypeMismatch;
}

// Rounded to the target: nearest float, or nearest integer with halves to even.
void deliver(Number& number, NumberTarget target) {
  if (target == NumberTarget::Single) {
    // Halfway between the largest float and 2^128 already rounds up to infinity.
    const double floatLimit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    if (std::fabs(number.value) >= floatLimit) {
      number.error = error::Overflow;
      return;
    }
    number.value = static_cast<float>(number.value);
    return;
  }
  double rounded = std::nearbyint(number.value);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
    number.error = error::Overflow;
    return;
  }
  number.value = static_cast<std::int16_t>(rounded);
}

}  // namespace

ScanResult scanNumber(std::string_view text, std::size_t position, NumberTarget target) {
  std::size_t pos = skipLeadingBlanks(text, std::min(position, text.size()));
  Number number = (pos < text.size() && text[pos] == '&') ? scanBaseNumber(text, pos)
                                                          : scanDecimal(text, pos);
  takeTypeCharacter(text, number);
  if (number.error == 0) deliver(number, target);
  ScanResult result;
  result.end = skipLeadingBlanks(text, number.end);
  result.error = number.error;
  result.value = number.error == 0 ? number.value : 0;
  return result;
}
