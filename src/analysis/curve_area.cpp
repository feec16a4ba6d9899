#include "analysis/curve_area.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/dose_curve_fit.h"
#include "analysis/normal_quantile.h"
#include "analysis/scales.h"

namespace milvastrin {

namespace {

// Simpson intervals over the log10 range: the clamp at 0 and 100 leaves a
// kink whose error this many intervals keeps far below 1e-7.
constexpr int kIntervals = 1 << 14;

double DoseOnScale(DoseScale scale, double dose) {
  const int base = DoseScaleBase(scale);
  return base == 0 ? dose : std::log(dose) / std::log(static_cast<double>(base));
}

std::optional<double> InverseResponse(ResponseScale scale, double y) {
  switch (scale) {
    case ResponseScale::Linear:
      return y;
    case ResponseScale::Probit:
      return 100 * (1 - static_cast<double>(UpperNormalTail(static_cast<Extended>(y) - 5)));
    case ResponseScale::Logit:
      return 100 / (1 + std::exp(-y));
    case ResponseScale::Log10:
      return std::pow(10.0, y);
  }
  return std::nullopt;
}

bool HasHillCurve(const CompoundResult& record) {
  // A file saved before the curve's numbers were kept has none (all zero, which
  // no fit gives): its area then comes from the observed values.
  const auto kept = [](Extended value) { return value != 0; };
  return record.MethodUsed == static_cast<int32_t>(CalcMethod::NonlinearRegression) &&
         record.CurveFitted && std::ranges::any_of(record.CurveParams, kept);
}

bool HasLine(const CompoundResult& record) {
  return record.MethodUsed == static_cast<int32_t>(CalcMethod::LinearRegression) &&
         record.Slope != 0;
}

double Response(double inhibition) { return std::clamp(100 - inhibition, 0.0, 100.0); }

}  // namespace

std::optional<double> FittedInhibition(const CompoundResult& record, const CalcSettings& settings,
                                       double dose) {
  const double x = DoseOnScale(settings.XScale, dose);
  if (HasHillCurve(record) && record.Hill4.Fitted) {
    const auto& b = record.CurveParams;
    return DoseCurveValue({static_cast<double>(b[0]), static_cast<double>(b[1]),
                           static_cast<double>(b[2]), static_cast<double>(b[3])},
                          dose);
  }
  if (HasHillCurve(record)) {
    const auto& b = record.CurveParams;
    const double bottom = static_cast<double>(b[0]);
    const double top = static_cast<double>(b[1]);
    const double hill = static_cast<double>(b[3]);
    const double shifted = x + static_cast<double>(record.CurveShift);
    if (shifted == 0) return hill > 0 ? bottom : top;
    const double q = std::pow(static_cast<double>(b[2]) / shifted, hill);
    return bottom + (top - bottom) / (1 + q);
  }
  if (HasLine(record))
    return InverseResponse(settings.YScale, static_cast<double>(record.Intercept) +
                                                static_cast<double>(record.Slope) * x);
  return std::nullopt;
}

CurveArea ComputeCurveArea(const CompoundResult& record, const CalcSettings& settings) {
  std::vector<const Triplet*> doses;
  for (const Triplet& dose : record.Doses)
    if (dose.Concentration > 0) doses.push_back(&dose);
  std::stable_sort(doses.begin(), doses.end(), [](const Triplet* a, const Triplet* b) {
    return a->Concentration < b->Concentration;
  });
  CurveArea area;
  area.Observed = !HasHillCurve(record) && !HasLine(record);
  if (doses.size() < 2) return area;
  const double low = std::log10(static_cast<double>(doses.front()->Concentration));
  const double high = std::log10(static_cast<double>(doses.back()->Concentration));
  const double range = high - low;
  if (!(range > 0)) return area;

  double sum = 0;
  if (area.Observed) {
    for (size_t i = 1; i < doses.size(); ++i) {
      const double width = std::log10(static_cast<double>(doses[i]->Concentration)) -
                           std::log10(static_cast<double>(doses[i - 1]->Concentration));
      sum += width *
             (Response(static_cast<double>(doses[i - 1]->Inhibition)) +
              Response(static_cast<double>(doses[i]->Inhibition))) /
             2;
    }
  } else {
    const double step = range / kIntervals;
    for (int k = 0; k <= kIntervals; ++k) {
      const double u = k == kIntervals ? high : low + step * k;
      const double weight = k == 0 || k == kIntervals ? 1 : (k % 2 == 1 ? 4 : 2);
      const std::optional<double> inhibition =
          FittedInhibition(record, settings, std::pow(10.0, u));
      // A curve that cannot be evaluated is as bad as none.
      if (!inhibition || !std::isfinite(*inhibition)) return {std::nullopt, false};
      sum += weight * Response(*inhibition);
    }
    sum *= step / 3;
  }
  area.Value = sum / (100 * range);
  return area;
}

}  // namespace milvastrin
