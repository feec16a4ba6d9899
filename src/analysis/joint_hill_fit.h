#pragma once
// Two dose-response curves fitted together, with the EC50, the slope or both
// shared between them (the others each curve's own), to the least-squares
// optimum within one set of bounds.

#include <array>
#include <optional>
#include <span>

#include "analysis/dose_curve_fit.h"

namespace milvastrin {

struct CurveSeries {
  std::span<const double> Doses;
  std::span<const double> Responses;
};

struct CurveSharing {
  bool EC50 = false;
  bool Slope = false;
};

struct JointCurveFit {
  bool Ok = false;
  std::array<DoseCurve, 2> Curves;
  double RSS = 0;
  int N = 0;
  int Params = 0;  // fitted parameters, a shared one counted once
  int Df = 0;      // N − Params
  // Standard error of ln(EC50 of the first / EC50 of the second), from
  // σ² (JᵀJ)⁻¹ of the joint fit, σ² = RSS / Df; none when Df < 1 or JᵀJ is
  // singular (0 when both are held or shared).
  std::optional<double> SELogRatio;
};

// Both series must fit on their own (see FitDoseCurve). Starts: each curve's
// own fit, with a shared parameter at either curve's value, and a grid over
// the shared parameters whose other parameters are solved curve by curve; each
// polished by the bounded least squares, the best kept.
JointCurveFit FitJointCurves(const std::array<CurveSeries, 2>& series,
                             const DoseCurveBounds& bounds, CurveSharing sharing);

}  // namespace milvastrin
