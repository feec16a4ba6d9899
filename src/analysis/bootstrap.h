#pragma once
// 95 % confidence interval of a regression IC50 from 1000 residual-bootstrap
// refits.

#include <cstdint>
#include <vector>

#include "analysis/analysis_context.h"
#include "model/assay_model.h"
#include "numeric/num_types.h"

namespace milvastrin {

inline constexpr int kBootstrapRefits = 1000;

// Milliseconds since the system started: the seed when none is given.
uint64_t BootstrapClockSeed();

// X, Y, Ycalc hold the n fitted points at 1..n (X on the fit's dose scale,
// shifted for the nonlinear method; Y on the fit's response scale).
// paramTwoHigh is the upper bound of the Hill half-effect dose used by the
// main fit of the curve without a bottom (the refits use the same). Writes CILowX/CIHighX
// and CILow/CIHigh; returns false (and reports the method's message) on failure:
// a refit that fails, or a floating-point trap in a refit, in the spread of
// the estimates or in the back-transform of the limits.
bool BootstrapCI(CalcMethod method, const TVector& X, const TVector& Y, const TVector& Ycalc, int n,
                 CompoundResult& record, DoseScale xScale, Extended shift, double paramTwoHigh,
                 const AnalysisContext& context);

}  // namespace milvastrin
