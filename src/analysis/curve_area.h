#pragma once
// The area under a compound's dose-response curve: the response 100 −
// inhibition (percent, clamped to 0..100) over the tested log10 dose range, as
// a fraction of the range's full area (0: complete inhibition at every dose,
// 1: none). From the fitted curve of a regression, else from the dose groups
// by the trapezoid rule.

#include <optional>
#include <vector>

#include "model/assay_model.h"

namespace milvastrin {

struct CurveArea {
  std::optional<double> Value;  // none without two distinct positive doses
  bool Observed = false;        // from the dose groups, not a fitted curve
};

// The inhibition of the record's fitted curve at dose (> 0): the Hill curve
// of the nonlinear regression or the line of the linear regression, undone
// from their scales; none when the record has neither.
std::optional<double> FittedInhibition(const CompoundResult& record, const CalcSettings& settings,
                                       double dose);

CurveArea ComputeCurveArea(const CompoundResult& record, const CalcSettings& settings);

// The points of the area's sum for one dose range and dose scale: the doses and
// their positions on the scale. Compounds tested at the same doses share them,
// so a run's areas take the logarithms once.
struct CurveAreaNodes {
  DoseScale Scale = DoseScale::Log10;
  double Low = 0, High = 0;  // log10 of the lowest and highest dose
  std::vector<double> Doses, Positions;
};

// The same area, with nodes kept from an earlier compound when they fit.
CurveArea ComputeCurveArea(const CompoundResult& record, const CalcSettings& settings,
                           CurveAreaNodes& nodes);

}  // namespace milvastrin
