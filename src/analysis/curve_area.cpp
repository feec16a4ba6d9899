/*
 * Computes the area under a compound's response curve and the fitted inhibition at a dose. CurveOf
 * chooses the curve: the four-parameter Hill curve, the three-parameter Hill curve on the shifted
 * dose scale, or the regression line mapped back from its response scale. With none of them, the
 * area comes from the dose groups by the trapezoid rule. A fitted curve is summed by Simpson's
 * rule over 2¹⁴ intervals of log10 dose; the nodes' doses and scale positions are cached in
 * CurveAreaNodes and reused while the scale and range match.
 */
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

// log(dose) / log(base) with log(base) taken once: the same quotient as
// computing both logarithms at every dose.
struct DoseScaleDivisor {
  // Base 0 marks the linear scale, where a position is the dose itself; with base 10, dose 100
  // sits at ln 100 / ln 10 = 2.
  explicit DoseScaleDivisor(DoseScale scale)
      : Linear(DoseScaleBase(scale) == 0),
        LogBase(Linear ? 1 : std::log(static_cast<double>(DoseScaleBase(scale)))) {}
  double operator()(double dose) const { return Linear ? dose : std::log(dose) / LogBase; }
  bool Linear;
  double LogBase;
};

// Maps the line's value back to percent. Probit: y = 5 gives 100·(1 − 0.5) = 50. Logit: y = 0
// gives 50. Log10: y = 2 gives 100. The final none is reached only for a value outside the four
// enumerators.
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

// Response as a percent clamped to 0..100: inhibition 30 gives 70, −10 gives 100 and 120 gives 0.
double Response(double inhibition) { return std::clamp(100 - inhibition, 0.0, 100.0); }

enum class FittedCurve { Hill4, Hill3, Line, None };

// A Hill curve takes precedence over a line; Hill4.Fitted chooses between the four- and
// three-parameter forms.
FittedCurve CurveOf(const CompoundResult& record) {
  if (HasHillCurve(record)) return record.Hill4.Fitted ? FittedCurve::Hill4 : FittedCurve::Hill3;
  return HasLine(record) ? FittedCurve::Line : FittedCurve::None;
}

// The curve's inhibition at dose, whose position on the dose scale is x.
std::optional<double> InhibitionAt(const CompoundResult& record, const CalcSettings& settings,
                                   FittedCurve curve, double dose, double x) {
  const auto& b = record.CurveParams;
  switch (curve) {
    // The four-parameter curve takes the raw dose; the other two curves take x, the dose's
    // position on the dose scale.
    case FittedCurve::Hill4:
      return DoseCurveValue({static_cast<double>(b[0]), static_cast<double>(b[1]),
                             static_cast<double>(b[2]), static_cast<double>(b[3])},
                            dose);
    // The three-parameter curve uses bottom b[0], top b[1], half-effect b[2] and exponent b[3] at
    // x + CurveShift. At a shifted position of 0 it returns the formula's limit: q grows without
    // bound when hill > 0, giving the bottom. With b[2] = shifted = 1, q = 1 and the value is
    // midway between bottom and top.
    case FittedCurve::Hill3: {
      const double bottom = static_cast<double>(b[0]);
      const double top = static_cast<double>(b[1]);
      const double hill = static_cast<double>(b[3]);
      const double shifted = x + static_cast<double>(record.CurveShift);
      if (shifted == 0) return hill > 0 ? bottom : top;
      const double q = std::pow(static_cast<double>(b[2]) / shifted, hill);
      return bottom + (top - bottom) / (1 + q);
    }
    case FittedCurve::Line:
      return InverseResponse(settings.YScale, static_cast<double>(record.Intercept) +
                                                  static_cast<double>(record.Slope) * x);
    case FittedCurve::None:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> FittedInhibition(const CompoundResult& record, const CalcSettings& settings,
                                       double dose) {
  return InhibitionAt(record, settings, CurveOf(record), dose,
                      DoseScaleDivisor(settings.XScale)(dose));
}

CurveArea ComputeCurveArea(const CompoundResult& record, const CalcSettings& settings) {
  CurveAreaNodes nodes;
  return ComputeCurveArea(record, settings, nodes);
}

CurveArea ComputeCurveArea(const CompoundResult& record, const CalcSettings& settings,
                           CurveAreaNodes& nodes) {
  // Only positive doses count. The stable sort keeps repeated concentrations in record order, and
  // the range runs from the first to the last.
  std::vector<const Triplet*> doses;
  for (const Triplet& dose : record.Doses)
    if (dose.Concentration > 0) doses.push_back(&dose);
  std::stable_sort(doses.begin(), doses.end(), [](const Triplet* a, const Triplet* b) {
    return a->Concentration < b->Concentration;
  });
  CurveArea area;
  area.Observed = !HasHillCurve(record) && !HasLine(record);
  // With fewer than two doses Value stays none, but Observed is still set.
  if (doses.size() < 2) return area;
  const double low = std::log10(static_cast<double>(doses.front()->Concentration));
  const double high = std::log10(static_cast<double>(doses.back()->Concentration));
  const double range = high - low;
  // Equal extreme doses give a range of 0, and a NaN range also fails this test; either way there
  // is no value.
  if (!(range > 0)) return area;

  double sum = 0;
  // Trapezoids in log10 dose: doses 1 and 10 with inhibitions 20 and 60 give width 1 and responses
  // 80 and 40, so the sum is 60 and the value 60 / (100·1) = 0.6.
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
    // The nodes are rebuilt only when empty or when the scale or either end differs; exact
    // comparison holds because the same concentrations give the same log10 values.
    if (nodes.Doses.empty() || nodes.Scale != settings.XScale || nodes.Low != low ||
        nodes.High != high) {
      const DoseScaleDivisor onScale(settings.XScale);
      nodes = {settings.XScale, low, high, {}, {}};
      nodes.Doses.resize(kIntervals + 1);
      nodes.Positions.resize(kIntervals + 1);
      for (int k = 0; k <= kIntervals; ++k) {
        // The last node is set to high itself, so rounding in low + step·k cannot move the upper
        // end.
        const double u = k == kIntervals ? high : low + step * k;
        nodes.Doses[k] = std::pow(10.0, u);
        nodes.Positions[k] = onScale(nodes.Doses[k]);
      }
    }
    const FittedCurve curve = CurveOf(record);
    for (int k = 0; k <= kIntervals; ++k) {
      // Simpson weights are 1, 4, 2, …, 2, 4, 1: odd k gets 4. This needs an even interval count,
      // which 2¹⁴ is.
      const double weight = k == 0 || k == kIntervals ? 1 : (k % 2 == 1 ? 4 : 2);
      const std::optional<double> inhibition =
          InhibitionAt(record, settings, curve, nodes.Doses[k], nodes.Positions[k]);
      // A curve that cannot be evaluated is as bad as none.
      if (!inhibition || !std::isfinite(*inhibition)) return {std::nullopt, false};
      sum += weight * Response(*inhibition);
    }
    sum *= step / 3;
  }
  // The full area is 100 × range: a response of 100 at every dose gives a sum of 100·range and a
  // value of 1.
  area.Value = sum / (100 * range);
  return area;
}

}  // namespace milvastrin
