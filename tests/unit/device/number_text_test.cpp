#include "device/number_text.h"

#include "device/scan_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

struct FloatCase {
  float value;
  std::string text;
};

TEST(NumberText, FloatTable) {
  const std::vector<FloatCase> cases = {
      {3.0f, " 3"},
      {-1.0f, "-1"},
      {150.0f, " 150"},
      {147.5f, " 147.5"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {0.1f, " .1"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {1234567.0f, " 1234567"},
      {9999999.0f, " 9999999"},
      {7999999.5f, " 8000000"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {12345665.0f, " 1.234567E+07"},
      {0.0000001f, " .0000001"},
      {0.00000015f, " 1.5E-07"},
      {0.01234567f, " 1.234567E-02"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {-std::numeric_limits<float>::max(), "-3.402823E+38"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberText(c.value), c.text) << "value " << c.value;
  }
}

TEST(NumberText, ZeroOfEitherSignIsBlankZero) {
  EXPECT_EQ(numberText(0.0f), " 0");
  EXPECT_EQ(numberText(-0.0f), " 0");
}

// The seventh digit is decided by the exact eighth digit alone: halves go
// away from zero, a 4 followed by anything stays down, carries run left.
TEST(NumberText, RoundingBoundaries) {
  const std::vector<FloatCase> cases = {
      {1234566.5f, " 1234567"},     // a half goes up, not to the even 1234566
      {-1234566.5f, "-1234567"},
      {1.000000476837158203125f, " 1"},  // digits 1000000 4 76...: not rounded twice
      {0.999999940395355224609375f, " .9999999"},
      {0.00999999977648258209228515625f, " .01"},  // 9999999 7...: carry to a 1
      {1e-8f, " 1E-08"},                           // 9.99999993...E-09 carries
      {1e11f, " 1E+11"},                           // 99999997952
      {123456.75f, " 123456.8"},
      {65536.0f, " 65536"},
      {16777216.0f, " 1.677722E+07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberText(c.value), c.text) << "value " << c.value;
  }
}

// Fixed form ends at seven digits before the point and at seven places
// after it (k down to -7); beyond either the exponent form takes over.
TEST(NumberText, FixedAndExponentForms) {
  const std::vector<FloatCase> cases = {
      {0.0123456f, " .0123456"},              // 123456 × 10^-7
      {0.09999999403953552f, " 9.999999E-02"},  // 9999999 × 10^-8
      {0.001f, " .001"},
      {1.5e-10f, " 1.5E-10"},
      {2.5e20f, " 2.5E+20"},
      {-4.5e-20f, "-4.5E-20"},
      {100.25f, " 100.25"},
      {3000000.0f, " 3000000"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {std::numeric_limits<float>::min(), " 1.175494E-38"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberText(c.value), c.text) << "value " << c.value;
  }
}

TEST(NumberText, Int16Table) {
  const std::vector<std::pair<std::int16_t, std::string>> cases = {
      {0, " 0"}, {255, " 255"}, {-1, "-1"}, {-14336, "-14336"},
      {32767, " 32767"}, {-32768, "-32768"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(numberTextInt16(value), text) << "value " << value;
  }
}

}  // namespace

namespace {

// Text written for a value of at most 7 significant digits reads back as the
// same value; longer ones read back as their rounded text.
TEST(NumberText, ReadsBackThroughScanNumber) {
  auto readBack = [](float v) {
    return static_cast<float>(scanNumber(numberText(v), 0, NumberTarget::Single).value);
  };
  for (int i = -32768; i <= 32767; ++i) {
    ASSERT_EQ(readBack(static_cast<float>(i)), static_cast<float>(i)) << i;
  }
  for (float v : {147.5f, 0.1f, -0.25f, 0.0000001f, 0.00000015f, 1e-8f, 1e11f, 9999999.0f,
                  12345670.0f}) {
    EXPECT_EQ(readBack(v), v) << numberText(v);
  }
  EXPECT_EQ(readBack(1.0f / 3.0f), 0.3333333f);
  EXPECT_EQ(readBack(12345678.0f), 12345680.0f);
  EXPECT_EQ(readBack(std::numeric_limits<float>::max()), 3.402823e38f);
}

}  // namespace
