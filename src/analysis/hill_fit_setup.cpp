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
  return std::max(kDefaultHigh, 10 * highest);
}

void SetHillFitOptions(double paramTwoHigh, CurveModel model) {
  SetMinimizer(MinimizerSimplex);
  if (model == CurveModel::Hill4) SetFitParamBounds(0, kHillBottomLow, kHillBottomHigh);
  SetFitParamBounds(1, 0, kHillTopHigh);
  SetFitParamBounds(2, 0, paramTwoHigh);
  SetFitParamBounds(3, 0, kHillSlopeHigh);
  SetFitParamBounds(4, 0, 1000);
}

void Hill4StartValues(const TVector& X, const TVector& Y, int n, double paramTwoHigh, TVector& B,
                      TMatrix& V) {
  // Kept when the line fit of the estimate fails or traps.
  B[0] = 0;
  B[1] = 0;
  B[2] = 1;
  B[3] = 1;
  try {
    // No iterations: the fit only estimates the start values.
    FitHill(1, n, true, X, Y, 0, kHillTolerance, B, V);
  } catch (const FloatingPointError&) {
    B[2] = 1;
    B[3] = 1;
  }
  if (!(B[2] > 0 && B[2] <= paramTwoHigh)) B[2] = 1;
  if (!(B[3] > 0 && B[3] <= kHillSlopeHigh)) B[3] = 1;
  // Resampled responses may leave 0..100. A bottom or top of exactly 0 is
  // common (inhibitions are clamped at 0); 1 % is near enough to start from.
  B[0] = std::clamp(static_cast<double>(B[0]), kHillBottomLow, kHillBottomHigh);
  B[1] = std::clamp(static_cast<double>(B[1]), 0.0, kHillTopHigh);
  if (B[0] == 0) B[0] = kHillZeroStartReplacement;
  if (B[1] == 0) B[1] = kHillZeroStartReplacement;
}

Extended HillDoseAtLevel(const TVector& B, Extended targetY) {
  const Extended b0 = B[0];
  const Extended ratio = TrappedDivide(static_cast<Extended>(B[1]) - b0, targetY - b0) - 1;
  const Extended exponent = TrappedDivide(1.0L, static_cast<Extended>(B[3]));
  const Extended power = CheckedFinite(std::pow(ratio, exponent));
  return TrappedDivide(static_cast<Extended>(B[2]), power);
}

}  // namespace milvastrin
