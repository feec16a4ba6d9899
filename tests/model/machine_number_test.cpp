#include "model/machine_number.h"

#include <gtest/gtest.h>

#include <limits>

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

}  // namespace
}  // namespace milvastrin
