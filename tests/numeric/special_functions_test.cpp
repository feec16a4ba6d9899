#include "numeric/special_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "numeric/num_types.h"

namespace milvastrin {
namespace {

constexpr int32_t Untouched = -99;  // stands for a code left by an earlier call

struct ElementaryCase {
  const char* name;
  double (*fn)(double, double);
  double x;
  double y;
  double expected;
  int32_t code;
};

double Exp(double x, double) { return SafeExp(x); }
double Ln(double x, double) { return SafeLn(x); }
double Pow(double x, double y) { return SafePower(x, y); }
double IntPow(double x, double n) { return IntegerPower(x, static_cast<int32_t>(n)); }

// Each row starts from code Untouched; the exponential and the logarithm reset
// it, the powers keep it on success. Results are compared exactly.
TEST(ElementaryFunctions, ResultsAndErrorCodes) {
  const ElementaryCase cases[] = {
      {"exp 0", Exp, 0, 0, 1, 0},
      {"exp 710 overflows", Exp, 710, 0, LargestFloat, -3},
      {"exp at the upper limit", Exp, MaxLog, 0, std::exp(MaxLog), 0},
      {"exp -709 underflows", Exp, -709, 0, 0, -4},
      {"exp at the lower limit", Exp, MinLog, 0, std::exp(MinLog), 0},
      {"ln 1", Ln, 1, 0, 0, 0},
      {"ln 0 is a pole", Ln, 0, 0, -LargestFloat, -2},
      {"ln of a negative", Ln, -1, 0, -LargestFloat, -1},
      {"0^0", Pow, 0, 0, 1, Untouched},
      {"0^2.5", Pow, 0, 2.5, 0, Untouched},
      {"0^-1 is a pole", Pow, 0, -1, LargestFloat, -2},
      {"0^-0.5 is a pole", Pow, 0, -0.5, LargestFloat, -2},
      {"-3^0", Pow, -3, 0, 1, Untouched},
      {"-3^1", Pow, -3, 1, -3, Untouched},
      {"-2^3 exactly", Pow, -2, 3, -8, Untouched},
      {"-2^-3 exactly", Pow, -2, -3, -0.125, Untouched},
      {"-8^(1/3) outside the domain", Pow, -8, 1.0 / 3, 0, -1},
      {"-8^2^31 is not an integer power", Pow, -8, 2147483647.0, 0, -1},
      {"10^2 inverts the base first", Pow, 10, 2, 99.99999999999999, Untouched},
      {"0.5^2", Pow, 0.5, 2, 0.25, Untouched},
      {"10^400 overflows", Pow, 10, 400, LargestFloat, -3},
      {"-10^401 overflows negative", Pow, -10, 401, -LargestFloat, -3},
      {"10^-400 underflows quietly", Pow, 10, -400, 0, Untouched},
      {"10^400.5 overflows", Pow, 10, 400.5, LargestFloat, -3},
      {"10^-400.5 underflows", Pow, 10, -400.5, 0, -4},
      {"int 10^2", IntPow, 10, 2, 99.99999999999999, Untouched},
      {"int 2^-1", IntPow, 2, -1, 0.5, Untouched},
      {"int 0^-2 is a pole", IntPow, 0, -2, LargestFloat, -2},
      {"int 0.1^-400 overflows", IntPow, 0.1, -400, LargestFloat, -3},
      {"int 2^INT32_MIN underflows quietly", IntPow, 2, INT32_MIN, 0, Untouched},
      {"int 0.5^INT32_MIN overflows", IntPow, 0.5, INT32_MIN, LargestFloat, -3},
  };
  for (const ElementaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetNumError(Untouched);
    EXPECT_EQ(c.fn(c.x, c.y), c.expected);
    EXPECT_EQ(GetNumError(), c.code);
  }
}

TEST(ElementaryFunctions, NonIntegerPowerIsCorrectlyRoundedNearOneUlp) {
  EXPECT_NEAR(SafePower(2, 0.5), std::sqrt(2.0), std::ldexp(1.0, -52));
  EXPECT_NEAR(SafePower(0.37, -1.7) / std::pow(0.37, -1.7), 1, 1e-15);
}

TEST(ElementaryFunctions, HornerEvaluatesFromTheFirstEntry) {
  const double table[10] = {2, -3, 5, 7};
  // 2x^3 - 3x^2 + 5x + 7 and x^3 + 2x^2 - 3x + 5 at x = 1.5
  EXPECT_EQ(HornerEval(1.5, table, 3), 2 * 3.375 - 3 * 2.25 + 5 * 1.5 + 7);
  EXPECT_EQ(HornerEvalMonic(1.5, table, 3), 3.375 + 2 * 2.25 - 3 * 1.5 + 5);
  EXPECT_EQ(HornerEval(1.5, table, 0), 2);
  EXPECT_EQ(HornerEvalMonic(1.5, table, 1), 3.5);
}

}  // namespace
}  // namespace milvastrin
