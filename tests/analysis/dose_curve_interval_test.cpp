// Coverage of the IC50's 95 % interval on simulated compounds with a known
// true IC50: full curves (bottom −5..5 %, top 90..105 %, slope 0.6..2.5) whose
// IC50 lies in the middle 60 % of the log dose range, noise proportional to
// the response (CV 3–10 %) plus 1 %, 4–12 doses 2-, 3-, √10- or 10-fold apart
// in 1–3 replicates (5–36 points). The old bootstrap interval covered 82 % of
// these, 67 % with 8 points or fewer.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/dose_curve_fit.h"

namespace milvastrin {
namespace {

struct Compound {
  std::vector<double> Doses, Responses;
  double IC50 = 0;  // the true dose at 50 %
};

Compound Simulate(std::mt19937& generator, int doseCount, int replicates) {
  std::uniform_real_distribution<double> unit(0, 1);
  const auto between = [&](double low, double high) {
    return low + (high - low) * unit(generator);
  };
  constexpr std::array<double, 4> kRatios{2, 3, 3.1622776601683795, 10};
  const double ratio = kRatios[static_cast<size_t>(unit(generator) * kRatios.size()) % 4];
  const double lowest = 0.01;
  const double span = (doseCount - 1) * std::log(ratio);
  const double bottom = between(-5, 5);
  const double top = between(90, 105);
  const double slope = between(0.6, 2.5);
  Compound c;
  const double logIC50 = std::log(lowest) + span * between(0.2, 0.8);
  c.IC50 = std::exp(logIC50);
  const DoseCurve truth{bottom, top,
                        std::exp(logIC50 + std::log((top - 50) / (50 - bottom)) / slope), slope};
  const double cv = between(0.03, 0.10);
  std::normal_distribution<double> normal(0, 1);
  for (int d = 0; d < doseCount; ++d)
    for (int r = 0; r < replicates; ++r) {
      const double dose = lowest * std::pow(ratio, d);
      const double y = DoseCurveValue(truth, dose);
      c.Doses.push_back(dose);
      c.Responses.push_back(y + (cv * std::fabs(y) + 1) * normal(generator));
    }
  return c;
}

struct Coverage {
  int Compounds = 0;
  int Covered = 0;
  std::vector<double> Widths;  // high / low
  double Share() const { return static_cast<double>(Covered) / Compounds; }
  double MedianWidth() {
    std::sort(Widths.begin(), Widths.end());
    return Widths.empty() ? 0 : Widths[Widths.size() / 2];
  }
};

// What the plate's result states: a step lies between two tested doses; any
// other IC50 has its interval. A compound with neither counts as not covered.
void Count(const Compound& c, Coverage& coverage) {
  ++coverage.Compounds;
  const DoseCurveBounds bounds = PlateHill4Bounds(c.Doses);
  const DoseCurveFit fit = FitDoseCurve(c.Doses, c.Responses, bounds);
  const CurveLevelDose level = DoseAtLevel(fit.Curve, 50, c.Doses, bounds.SlopeHigh);
  const auto interval = level.Between ? level.Between : LevelDoseInterval(fit, 50, false);
  if (!interval) return;
  coverage.Widths.push_back((*interval)[1] / (*interval)[0]);
  if ((*interval)[0] <= c.IC50 && c.IC50 <= (*interval)[1]) ++coverage.Covered;
}

TEST(LevelDoseInterval, CoversTheTrueIC50AsOftenAsItSays) {
  std::mt19937 generator(20261217);
  std::uniform_int_distribution<int> doseCounts(4, 12), replicateCounts(1, 3);
  Coverage all, few;
  for (int k = 0; k < 400; ++k) {
    int doses = doseCounts(generator), replicates = replicateCounts(generator);
    if (doses * replicates < 5) replicates = 2;
    const Compound c = Simulate(generator, doses, replicates);
    Count(c, all);
    if (c.Doses.size() <= 8) Count(c, few);
  }
  // Small designs on their own, so that their share rests on enough compounds.
  std::uniform_int_distribution<int> smallDoseCounts(5, 8);
  for (int k = 0; k < 200; ++k) {
    const int doses = smallDoseCounts(generator);
    Count(Simulate(generator, doses, 1), few);
  }
  RecordProperty("coverage", std::to_string(all.Share()));
  RecordProperty("coverage_8_points_or_fewer", std::to_string(few.Share()));
  RecordProperty("median_width", std::to_string(all.MedianWidth()));
  EXPECT_GE(all.Share(), 0.92);
  EXPECT_GE(few.Share(), 0.86);
  // Nor so wide that it says less than the data do.
  EXPECT_LE(all.Share(), 0.985);
}

}  // namespace
}  // namespace milvastrin
