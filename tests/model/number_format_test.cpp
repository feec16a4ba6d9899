/*
 * Checks extended-precision number text in both directions: FormatFixed, FormatGeneral and
 * FormatScientific against hand-picked tables and against C-locale printf, and ParseDecimal
 * against a grammar table and the edges of the extended range. The formatters round the exact
 * binary value with ties to even and drop the minus sign of a result that rounds to zero.
 * Exponents are written as a bare E, with no plus sign or padding. Both directions must use a
 * point whatever the process locale is.
 */
#include "model/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace milvastrin {
namespace {

struct FixedCase {
  Extended value;
  int decimals;
  const char* expected;
};

// The decimal count is clamped to 0..18. 0.125 to 2 decimals is an exact binary tie and goes to
// even, giving 0.12, while 0.0746 is no tie and rounds up to 0.075.
TEST(FormatFixed, RoundsToDecimals) {
  const FixedCase cases[] = {
      {0.0746L, 3, "0.075"},
      {0.8L, 3, "0.800"},
      {0.05L, 3, "0.050"},
      {12.3456L, 2, "12.35"},
      {-12.3456L, 2, "-12.35"},
      {105.678L, 2, "105.68"},
      {1234567.0L, 1, "1234567.0"},  // no thousands separator
      {0.5L, 0, "0"},                // ties to even on an exact binary tie
      {1.5L, 0, "2"},
      {2.5L, 0, "2"},
      {0.125L, 2, "0.12"},
      {0.375L, 2, "0.38"},
      {-0.001L, 2, "0.00"},  // rounds to zero: no minus sign
      {-0.0L, 1, "0.0"},
      {-0.004L, 2, "0.00"},
      {-0.006L, 2, "-0.01"},
      {0, 0, "0"},
      {3, -4, "3"},  // a negative count is taken as 0
      {1.0L / 3, 18, "0.333333333333333333"},
      {1.0L / 3, 25, "0.333333333333333333"},  // capped at 18
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(std::string(c.expected) + " decimals " + std::to_string(c.decimals));
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.expected);
  }
}

struct GeneralCase {
  Extended value;
  int precision;
  const char* expected;
};

// Precision is clamped to 1..17, and trailing zeros are dropped. Every case fits E notation
// exactly when the rounded exponent is below -5 or not below the precision. So 1234 at precision 2
// becomes 1.2E3 and 99.6 becomes 1E2, while 1000 at precision 15 stays fixed.
TEST(FormatGeneral, SignificantDigitsAndNotation) {
  const GeneralCase cases[] = {
      {10.5432L, 2, "11"},
      {0.012345L, 2, "0.012"},
      {1234, 2, "1.2E3"},
      {-1234, 2, "-1.2E3"},
      {14.321L, 2, "14"},
      {99.6L, 2, "1E2"},  // rounding carries into a new exponent
      {9.96L, 2, "10"},
      {0.000001L, 15, "1E-6"},
      {0.00001L, 15, "0.00001"},
      {-0.00001L, 15, "-0.00001"},
      {0.0000025L, 2, "2.5E-6"},
      {15000000, 2, "1.5E7"},
      {1000, 15, "1000"},
      {100, 15, "100"},
      {0.1L, 15, "0.1"},
      {static_cast<Extended>(0.1), 15, "0.1"},  // a widened double
      {static_cast<Extended>(0.1), 17, "0.10000000000000001"},
      {1.0L / 3, 30, "0.33333333333333333"},  // capped at 17
      {3.6L, 0, "4"},                         // 0 shows one significant digit
      {0, 5, "0"},
      {-0.0L, 5, "0"},
      {-0.00000000001L, 2, "-1E-11"},
      {2.5L, 1, "2"},  // ties to even
      {123456789012345678.0L, 17, "1.2345678901234568E17"},
  };
  for (const GeneralCase& c : cases) {
    SCOPED_TRACE(std::string(c.expected) + " precision " + std::to_string(c.precision));
    EXPECT_EQ(FormatGeneral(c.value, c.precision), c.expected);
  }
}

// Unlike FormatGeneral, the mantissa keeps all its decimals, zeros included. 9.996 to 2 decimals
// rounds to 10.00, which moves to 1.00E1.
TEST(FormatScientific, MantissaDecimalsAndExponent) {
  const struct {
    Extended value;
    int decimals;
    const char* expected;
  } cases[] = {
      {1.2345e200L, 2, "1.23E200"}, {1e200L, 2, "1.00E200"},  // the zeros of fixed(2) stay
      {-4.5e-7L, 1, "-4.5E-7"},     {9.996L, 2, "1.00E1"},  // rounding carries into a new exponent
      {12.3456L, 0, "1E1"},         {0, 2, "0.00E0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FormatScientific(c.value, c.decimals), c.expected);
  }
  EXPECT_EQ(FormatScientific(std::numeric_limits<Extended>::infinity(), 2), "Inf");
}

// printf of the C locale rounds the exact binary value, ties to even: an
// independent reference for both formats over many magnitudes.
TEST(NumberFormats, AgreeWithPrintfOverManyValues) {
  // The fixed seed gives the same 3000 values on every run, so a failure repeats.
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-9, 9);
  char reference[128];
  for (int i = 0; i < 3000; ++i) {
    const Extended value =
        static_cast<Extended>(mantissa(random)) * std::pow(10.0L, exponent(random));
    const int digits = i % 18;
    std::snprintf(reference, sizeof reference, "%.*Lf", digits, value);
    std::string expected = reference;
    // printf keeps the sign of a negative value that rounds to zero, for example -0.00 for -0.001.
    // FormatFixed writes 0.00, so the minus is removed when no nonzero digit is left.
    if (expected.find_first_of("123456789") == std::string::npos && expected[0] == '-')
      expected.erase(0, 1);
    ASSERT_EQ(FormatFixed(value, digits), expected) << static_cast<double>(value);

    const int precision = 1 + i % 17;
    // "%.*Le" with precision - 1 decimals prints precision significant digits. Reading both texts
    // back with strtold compares only the rounded value.
    std::snprintf(reference, sizeof reference, "%.*Le", precision - 1, value);
    const Extended printed = std::strtold(reference, nullptr);
    const std::string general = FormatGeneral(value, precision);
    // Same rounded value; the notation is checked by the table above.
    ASSERT_EQ(std::strtold(general.c_str(), nullptr), printed) << general << " vs " << reference;
  }
}

