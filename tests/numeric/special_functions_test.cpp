/*
 * Checks the elementary functions, Horner evaluation, gamma, incomplete beta and quantiles for
 * both their results and the error code each call leaves. Cases sit in tables that a loop or
 * `CheckCodedCases` walks. Before each row the code is set to `Untouched`, which tells a call that
 * writes 0 apart from one that leaves the code alone. The codes seen here are -1 outside the
 * domain, -2 at a pole, -3 on overflow, -4 on underflow and -6 when a search gives up. The result
 * substituted on failure is ±`LargestFloat`, 0 or a clamp end.
 */
#include "numeric/special_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>

#include "numeric/num_types.h"

namespace milvastrin {
namespace {

// -99 differs from 0 and from every failure code in these tables, so a row expecting it proves the
// call never wrote the code.
constexpr int32_t Untouched = -99;  // stands for a code left by an earlier call

// One table row. `fn` takes two doubles so one table can hold every function; one-argument
// functions ignore y. `expected` is compared exactly.
struct ElementaryCase {
  const char* name;
  double (*fn)(double, double);
  double x;
  double y;
  double expected;
  int32_t code;
};

// These adapters give each function the row's common signature. The second parameter is unused for
// exp and ln.
double Exp(double x, double) { return SafeExp(x); }
double Ln(double x, double) { return SafeLn(x); }
double Pow(double x, double y) { return SafePower(x, y); }
// The exponent goes through `static_cast`, so it must be integral and within int32. `INT32_MIN` is
// exact in a double and comes back unchanged.
double IntPow(double x, double n) { return IntegerPower(x, static_cast<int32_t>(n)); }

// Each row starts from code Untouched; the exponential and the logarithm reset
// it, the powers keep it on success. Results are compared exactly.
TEST(ElementaryFunctions, ResultsAndErrorCodes) {
  // Powers that succeed leave `Untouched` in place, while exp and ln write 0. The table also shows
  // that an integer exponent underflows quietly while a non-integer one reports -4, and that a
  // pole gives +`LargestFloat` for a power but -`LargestFloat` for ln.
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
    // `EXPECT_EQ` asks for bit equality, so `LargestFloat`, not infinity, must come back in the
    // overflow rows.
    EXPECT_EQ(c.fn(c.x, c.y), c.expected);
    EXPECT_EQ(GetNumError(), c.code);
  }
}

// For 2^0.5 the allowed error is 2^-52, about one ulp of a value near 1.4. The second check allows
// a relative error of 1e-15.
TEST(ElementaryFunctions, NonIntegerPowerIsCorrectlyRoundedNearOneUlp) {
  EXPECT_NEAR(SafePower(2, 0.5), std::sqrt(2.0), std::ldexp(1.0, -52));
  EXPECT_NEAR(SafePower(0.37, -1.7) / std::pow(0.37, -1.7), 1, 1e-15);
}

// Coefficients come highest power first. Degree n reads n + 1 entries, and the monic form puts an
// implicit leading 1 before them: at degree 1 that is 1.5 + 2 = 3.5, and degree 0 returns the
// first entry.
TEST(ElementaryFunctions, HornerEvaluatesFromTheFirstEntry) {
  const double table[10] = {2, -3, 5, 7};
  // 2x^3 - 3x^2 + 5x + 7 and x^3 + 2x^2 - 3x + 5 at x = 1.5
  EXPECT_EQ(HornerEval(1.5, table, 3), 2 * 3.375 - 3 * 2.25 + 5 * 1.5 + 7);
  EXPECT_EQ(HornerEvalMonic(1.5, table, 3), 3.375 + 2 * 2.25 - 3 * 1.5 + 5);
  EXPECT_EQ(HornerEval(1.5, table, 0), 2);
  EXPECT_EQ(HornerEvalMonic(1.5, table, 1), 3.5);
}

// `call` is a captureless lambda with fixed arguments, so rows can mix functions of any arity.
struct CodedCase {
  const char* name;
  double (*call)();
  double expected;
  double tolerance;  // absolute; 0 asks for the exact value
  int32_t code;
};

// Each row starts from `Untouched`. `EXPECT_NEAR` with tolerance 0 holds only for exact equality,
// which also matches ±`LargestFloat`.
void CheckCodedCases(const CodedCase* begin, const CodedCase* end) {
  for (const CodedCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    SetNumError(Untouched);
    EXPECT_NEAR(c->call(), c->expected, c->tolerance);
    EXPECT_EQ(GetNumError(), c->code);
  }
}

// The sign at a pole varies: -1 gives +`LargestFloat`, while -2 and 0 give -`LargestFloat`. A
// denormal argument overflows with code -3. Gamma at -200.5 returns 0 with code 0, not the
// underflow code. The log gamma poles give +`LargestFloat`.
TEST(GammaFunctions, ValuesPolesAndOverflow) {
  const CodedCase cases[] = {
      {"gamma 5", [] { return GammaFn(5); }, 24, 0, 0},
      {"gamma 0.5 is sqrt(pi)", [] { return GammaFn(0.5); }, 1.7724538509055159, 4e-16, 0},
      {"gamma 3 exactly", [] { return GammaFn(3); }, 2, 0, 0},
      {"gamma -0.5", [] { return GammaFn(-0.5); }, -3.5449077018110318, 1e-15, 0},
      {"gamma -1 is a pole", [] { return GammaFn(-1); }, LargestFloat, 0, -2},
      {"gamma -2 is a pole", [] { return GammaFn(-2); }, -LargestFloat, 0, -2},
      {"gamma 0 is a pole", [] { return GammaFn(0); }, -LargestFloat, 0, -2},
      {"gamma 172 overflows", [] { return GammaFn(172); }, LargestFloat, 0, -3},
      // 1/x leaves the double range below 1/LargestFloat
      {"gamma of a denormal overflows", [] { return GammaFn(1e-310); }, LargestFloat, 0, -3},
      {"gamma of a negative denormal", [] { return GammaFn(-1e-310); }, -LargestFloat, 0, -3},
      {"gamma -200.5 underflows to 0", [] { return GammaFn(-200.5); }, 0, 0, 0},
      {"ln gamma 0.5 is ln sqrt(pi)", [] { return LnGammaFn(0.5); }, 0.57236494292470, 5e-15, 0},
      {"ln gamma 500", [] { return LnGammaFn(500); }, 2605.11585036173, 5e-12, 0},
      {"ln gamma 2", [] { return LnGammaFn(2); }, 0, 0, 0},
      {"ln gamma of a denormal", [] { return LnGammaFn(1e-310); }, 310 * std::log(10.0), 1e-12, 0},
      {"ln gamma 0 is a pole", [] { return LnGammaFn(0); }, LargestFloat, 0, -2},
      {"ln gamma -3 is a pole", [] { return LnGammaFn(-3); }, LargestFloat, 0, -2},
      {"ln gamma 3e305 overflows", [] { return LnGammaFn(3e305); }, LargestFloat, 0, -3},
  };
  CheckCodedCases(std::begin(cases), std::end(cases));
}

TEST(GammaFunctions, SignFollowsTheIntegerPart) {
  const struct {
    double x;
    int32_t sign;
  } cases[] = {{2.5, 1}, {-0.5, -1}, {-1.5, 1}, {-2.5, -1}, {-13.25, 1}, {0, -1}};
  for (const auto& c : cases) EXPECT_EQ(GammaSign(c.x), c.sign) << c.x;
}

// A domain failure returns 0, except x > 1, which returns 1. The inverse clamps y = 0 to 0 and y =
// 1.5 to 1 without a code. The -6 row uses tolerance 0.5, so any result in [0, 1] passes as long
// as the code is -6.
TEST(IncompleteBetaFunctions, ValuesAndDomain) {
  const CodedCase cases[] = {
      {"I(2, 3, 0.5)", [] { return IncompleteBeta(2, 3, 0.5); }, 0.6875, 1e-15, 0},
      {"I(1, 1, 0.3) is x", [] { return IncompleteBeta(1, 1, 0.3); }, 0.3, 1e-15, 0},
      {"I(1, 1, 0.97) is x", [] { return IncompleteBeta(1, 1, 0.97); }, 0.97, 1e-15, 0},
      {"I at x = 0", [] { return IncompleteBeta(2, 3, 0); }, 0, 0, 0},
      {"I at x = 1", [] { return IncompleteBeta(2, 3, 1); }, 1, 0, 0},
      {"a = 0 is outside the domain", [] { return IncompleteBeta(0, 3, 0.5); }, 0, 0, -1},
      {"b < 0 is outside the domain", [] { return IncompleteBeta(2, -1, 0.5); }, 0, 0, -1},
      {"x < 0 is outside the domain", [] { return IncompleteBeta(2, 3, -0.1); }, 0, 0, -1},
      {"x > 1 is outside the domain", [] { return IncompleteBeta(2, 3, 1.1); }, 1, 0, -1},
      {"inverse at y = 0", [] { return InverseIncompleteBeta(2, 3, 0); }, 0, 0, 0},
      {"inverse at y = 1.5", [] { return InverseIncompleteBeta(2, 3, 1.5); }, 1, 0, 0},
      {"inverse of 0.6875", [] { return InverseIncompleteBeta(2, 3, 0.6875); }, 0.5, 1e-15, 0},
      {"inverse with a = 0", [] { return InverseIncompleteBeta(0, 3, 0.5); }, 0, 0, -1},
      {"inverse with b NaN", [] { return InverseIncompleteBeta(2, std::nan(""), 0.5); }, 0, 0, -1},
      // I reads 0.5 - 1e-300 on both sides: gives up instead of reflecting for ever
      {"inverse of a flat function", [] { return InverseIncompleteBeta(1e-300, 1e-300, 0.5); }, 0.5,
       0.5, -6},
      // x = (pi y / 2)^2 lies below the smallest double
      {"inverse underflows", [] { return InverseIncompleteBeta(0.5, 0.5, 1e-300); }, 0, 0, -4},
  };
  CheckCodedCases(std::begin(cases), std::end(cases));
}

TEST(IncompleteBetaFunctions, LogarithmicClosingSumsLeftToRight) {
  // The fraction closed with logarithms of the gamma functions (the path of
  // t(999, 0.975)). Expected: a ln x + b ln(1 - x) + lnΓ(a+b) - lnΓ(a) -
  // lnΓ(b) + ln(w/a) summed left to right in doubles; summing the terms after
  // the first apart moves the result by hundreds of ulps.
  const struct {
    // The hexadecimal expected values fix every bit, so `EXPECT_EQ` fails if the summation order
    // of the closing terms changes.
    double a, b, x, expected;
  } cases[] = {
      {499.5, 0.5, 0.995, 0x1.9e162e57f92cap-6},
      {10.5, 200.5, 0.05, 0x1.16a15040fec1ap-1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ", " << c.b << ", " << c.x);
    EXPECT_EQ(IncompleteBeta(c.a, c.b, c.x), c.expected);
  }
}

// `InverseNormal` leaves the code untouched on success, while `StudentQuantile` writes 0. At p = 0
// and p = 1 the Student quantile returns ∓`LargestFloat` with code 0. A bad degree of freedom, p
// outside [0, 1] or a NaN p returns 0 with -1.
TEST(Quantiles, ValuesAndDomain) {
  const CodedCase cases[] = {
      {"z(0.975)", [] { return InverseNormal(0.975); }, 1.959963984540054, 1e-15, Untouched},
      {"z(0.5)", [] { return InverseNormal(0.5); }, 0, 0, Untouched},
      {"z(0) is outside the domain", [] { return InverseNormal(0); }, LargestFloat, 0, -1},
      {"z(1) is outside the domain", [] { return InverseNormal(1); }, LargestFloat, 0, -1},
      {"z(-0.5) is outside the domain", [] { return InverseNormal(-0.5); }, -LargestFloat, 0, -1},
      {"t(999, 0.975)", [] { return StudentQuantile(999, 0.975); }, 1.9623414611, 5e-11, 0},
      {"t(999, 0.025)", [] { return StudentQuantile(999, 0.025); }, -1.9623414611, 5e-11, 0},
      {"t(1, 0.5)", [] { return StudentQuantile(1, 0.5); }, 0, 0, 0},
      {"t(1, 0.75) is 1", [] { return StudentQuantile(1, 0.75); }, 1, 1e-14, 0},
      {"t(2, 0.9)", [] { return StudentQuantile(2, 0.9); }, 1.885618083164127, 1e-14, 0},
      {"t(0, 0.9) has no degrees of freedom", [] { return StudentQuantile(0, 0.9); }, 0, 0, -1},
      {"t(10, -0.1)", [] { return StudentQuantile(10, -0.1); }, 0, 0, -1},
      {"t(10, 1.1)", [] { return StudentQuantile(10, 1.1); }, 0, 0, -1},
      {"t(10, NaN)", [] { return StudentQuantile(10, std::nan("")); }, 0, 0, -1},
      {"t(10, 0)", [] { return StudentQuantile(10, 0); }, -LargestFloat, 0, 0},
      {"t(10, 1)", [] { return StudentQuantile(10, 1); }, LargestFloat, 0, 0},
      {"t(1, 1e-300) underflows", [] { return StudentQuantile(1, 1e-300); }, -LargestFloat, 0, -4},
  };
  // The shared checker applies the `Untouched` start and exact-or-tolerance comparison to these
  // rows as well.
  CheckCodedCases(std::begin(cases), std::end(cases));
}

// Mirror probabilities must give quantiles of opposite sign, equal to within 1e-13.
TEST(Quantiles, StudentIsSymmetric) {
  EXPECT_NEAR(StudentQuantile(999, 0.025), -StudentQuantile(999, 0.975), 1e-13);
  EXPECT_NEAR(StudentQuantile(5, 0.3), -StudentQuantile(5, 0.7), 1e-13);
}

}  // namespace
}  // namespace milvastrin
