/*
 * Turns a compound's dose-group means, the main plate's controls and the time-zero reading into
 * percentage-growth and growth-rate values, plus the doses where these reach set levels.
 * TimeZeroReading supplies Tz. ComputeGrowthMetrics then computes PG and GR for each dose group,
 * orders the positive doses ascending and finds GI50, TGI and LC50 on PG with DoseAtLevel. When
 * the controls grew, it also takes GRmax and GR_AOC and fits the GR curve. FitGRCurve keeps the
 * sigmoid only when the F-test prefers it to a flat line at the mean.
 */
#include "analysis/growth_metrics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "analysis/gr_fit.h"
#include "analysis/group_stats.h"
#include "model/number_format.h"

namespace milvastrin {

namespace {

// The dose groups with a dose on the log scale, lowest dose first (stable
// for equal doses); indices into record.Doses.
std::vector<size_t> AscendingPositiveDoses(const CompoundResult& record) {
  std::vector<size_t> order;
  for (size_t d = 0; d < record.Doses.size(); ++d)
    if (record.Doses[d].Concentration > 0) order.push_back(d);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return record.Doses[a].Concentration < record.Doses[b].Concentration;
  });
  return order;
}

// The doses must not be empty; the callers reach this only with one dose or more.
LevelDose Beyond(BeyondDoses side, std::span<const double> doses) {
  return {std::nullopt, side, side == BeyondDoses::Highest ? doses.back() : doses.front()};
}

void FitGRCurve(const std::vector<double>& doses, const std::vector<double>& gr,
                GrowthMetrics& metrics) {
  // The flat alternative is the mean of the GR values. flatSquares is its residual sum and is the
  // baseline of both the F-test and R².
  const double mean = std::accumulate(gr.begin(), gr.end(), 0.0) / static_cast<double>(gr.size());
  double flatSquares = 0;
  for (const double value : gr) flatSquares += (value - mean) * (value - mean);
  const std::optional<GRSigmoid> sigmoid = FitGRSigmoid(doses, gr);
  if (!sigmoid) return;
  // The sigmoid is kept only when P(F > f) is below kFTestLevel; otherwise a flat line is
  // reported.
  const bool better = SigmoidFTestP(flatSquares, sigmoid->SumOfSquares, gr.size()) < kFTestLevel;
  if (better) {
    metrics.GRFit = "sigmoid";
    metrics.GRinf = sigmoid->GRinf;
    metrics.HGR = sigmoid->HGR;
    metrics.GEC50.Dose = sigmoid->GEC50;
    if (const std::optional<double> half = GRSigmoidDoseAtHalf(*sigmoid))
      metrics.GR50.Dose = *half;
    else
      metrics.GR50 = Beyond(BeyondDoses::Highest, doses);
    // When all GR values are equal, flatSquares is 0 and R² stays unset instead of dividing by
    // zero.
    if (flatSquares > 0) metrics.GRR2 = 1 - sigmoid->SumOfSquares / flatSquares;
    return;
  }
  metrics.GRFit = "flat";
  metrics.GRinf = mean;
  metrics.HGR = kFlatHGR;
  // A flat line above 0.5 never reaches it, so the level lies past the highest dose; at or below
  // 0.5 it is already reached at the lowest dose. GEC50 is copied from GR50.
  metrics.GR50 = Beyond(mean > 0.5 ? BeyondDoses::Highest : BeyondDoses::Lowest, doses);
  metrics.GEC50 = metrics.GR50;
  if (flatSquares > 0) metrics.GRR2 = 0;
}

std::string DoseList(const CompoundResult& record, const std::vector<size_t>& doses) {
  std::string text;
  // Doses are printed in general format with 6 significant digits, separated by commas.
  for (const size_t d : doses)
    text += (text.empty() ? "" : ", ") + FormatGeneral(record.Doses[d].Concentration, 6);
  return text;
}

}  // namespace

std::optional<double> TimeZeroReading(Plate& timeZero, const PlateLayout& layout,
                                      const CalcSettings& settings) {
  AnalysisContext silent;
  const ControlStats controls =
      ComputeControlStats(timeZero, layout.CellsWells, layout.MediumWells, settings, false, silent);
  const Extended tz = controls.CellsMean - controls.MediumMean;
  // Equal readings can leave their means a few ulps apart: no growth signal.
  if (!(tz > 1e-12L * std::fabs(controls.CellsMean))) return std::nullopt;
  return static_cast<double>(tz);
}

double PercentGrowth(double ti, double tz, double c) {
  // Example with Tz 0.4 and C 1.2: Ti 0.6 gives 100·0.2/0.8 = 25, and Ti 0.2 gives 100·(−0.2)/0.4
  // = −50, meaning half the starting cells were lost.
  return ti >= tz ? 100 * (ti - tz) / (c - tz) : 100 * (ti - tz) / tz;
}

std::optional<double> GRValue(double ti, double tz, double c) {
  // The negated tests reject NaN as well. Example: Ti 0.8, Tz 0.4 and C 1.6 give log2 2 / log2 4 =
  // 0.5, so GR = 2^0.5 − 1 ≈ 0.414.
  if (!(ti > 0) || !(c > tz)) return std::nullopt;
  return std::exp2(std::log2(ti / tz) / std::log2(c / tz)) - 1;
}