TEST(NumberFormats, NonFiniteValuesDoNotCrash) {
  const Extended infinity = std::numeric_limits<Extended>::infinity();
  EXPECT_EQ(FormatFixed(infinity, 2), "Inf");
  EXPECT_EQ(FormatGeneral(-infinity, 2), "-Inf");
  EXPECT_EQ(FormatGeneral(std::numeric_limits<Extended>::quiet_NaN(), 2), "NaN");
  const Extended largest = std::numeric_limits<Extended>::max();
  // The largest extended value has 4933 integer digits, so its fixed text is those digits, the
  // point and 18 decimals.
  EXPECT_EQ(FormatFixed(largest, 18).size(), 4933u + 1 + 18);
  EXPECT_EQ(FormatGeneral(largest, 3), "1.19E4932");
  EXPECT_EQ(FormatGeneral(std::numeric_limits<Extended>::denorm_min(), 2), "3.6E-4951");
}

TEST(NumberFormats, IgnoreTheLocale) {
  // The name is copied because the next setlocale call may overwrite the returned text. Results
  // are captured under a locale with a decimal comma and compared only after restoring, so later
  // tests run in the saved locale.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // Missing, the test would prove nothing: tools/install-packages.sh test generates it.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the locale de_DE.UTF-8 is missing";
  const std::string fixed = FormatFixed(0.5L, 2);
  const std::string general = FormatGeneral(0.25L, 2);
  const std::optional<Extended> parsed = ParseDecimal("0.5");
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(fixed, "0.50");
  EXPECT_EQ(general, "0.25");
  EXPECT_EQ(parsed, 0.5L);
}

struct ParseCase {
  const char* text;
  std::optional<Extended> expected;
};

// Accepted input is an optional sign, then digits with at most one point and at least one digit,
// then an optional exponent with its own digits. Values beyond the extended range give no number,
// and tiny ones round to zero or the smallest subnormal.
TEST(ParseDecimal, Grammar) {
  const ParseCase cases[] = {
      {"0.512", 0.512L},
      {".5", 0.5L},
      {"5.", 5.0L},
      {"-5", -5.0L},
      {"+5", 5.0L},
      {"1e3", 1000.0L},
      {"1.5E-3", 0.0015L},
      {"2e+2", 200.0L},
      {" \t0.25\r\n", 0.25L},  // blanks and control characters trimmed
      {"", std::nullopt},
      {"   ", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"0,5", std::nullopt},  // a comma is no decimal separator
      {"1.2.3", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1 2", std::nullopt},
      {"--1", std::nullopt},
      {"1e99999", std::nullopt},  // beyond the extended range
      {"1e-99999", 0.0L},         // too small: zero
      {"1e-4940", 1e-4940L},      // subnormal extended values keep their nearest value
      {"-2.5e-4945", -2.5e-4945L},
      {"3.6e-4951", std::numeric_limits<Extended>::denorm_min()},
      {"0.00000000004e-4940", std::numeric_limits<Extended>::denorm_min()},
      {"1e-4952", 0.0L},
      {"0e99999", 0.0L},
      {"1.18973149535723176502e+4932", std::numeric_limits<Extended>::max()},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDecimal(c.text), c.expected);
  }
  // The literal is split so that "\0" and "7" stay two characters rather than one octal escape,
  // and the explicit length keeps the NUL. A leading NUL is trimmed, but one between digits makes
  // the text invalid.
  EXPECT_EQ(ParseDecimal(std::string_view("\0"
                                          "7",
                                          2)),
            7.0L);  // NUL is a control character
  EXPECT_EQ(ParseDecimal(std::string_view("7\0"
                                          "7",
                                          3)),
            std::nullopt);
}

TEST(ParseDecimal, RoundsToNearestExtended) {
  // 0.1 read in extended precision is not the widened double 0.1.
  EXPECT_EQ(ParseDecimal("0.1"), 0.1L);
  EXPECT_NE(ParseDecimal("0.1"), static_cast<Extended>(0.1));
  EXPECT_EQ(ParseDecimal("0.000001"), 0.000001L);
}

// A million leading zeros still give 1.5. A million zeros after the point underflow to zero, and a
// million nines overflow to no number.
TEST(ParseDecimal, VeryLongDigitRunsStayLinear) {
  EXPECT_EQ(ParseDecimal(std::string(1'000'000, '0') + "1.5"), 1.5L);
  EXPECT_EQ(ParseDecimal("0." + std::string(1'000'000, '0') + "1"), 0.0L);
  EXPECT_EQ(ParseDecimal(std::string(1'000'000, '9')), std::nullopt);
}

}  // namespace
}  // namespace milvastrin
