/*
 * Fits a dose-response curve to one series from any table. TableFitBounds derives the parameter
 * box from the data and the held values. FitTable fits within that box with FitDoseCurve, then
 * adds the EC50 interval and the dose at a response level.
 */
#include "analysis/table_fit.h"

#include <algorithm>
#include <cmath>

#include "numeric/special_functions.h"

namespace milvastrin {

DoseCurveBounds TableFitBounds(std::span<const double> doses, std::span<const double> responses,
                               bool withBottom, const CurveParameterValues& held) {
  // The plate bounds supply the EC50 and slope limits; bottom and top are replaced below.
  DoseCurveBounds b = PlateHill4Bounds(doses);
  if (responses.empty()) {
    HoldParameters(b, held);
    return b;
  }
  const auto [low, high] = std::minmax_element(responses.begin(), responses.end());
  double range = *high - *low;
  // A flat series uses |high| as its range, at least 1: all 5 gives 5, all 0 gives 1. The negated
  // test also catches NaN.
  if (!(range > 0)) range = std::max(std::fabs(*high), 1.0);
  // Responses 10..90 give a range of 80, so bottom and top may each lie in -70..170.
  b.BottomLow = b.TopLow = *low - range;
  b.BottomHigh = b.TopHigh = *high + range;
  b.WithBottom = withBottom;
  if (!withBottom) {
    b.BottomLow = b.BottomHigh = 0;
    // Bottom is pinned to 0, and top's range is widened to include 0.
    b.TopLow = std::min(b.TopLow, 0.0);
    b.TopHigh = std::max(b.TopHigh, 0.0);
  }
  // Held parameters are applied last so they override the derived limits.
  HoldParameters(b, held);
  return b;
}

TableFit FitTable(std::span<const double> doses, std::span<const double> responses,
                  const TableFitOptions& options) {
  TableFit result;
  const DoseCurveBounds bounds = TableFitBounds(doses, responses, options.WithBottom, options.Held);
  result.Fit = FitDoseCurve(doses, responses, bounds);
  if (!result.Fit.Ok) return result;
  const DoseCurve& c = result.Fit.Curve;
  // The interval needs standard errors, positive degrees of freedom and a free EC50 (Free[2]).
  if (result.Fit.SE && result.Fit.Df > 0 && result.Fit.Free[2]) {
    const double t = StudentQuantile(result.Fit.Df, 0.975);
    const double spread = t * result.Fit.SELogEC50;
    // Symmetric on the log scale: EC50 10 with t·SE 0.5 gives about 6.07 to 16.49.
    result.EC50CI = std::array<double, 2>{c.EC50 * std::exp(-spread), c.EC50 * std::exp(spread)};
  }
  // By default the level is halfway between the fitted bottom and top; 0 and 100 give 50.
  result.Level = options.Level ? *options.Level : (c.Bottom + c.Top) / 2;
  result.AtLevel = DoseAtLevel(c, result.Level, doses, StepSlope(bounds));
  return result;
}

}  // namespace milvastrin
