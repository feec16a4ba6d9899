/*
 * Maps inhibition percentages onto the response scales and concentrations onto the dose scales the
 * IC50 methods and the graph work in, and maps doses back. The logarithmic steps go through the
 * Trapped helpers and CheckedFinite from float_trap.
 */
#include "analysis/scales.h"

#include <cmath>

#include "analysis/normal_quantile.h"
#include "numeric/float_trap.h"

namespace milvastrin {

Extended ResponseTransform(ResponseScale scale, Extended percent) {
  switch (scale) {
    case ResponseScale::Linear:
      return percent;
    case ResponseScale::Probit:
      // The upper-tail quantile of the non-responding fraction plus 5; 50 % maps to 5.
      return UpperNormalQuantile((100 - percent) / 100) + 5;
    case ResponseScale::Logit: {
      const Extended q = percent / 100;
      // Natural log of the odds; 50 % gives log(1) = 0.
      return TrappedLog(TrappedDivide(q, 1 - q));
    }
    case ResponseScale::Log10:
      // Positive percentages use log10; zero or negative ones go to TrappedLog.
      return percent > 0 ? std::log10(percent) : TrappedLog(percent);
  }
  return percent;
}

int DoseScaleBase(DoseScale scale) {
  switch (scale) {
    case DoseScale::Log10:
      return 10;
    case DoseScale::Log5:
      return 5;
    case DoseScale::Log2:
      return 2;
    case DoseScale::Linear:
      break;
  }
  return 0;
}

Extended DoseTransform(DoseScale scale, Extended concentration) {
  const int base = DoseScaleBase(scale);
  if (base == 0) return concentration;
  // Change of base: Log2 of 8 is ln 8 / ln 2 = 3.
  return TrappedLog(concentration) / std::log(static_cast<Extended>(base));
}

Extended InverseDoseTransform(DoseScale scale, Extended x) {
  const int base = DoseScaleBase(scale);
  if (base == 0) return x;
  // Raises the base to x, e.g. Log10 of 2 gives 100, and checks the result is finite.
  return CheckedFinite(std::pow(static_cast<Extended>(base), x));
}

}  // namespace milvastrin
