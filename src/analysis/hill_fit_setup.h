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
inline constexpr double kHillTopHigh = 100;
inline constexpr double kHillSlopeHigh = 1000;

// Upper bound of the half-effect dose B[2]: 100 on the logarithmic dose
// scales; on the Linear scale 10 × the highest fitted dose, at least 100, so
// that doses above 100 concentration units can be fitted at all.
double HillParamTwoHigh(DoseScale xScale, const TVector& X, int n);

// Selects the simplex and sets the parameter bounds on the calling thread's
// numerical module state: B[1] 0..100, B[2] 0..paramTwoHigh, B[3] 0..1000.
void SetHillFitOptions(double paramTwoHigh);

// B[2] / ((B[1] − B[0]) / (targetY − B[0]) − 1)^(1/B[3]). A slope of 0, a power
// that overflows or one that underflows to 0 raises the floating-point trap.
Extended HillDoseAtLevel(const TVector& B, Extended targetY);

}  // namespace milvastrin
