#pragma once
// The fixed settings of the Hill fits of the nonlinear IC50 (main fit and
// bootstrap refits alike) and the dose at which a fitted curve reaches a level.

#include <cstdint>

#include "model/assay_model.h"
#include "numeric/num_types.h"

namespace milvastrin {

inline constexpr int32_t kHillMaxIter = 5000;
inline constexpr double kHillTolerance = 0.0001;
inline constexpr double kSmallestAcceptedSlope = 0.01;
inline constexpr double kHillBottomLow = -100;
inline constexpr double kHillBottomHigh = 100;
inline constexpr double kHillTopHigh = 100;
inline constexpr double kHillSlopeHigh = 1000;
// The start of a bottom or top estimated at exactly 0, in percent.
inline constexpr double kHillZeroStartReplacement = 1;

// Upper bound of the half-effect dose B[2]: 100 on the logarithmic dose
// scales; on the Linear scale 10 × the highest fitted dose, at least 100, so
// that doses above 100 concentration units can be fitted at all.
double HillParamTwoHigh(DoseScale xScale, const TVector& X, int n);

// Selects the simplex and sets the parameter bounds on the calling thread's
// numerical module state: B[1] 0..100, B[2] 0..paramTwoHigh, B[3] 0..1000
// and, for the four-parameter curve, the bottom B[0] −100..100.
void SetHillFitOptions(double paramTwoHigh, CurveModel model = CurveModel::Hill3);

// Start values of the four-parameter fit of Y[1..n] in B[0..3], from the
// linearised fit (which sets the module's bottom flag): non-zero and inside
// the bounds, since the fit refuses a zero start and a start outside the
// bounds would hold the simplex where it is.
void Hill4StartValues(const TVector& X, const TVector& Y, int n, double paramTwoHigh, TVector& B,
                      TMatrix& V);

// B[2] / ((B[1] − B[0]) / (targetY − B[0]) − 1)^(1/B[3]). A slope of 0, a power
// that overflows or one that underflows to 0 raises the floating-point trap.
Extended HillDoseAtLevel(const TVector& B, Extended targetY);

}  // namespace milvastrin
