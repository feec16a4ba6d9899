#include "numeric/special_functions.h"

#include <cmath>
#include <cstdint>

#include "numeric/num_types.h"

namespace milvastrin {

namespace {

// 1/LargestFloat: below it the inverse of an integer power would overflow.
constexpr double InverseOverflowLimit = 5.56268464626800E-309;

}  // namespace

double SafeExp(double x) {
  SetNumError(NumOk);
  if (x < MinLog) return NumErrorResult(-4, 0);
  if (x > MaxLog) return NumErrorResult(-3, LargestFloat);
  return std::exp(x);
}

double SafeLn(double x) {
  SetNumError(NumOk);
  if (x < 0) return NumErrorResult(-1, -LargestFloat);
  if (x == 0) return NumErrorResult(-2, -LargestFloat);
  return std::log(x);
}

// Binary (square-and-multiply) exponentiation, D. E. Knuth, The Art of
// Computer Programming vol. 2, §4.6.3. Large bases are inverted first so that
// every squaring stays within [-1, 1]; hence 10^2 gives 99.99999999999999.
double IntegerPower(double x, int32_t n) {
  const power_detail::PowerCase c = power_detail::SpecialPowerCase(x, n);
  if (c != power_detail::PowerCase::None) return power_detail::SpecialPowerResult(c, x);
  bool invert = n < 0;
  if (std::fabs(x) > 1) {
    x = 1 / x;
    invert = !invert;
  }
  double r = 1;
  int64_t m = n < 0 ? -static_cast<int64_t>(n) : n;
  while (m > 0) {
    if (m % 2 == 1) r *= x;
    x *= x;
    m /= 2;
  }
  if (invert) {
    // signbit, not FloatSign: an odd power of a negative base may underflow to -0.
    if (std::fabs(r) < InverseOverflowLimit) {
      return NumErrorResult(-3, std::signbit(r) ? -LargestFloat : LargestFloat);
    }
    r = 1 / r;
  }
  return r;
}

double HornerEval(double x, const double* table, int32_t N) {
  double r = table[0];
  for (int32_t i = 1; i <= N; ++i) r = r * x + table[i];
  return r;
}

double HornerEvalMonic(double x, const double* table, int32_t N) {
  double r = x + table[0];
  for (int32_t i = 1; i < N; ++i) r = r * x + table[i];
  return r;
}

double FUpperTail(double f, double d1, double d2) {
  return IncompleteBeta(d2 / 2, d1 / 2, d2 / (d2 + d1 * f));
}

}  // namespace milvastrin
