/*
 * Sets the bounded simplex Hill fit up and inverts a fitted curve to the dose at a given response.
 */
#include "analysis/hill_fit_setup.h"

#include <algorithm>
#include <cmath>

#include "numeric/float_trap.h"
#include "numeric/hill_model.h"

namespace milvastrin {

double HillParamTwoHigh(DoseScale xScale, const TVector& X, int n) {
  constexpr double kDefaultHigh = 100;
  if (xScale != DoseScale::Linear) return kDefaultHigh;
  double highest = 0;
  for (int j = 1; j <= n; ++j) highest = std::max(highest, X[j]);
  // Example: a highest fitted dose of 30 gives 300, and one of 5 gives 100. X is read from index 1
  // to n.
  return std::max(kDefaultHigh, 10 * highest);
}

void SetHillFitOptions(double paramTwoHigh) {
  SetMinimizer(MinimizerSimplex);
  SetFitParamBounds(1, 0, kHillTopHigh);
  SetFitParamBounds(2, 0, paramTwoHigh);
  SetFitParamBounds(3, 0, kHillSlopeHigh);
  // B[4] is also bounded, to 0..1000.
  SetFitParamBounds(4, 0, 1000);
}

Extended HillDoseAtLevel(const TVector& B, Extended targetY) {
  const Extended b0 = B[0];
  // Example: B = (0, 100, 10, 1) with target 50 gives ratio 100/50 − 1 = 1, power 1 and dose 10.
  const Extended ratio = TrappedDivide(static_cast<Extended>(B[1]) - b0, targetY - b0) - 1;
  const Extended exponent = TrappedDivide(1.0L, static_cast<Extended>(B[3]));
  const Extended power = CheckedFinite(std::pow(ratio, exponent));
  return TrappedDivide(static_cast<Extended>(B[2]), power);
}

}  // namespace milvastrin
