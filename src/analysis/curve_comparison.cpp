/*
 * Compares two dose-response curves. A joint fit of both gives the EC50 ratio and its t interval
 * from the standard error of the log ratio. Refits with one shared EC50, and as a single pooled
 * curve, are then each tested against that joint fit by an extra-sum-of-squares F test.
 */
#include "analysis/curve_comparison.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "numeric/special_functions.h"

namespace milvastrin {

// Df1 is the number of extra parameters and Df2 the residual degrees of freedom of the full model:
// nested 3, full 4 and n = 20 give Df1 1 and Df2 16.
std::optional<ExtraSumOfSquaresTest> ExtraSumOfSquares(double nestedRSS, int nestedParams,
                                                       double fullRSS, int fullParams, int n) {
  ExtraSumOfSquaresTest test;
  test.Df1 = fullParams - nestedParams;
  test.Df2 = n - fullParams;
  if (test.Df1 < 1 || test.Df2 < 1 || !std::isfinite(nestedRSS) || !std::isfinite(fullRSS))
    return std::nullopt;
  // The nested optimum can lie a rounding below the full one.
  const double extra = std::max(nestedRSS - fullRSS, 0.0);
  // A full fit with a zero sum of squares gives infinite F and P = 0 when the nested fit is worse;
  // when both are 0 there is no test.
  if (!(fullRSS > 0)) {
    if (!(extra > 0)) return std::nullopt;
    test.F = std::numeric_limits<double>::infinity();
    test.P = 0;
    return test;
  }
  test.F = (extra / test.Df1) / (fullRSS / test.Df2);
  test.P = FUpperTail(test.F, test.Df1, test.Df2);
  return test;
}

CurveComparison CompareCurves(const std::array<CurveSeries, 2>& series,
                              const DoseCurveBounds& bounds, bool sharedSlope) {
  CurveComparison result;
  const JointCurveFit full = FitJointCurves(series, bounds, {false, sharedSlope});
  if (!full.Ok) return result;
  result.Ok = true;
  result.EC50Ratio = full.Curves[0].EC50 / full.Curves[1].EC50;
  // The EC50 is held when its bounds are equal or do not form an interval; it then gets no
  // interval and no same-EC50 test.
  const bool ec50Held = !(bounds.EC50Low < bounds.EC50High);
  if (full.SELogRatio && full.Df > 0 && !ec50Held) {
    const double spread = StudentQuantile(full.Df, 0.975) * *full.SELogRatio;
    const std::array<double, 2> ci{result.EC50Ratio * std::exp(-spread),
                                   result.EC50Ratio * std::exp(spread)};
    // An EC50 the data hardly determine (a step, a flat curve) has no interval.
    if (ci[0] > 0 && std::isfinite(ci[1])) result.RatioCI = ci;
  }
  if (!ec50Held) {
    const JointCurveFit sameEC50 = FitJointCurves(series, bounds, {true, sharedSlope});
    if (sameEC50.Ok)
      result.SameEC50 =
          ExtraSumOfSquares(sameEC50.RSS, sameEC50.Params, full.RSS, full.Params, full.N);
  }
  std::vector<double> doses, responses;
  for (const CurveSeries& s : series) {
    doses.insert(doses.end(), s.Doses.begin(), s.Doses.end());
    responses.insert(responses.end(), s.Responses.begin(), s.Responses.end());
  }
  // The pooled fit takes all points of both series and also starts from the two joint curves; its
  // parameter count is N − Df.
  const DoseCurveFit one = FitDoseCurve(doses, responses, bounds, full.Curves);
  if (one.Ok)
    result.SameCurve = ExtraSumOfSquares(one.RSS, one.N - one.Df, full.RSS, full.Params, full.N);
  return result;
}

}  // namespace milvastrin
