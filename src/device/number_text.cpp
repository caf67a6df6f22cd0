#include "device/number_text.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "device/display.h"

namespace {

// |v| = digits × 10^exponent, digits without leading zeros.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// Decimal digits of a whole number, least significant first.
using DigitList = std::vector<std::uint8_t>;

void multiplyBy(DigitList& digits, int factor) {
  int carry = 0;
  for (auto& digit : digits) {
    int product = digit * factor + carry;
    digit = static_cast<std::uint8_t>(product % 10);
    carry = product / 10;
  }
  for (; carry > 0; carry /= 10) digits.push_back(static_cast<std::uint8_t>(carry % 10));
}

// The exact decimal expansion of a finite nonzero float: |v| = m × 2^e with
// m below 2^24, so it is m × 2^e for e ≥ 0, or m × 5^-e × 10^e for e < 0.
Decimal exactDecimal(float v) {
  int binaryExponent = 0;
  double fraction = std::frexp(std::fabs(static_cast<double>(v)), &binaryExponent);
  auto mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
  int e = binaryExponent - 24;

  DigitList digits;
  for (; mantissa > 0; mantissa /= 10) digits.push_back(static_cast<std::uint8_t>(mantissa % 10));
  Decimal result;
  if (e >= 0) {
    for (int i = 0; i < e; ++i) multiplyBy(digits, 2);
  } else {
    for (int i = 0; i < -e; ++i) multiplyBy(digits, 5);
    result.exponent = e;
  }
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) result.digits.push_back(static_cast<char>('0' + *it));
  return result;
}

// Seven significant digits decided by the eighth alone (halves away from
// zero), trailing zeros dropped.
Decimal keepSevenDigits(Decimal d) {
  std::string& s = d.digits;
  if (s.size() < 8) {
    d.exponent -= static_cast<int>(8 - s.size());
    s.append(8 - s.size(), '0');
  }
  d.exponent += static_cast<int>(s.size()) - 7;
  bool roundUp = s[7] >= '5';
  s.resize(7);
  if (roundUp) {
    int i = 6;
    for (; i >= 0 && s[i] == '9'; --i) s[i] = '0';
    if (i >= 0) {
      ++s[i];
    } else {
      s = "1000000";
      ++d.exponent;
    }
  }
  while (s.size() > 1 && s.back() == '0') {
    s.pop_back();
    ++d.exponent;
  }
  return d;
}

std::string fixedForm(const std::string& digits, int pointPosition) {
  int n = static_cast<int>(digits.size());
  if (pointPosition <= 0) return "." + std::string(-pointPosition, '0') + digits;
  if (pointPosition >= n) return digits + std::string(pointPosition - n, '0');
  return digits.substr(0, pointPosition) + "." + digits.substr(pointPosition);
}

std::string exponentForm(const std::string& digits, int pointPosition) {
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  int exponent = pointPosition - 1;
  std::string magnitude = std::to_string(std::abs(exponent));
  if (magnitude.size() < 2) magnitude.insert(0, "0");
  return text + (exponent < 0 ? "E-" : "E+") + magnitude;
}

}  // namespace

std::string numberText(float v) {
  std::string sign = std::signbit(v) ? "-" : " ";
  if (v == 0) return " 0";
  // Editor arithmetic never produces these; they get a readable text rather
  // than digits that mean nothing.
  if (std::isnan(v)) return " NAN";
  if (std::isinf(v)) return sign + "INF";

  Decimal d = keepSevenDigits(exactDecimal(v));
  int n = static_cast<int>(d.digits.size());
  int k = d.exponent;
  int p = n + k;
  bool exponential = k > 7 || k < -7 || p > 7;
  return sign + (exponential ? exponentForm(d.digits, p) : fixedForm(d.digits, p));
}

std::string numberTextInt16(std::int16_t v) {
  int value = v;
  return (value < 0 ? "-" : " ") + std::to_string(std::abs(value));
}

void printNumber(Display& display, float v, const Where&) {
  std::string text = numberText(v) + " ";
  display.fitToRow(text.size());
  display.writeChars(text);
  display.endLine();
}
