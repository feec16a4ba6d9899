#include "model/machine_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "model/number_format.h"

namespace milvastrin {
namespace {

TEST(MachineNumber, WritesOnlyWhatADoubleGivesBack) {
  struct Case {
    Extended value;
    const char* text;  // nullptr: no number
    double back;
  };
  const Extended kInfinity = std::numeric_limits<Extended>::infinity();
  const Case cases[] = {
      {0, "0", 0},
      {1.0L / 3, "0.33333333333333333", 1.0 / 3},
      {-2.5e-7L, "-2.5e-07", -2.5e-7},
      {1.7976931348623157e308L, "1.7976931348623157e+308", 1.7976931348623157e308},
      {2.2250738585072014e-308L, "2.2250738585072014e-308", 2.2250738585072014e-308},
      // Beyond a double: an extrapolated limit, a huge ratio, a subnormal.
      {1.7e-1102L, nullptr, 0},
      {-3e400L, nullptr, 0},
      {1.8e308L, nullptr, 0},
      {1e-310L, nullptr, 0},
      {kInfinity, nullptr, 0},
      {std::numeric_limits<Extended>::quiet_NaN(), nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "none");
    const std::optional<std::string> text = MachineNumberText(c.value);
    const std::optional<double> back = MachineNumber(c.value);
    if (c.text == nullptr) {
      EXPECT_FALSE(text.has_value()) << *text;
      EXPECT_FALSE(back.has_value());
    } else {
      ASSERT_TRUE(text && back);
      EXPECT_EQ(*text, c.text);
      EXPECT_EQ(*back, c.back);
    }
  }
}

// The double of a decimal read in extended precision is the double nearest
// to the decimal, as the C library's correctly rounded strtod gives it; a
// cast rounds twice and misses for these readings.
TEST(DecimalDouble, IsTheDoubleNearestToTheText) {
  const char* const texts[] = {"0.274506", "0.399506", "0.919738", "8.8880884",  "0.1",
                               "1e-300",   "-2.5e-7",  "1e308",    "12345678.9", "0"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const std::optional<Extended> value = ParseDecimal(text);
    ASSERT_TRUE(value);
    EXPECT_EQ(DecimalDouble(*value), std::strtod(text, nullptr));
  }
  EXPECT_NE(static_cast<double>(*ParseDecimal("0.274506")), std::strtod("0.274506", nullptr));

  // Readings as plate readers write them: up to 8 significant digits.
  std::mt19937_64 random(20261217);
  for (int k = 0; k < 100000; ++k) {
    const int digits = 1 + static_cast<int>(random() % 8);
    const int exponent = static_cast<int>(random() % 13) - 6;
    std::uniform_int_distribution<long> mantissa(0, static_cast<long>(std::pow(10, digits)) - 1);
    const std::string text = std::to_string(mantissa(random)) + "e" + std::to_string(exponent);
    const double nearest = std::strtod(text.c_str(), nullptr);
    if (DecimalDouble(*ParseDecimal(text)) != nearest) FAIL() << text;
  }
  // Not a double of full precision: cast as before.
  EXPECT_EQ(DecimalDouble(1e-310L), static_cast<double>(1e-310L));
}

}  // namespace
}  // namespace milvastrin
