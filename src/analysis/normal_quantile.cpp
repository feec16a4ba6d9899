#include "analysis/normal_quantile.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "numeric/float_trap.h"

namespace milvastrin {

namespace {

constexpr Extended kPi = std::numbers::pi_v<Extended>;

Extended ExpAboveMinus1000(Extended t) { return t > -1000 ? std::exp(t) : 0; }

}  // namespace

Extended LnGammaHalf(int n) {
  const Extended x = static_cast<Extended>(n) / 2;
  if (n > 500) {
    Extended t = std::log(2 * kPi) / 2 + std::log(x) * (x - 0.5L);
    t = (t - x) + 1 / (12 * x);
    return t - (1.0L / 360) / x / x / x;
  }
  // Γ(n/2) as the product of (m/2) down to Γ(1) = 1 or Γ(1/2) = √π.
  int m = n;
  Extended s = 0;
  while (m > 2) {
    m -= 2;
    s += std::log(static_cast<Extended>(m) / 2);
  }
  if (m == 1) s += std::log(kPi) / 2;
  return s;
}

Extended GammaQHalf(int n, Extended x) {
  if (!(x > 0)) return 1;
  const Extended halfN = static_cast<Extended>(n) / 2;
  if (x < halfN || x < 42) {
    // Series of the lower function P(n/2, x); Q = 1 − P.
    const Extended t = halfN * std::log(x) - x - LnGammaHalf(n + 2);
    Extended term = ExpAboveMinus1000(t);
    Extended sum = 0;
    int k = 0;
    while (term * static_cast<Extended>(n + k) > (static_cast<Extended>(n + k) - 2 * x) * 1e-20L) {
      sum += term;
      term = term * 2 * x / static_cast<Extended>(n + k + 2);
      k += 2;
    }
    return std::fabs(1 - sum);
  }
  // Asymptotic series of the upper function.
  const Extended t = (halfN - 1) * std::log(x) - x - LnGammaHalf(n);
  Extended term = ExpAboveMinus1000(t);
  Extended sum = 0;
  int k = 0;
  while (term * x > (2 * x - static_cast<Extended>(n) + static_cast<Extended>(k)) * 5e-21L &&
         n - k > 1) {
    sum += term;
    k += 2;
    term = term * static_cast<Extended>(n - k) / 2 / x;
  }
  return std::fabs(sum);
}

Extended UpperNormalTail(Extended x) {
  const Extended q = GammaQHalf(1, x * x / 2) / 2;
  return x >= 0 ? q : 1 - q;
}

Extended UpperNormalQuantile(Extended p) {
  // Outside (0, 1) the tail equation has no finite solution.
  if (std::isnan(p)) return p;
  if (p <= 0) return std::numeric_limits<Extended>::infinity();
  if (p >= 1) return -std::numeric_limits<Extended>::infinity();
  Extended z = 0;
  Extended q = 0.5L;
  Extended d = 1;
  // Below a tail of about 1e-11 the tail's rounding error moves z by more
  // than the stopping step and the iteration would wander for ever; every
  // other p stops within 500 passes.
  constexpr int kMaxPasses = 1000;
  for (int pass = 0; d > 1e-10L && pass < kMaxPasses; ++pass) {
    const Extended zOld = z;
    const Extended t = -std::log(2 * kPi) / 2 - z * z / 2;  // ln of the normal density at z
    if (std::fabs(z) < 0.01L) {
      z = z + std::exp(-t) * (q - p);
    } else {
      // Newton's step in logarithmic form keeps far-tail steps from overshooting.
      z = z + TrappedLog(1 + CheckedFinite(std::exp(-t)) * (q - p) * z) / z;
    }
    q = UpperNormalTail(z);
    d = std::fabs(z - zOld);
  }
  return z;
}

}  // namespace milvastrin
