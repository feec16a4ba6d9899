#pragma once
// Two fitted dose-response curves compared: the ratio of their EC50s with its
// interval, and extra-sum-of-squares F tests of "same EC50" and "same curve".

#include <array>
#include <optional>
#include <string>

#include "analysis/joint_hill_fit.h"

namespace milvastrin {

// An F test of a model nested in a larger one: F = ((RSS₀ − RSS₁) / Df1) /
// (RSS₁ / Df2), P its upper tail probability. None when it cannot be told
// (Df1 or Df2 < 1, both sums of squares 0).
struct ExtraSumOfSquaresTest {
  double F = 0;
  int Df1 = 0;
  int Df2 = 0;
  double P = 1;
};

std::optional<ExtraSumOfSquaresTest> ExtraSumOfSquares(double nestedRSS, int nestedParams,
                                                       double fullRSS, int fullParams, int n);

struct CurveComparison {
  bool Ok = false;  // both curves could be fitted
  // EC50 of the first / EC50 of the second, from the fit with the shared
  // slope when the slope is shared (the relative potency), else from the
  // curves' own fits.
  double EC50Ratio = 0;
  // 95 %: exp(ln ratio ± t(Df2, 0.975) · SE(ln ratio)) of that joint fit;
  // none with the EC50 held.
  std::optional<std::array<double, 2>> RatioCI;
  std::optional<ExtraSumOfSquaresTest> SameEC50;  // none when the EC50 is held
  std::optional<ExtraSumOfSquaresTest> SameCurve;
};

struct NamedComparison {
  std::string A, B;  // the ratio is A's EC50 over B's
  CurveComparison Result;
};

// Every model of the comparison is fitted within the same bounds, so that
// each null model is nested in the full one.
CurveComparison CompareCurves(const std::array<CurveSeries, 2>& series,
                              const DoseCurveBounds& bounds, bool sharedSlope);

}  // namespace milvastrin