LevelDose DoseAtLevel(std::span<const double> doses, std::span<const double> values, double level) {
  if (doses.empty()) return {};
  // Values fall as the dose rises. If the first value is already below the level, the level was
  // passed before the lowest dose.
  if (values[0] < level) return Beyond(BeyondDoses::Lowest, doses);
  for (size_t j = 0; j < values.size(); ++j) {
    if (values[j] > level) continue;
    if (j == 0) return {doses[0], std::nullopt, 0};
    const double x0 = std::log10(doses[j - 1]);
    const double x1 = std::log10(doses[j]);
    // Example: doses 1 and 10 with values 80 and 20 at level 50 give fraction 0.5, log10 dose 0.5
    // and a dose of about 3.16.
    const double fraction = (level - values[j - 1]) / (values[j] - values[j - 1]);
    return {std::pow(10.0, x0 + fraction * (x1 - x0)), std::nullopt, 0};
  }
  // No value ever reached the level, so it lies past the highest dose.
  return Beyond(BeyondDoses::Highest, doses);
}

std::optional<double> AreaOverGR(std::span<const double> doses, std::span<const double> gr) {
  if (doses.size() < 2) return std::nullopt;
  // Example: doses 1, 10 and 100 with GR 1, 0.5 and 0 give segments of 0.25 and 0.75. The area of
  // 1 divided by the range of 2 gives 0.5.
  const double range = std::log10(doses.back()) - std::log10(doses.front());
  if (!(range > 0)) return std::nullopt;
  double area = 0;
  for (size_t i = 1; i < doses.size(); ++i)
    area += (std::log10(doses[i]) - std::log10(doses[i - 1])) * ((1 - gr[i - 1]) + (1 - gr[i])) / 2;
  return area / range;
}

GrowthMetrics ComputeGrowthMetrics(const CompoundResult& record, const ControlStats& controls,
                                   double tz, const AnalysisContext& context) {
  GrowthMetrics metrics;
  const double medium = static_cast<double>(controls.MediumMean);
  const double c = static_cast<double>(controls.CellsMean) - medium;
  metrics.Tz = tz;
  metrics.C = c;
  // Without growth of the controls (C ≤ Tz), GI50, TGI and all GR values are undefined; only the
  // killing side of PG is kept.
  const bool grew = c > tz;
  if (!grew)
    ReportMessage(context, MessageKind::Warning,
                  "GI50, TGI and the GR values of " + record.Name +
                      " are undefined: the control of cells did not grow past the time-zero "
                      "reading (C <= Tz).");

  std::vector<size_t> notPositive;
  for (const Triplet& dose : record.Doses) {
    const double ti = static_cast<double>(dose.Mean) - medium;
    // PG is kept for doses below Tz even without growth, because its formula there does not use C.
    metrics.PG.push_back(ti < tz || grew ? std::optional<double>(PercentGrowth(ti, tz, c))
                                         : std::nullopt);
    metrics.GR.push_back(GRValue(ti, tz, c));
  }

  const std::vector<size_t> order = AscendingPositiveDoses(record);
  std::vector<double> doses, pg, grDoses, gr;
  for (const size_t d : order) {
    const double dose = static_cast<double>(record.Doses[d].Concentration);
    const double ti = static_cast<double>(record.Doses[d].Mean) - medium;
    doses.push_back(dose);
    // Without growth of the controls only the killing side of PG is defined;
    // it is continuous at Ti = Tz, so LC50 is still found on it.
    pg.push_back(grew ? *metrics.PG[d] : 100 * (ti - tz) / tz);
    if (metrics.GR[d]) {
      grDoses.push_back(dose);
      gr.push_back(*metrics.GR[d]);
    } else if (grew) {
      // Once the controls grew, an undefined GR means Ti was not above 0. All such doses are
      // listed in one warning.
      notPositive.push_back(d);
    }
  }
  if (grew) {
    metrics.GI50 = DoseAtLevel(doses, pg, 50);
    metrics.TGI = DoseAtLevel(doses, pg, 0);
  }
  // LC50 is searched even without growth, on the killing-side PG.
  metrics.LC50 = DoseAtLevel(doses, pg, -50);
  if (!notPositive.empty())
    ReportMessage(context, MessageKind::Warning,
                  "GR values of " + record.Name + " are undefined at dose " +
                      DoseList(record, notPositive) + ": no cells above the medium.");
  if (!grew) return metrics;

  // GRmax is the GR at the highest positive dose. It stays unset when that dose has no GR.
  if (!order.empty() && metrics.GR[order.back()]) metrics.GRmax = *metrics.GR[order.back()];
  metrics.GRAOC = AreaOverGR(grDoses, gr);
  // The F-test needs a degree of freedom left beside the three parameters.
  const bool distinct = !grDoses.empty() && grDoses.front() < grDoses.back();
  if (gr.size() >= 4 && distinct)
    FitGRCurve(grDoses, gr, metrics);
  else
    ReportMessage(context, MessageKind::Warning,
                  "The GR curve of " + record.Name +
                      " was not fitted: it needs GR values at four doses or more.");
  return metrics;
}

}  // namespace milvastrin
