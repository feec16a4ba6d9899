#pragma once
// What a time-zero plate adds to a compound: percentage growth (PG) with
// GI50, TGI and LC50, and the growth-rate inhibition (GR) values with their
// fitted curve, GR50, GRmax and GR_AOC. Readings are medium-subtracted: Tz of
// the time-zero plate, C of the main plate's control of cells, Ti of a dose
// group.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/analysis_context.h"
#include "model/assay_model.h"
#include "model/plate_layout.h"

namespace milvastrin {

enum class BeyondDoses { Highest, Lowest };

// A dose at a response level: a number, or the level lies beyond the tested
// doses (never reached: past the highest; already passed at the lowest), or
// it is undefined (neither).
struct LevelDose {
  std::optional<double> Dose;
  std::optional<BeyondDoses> Beyond;
  double BeyondDose = 0;  // the highest or lowest tested dose
};

struct GrowthMetrics {
  double Tz = 0;
  double C = 0;
  // One per dose group, in the order of the record's doses; none where
  // undefined.
  std::vector<std::optional<double>> PG;
  std::vector<std::optional<double>> GR;
  LevelDose GI50, TGI, LC50;
  LevelDose GR50, GEC50;
  std::optional<double> GRinf, HGR, GRmax, GRAOC, GRR2;
  // "sigmoid", "flat"; empty when too few GR values to fit.
  std::string GRFit;
};

// Tz: mean cells − mean medium of the time-zero plate, its outliers flagged by
// the rule of the main plate's controls (no messages); none when the cells are
// not above the medium by more than the rounding of their means.
std::optional<double> TimeZeroReading(Plate& timeZero, const PlateLayout& layout,
                                      const CalcSettings& settings);

// 100 (Ti − Tz) / (C − Tz) when Ti ≥ Tz, 100 (Ti − Tz) / Tz below.
double PercentGrowth(double ti, double tz, double c);

// 2^(log2(Ti / Tz) / log2(C / Tz)) − 1; none when Ti ≤ 0 or C ≤ Tz.
std::optional<double> GRValue(double ti, double tz, double c);

// The dose where values (one per dose, doses ascending and > 0) first reach
// level going up from the lowest dose, by linear interpolation against log10
// dose between the two neighbouring doses; none without doses.
LevelDose DoseAtLevel(std::span<const double> doses, std::span<const double> values, double level);

// ∫ (1 − GR) d log10 c by the trapezoid rule over the points, divided by the
// log10 range; none without two distinct doses.
std::optional<double> AreaOverGR(std::span<const double> doses, std::span<const double> gr);

// Everything for one compound of a completed run. Messages name the compound.
GrowthMetrics ComputeGrowthMetrics(const CompoundResult& record, const ControlStats& controls,
                                   double tz, const AnalysisContext& context);

}  // namespace milvastrin
