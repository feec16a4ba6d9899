#pragma once
// The fit of one dose-response series of any table: the four-parameter curve
// (or the three-parameter one, bottom held at 0) within bounds derived from
// the data, the EC50's interval and the dose at a response level.

#include <array>
#include <optional>
#include <span>
#include <string>

#include "analysis/dose_curve_fit.h"

namespace milvastrin {

struct TableFitOptions {
  bool WithBottom = true;
  std::optional<double> Level;  // default: halfway between b0 and b1
  CurveParameterValues Held{};  // parameters held at a value (--fix)
};

struct TableFit {
  DoseCurveFit Fit;  // Fit.Ok false when the series cannot be fitted
  // 95 %, from the t distribution with Fit.Df degrees of freedom, on the log scale.
  std::optional<std::array<double, 2>> EC50CI;
  double Level = 0;
  CurveLevelDose AtLevel;
};

// Bottom and top within the responses' range widened by the range on both
// sides; EC50 from a thousandth of the lowest to a thousand times the highest
// positive dose; slope 0.1..20; the held parameters at their values.
DoseCurveBounds TableFitBounds(std::span<const double> doses, std::span<const double> responses,
                               bool withBottom, const CurveParameterValues& held = {});

TableFit FitTable(std::span<const double> doses, std::span<const double> responses,
                  const TableFitOptions& options);

}  // namespace milvastrin
