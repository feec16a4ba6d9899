#pragma once
// The library's powers. SafePower is inline because the Hill model takes one
// power per dose at every objective evaluation of a fit.

#include <cmath>
#include <cstdint>

#include "numeric/num_types.h"

namespace milvastrin {

// x^n by repeated squaring.
double IntegerPower(double x, int32_t n);

namespace power_detail {

enum class PowerCase { None, One, Zero, Pole, Base };

// The cases both powers settle before computing anything.
inline PowerCase SpecialPowerCase(double x, double y) {
  if (x == 0) {
    if (y == 0) return PowerCase::One;
    if (y > 0) return PowerCase::Zero;
    if (y < 0) return PowerCase::Pole;
  } else if (y == 0) {
    return PowerCase::One;
  }
  if (y == 1) return PowerCase::Base;
  return PowerCase::None;
}

inline double SpecialPowerResult(PowerCase c, double x) {
  switch (c) {
    case PowerCase::One:
      return 1;
    case PowerCase::Zero:
      return 0;
    case PowerCase::Pole:
      return NumErrorResult(-2, LargestFloat);
    case PowerCase::Base:
    case PowerCase::None:
      break;
  }
  return x;
}

}  // namespace power_detail

// x^y; integer exponents go through IntegerPower, the others through
// exp(y ln x). The error code is left alone on success: a caller's earlier
// code survives.
inline double SafePower(double x, double y) {
  const power_detail::PowerCase c = power_detail::SpecialPowerCase(x, y);
  if (c != power_detail::PowerCase::None) return power_detail::SpecialPowerResult(c, x);
  if (std::fabs(y) < 2147483647.0 && y == std::trunc(y)) {
    return IntegerPower(x, static_cast<int32_t>(y));
  }
  if (x <= 0) return NumErrorResult(-1, 0);
  const double L = y * std::log(x);
  if (L < MinLog) return NumErrorResult(-4, 0);
  if (L > MaxLog) return NumErrorResult(-3, LargestFloat);
  return std::exp(L);
}

}  // namespace milvastrin
