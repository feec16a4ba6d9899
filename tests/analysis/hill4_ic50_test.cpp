/*
 * Checks the four-parameter Hill fit behind EstimateIC50. DoseRecord builds an eight-dose
 * duplicate record from a known curve, optionally with seeded normal noise and a dose unit.
 * Estimate fixes the seed, thread count, method, scales and model before fitting. The tests
 * compare the returned IC50, fitted bottom, r², log10 position, degrees of freedom and interval
 * with values derived from the curve. They also check that curves never reaching the level give 0,
 * exactly one message and a kept curve.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "analysis/dose_curve_fit.h"
#include "analysis/ic50.h"
#include "message_recorder.h"

namespace milvastrin {
namespace {

// Eight doses 10^0 .. 10^3.5 in duplicate, highest first, every point used,
// the responses of the four-parameter curve on the dose plus noise.
CompoundResult DoseRecord(const DoseCurve& curve, double noise = 0, unsigned seed = 1,
                          double unit = 1) {
  // A fixed seed makes the noise repeatable, so two records built with the same seed and noise get
  // identical responses whatever their unit.
  std::mt19937 generator(seed);
  std::normal_distribution<double> draw(0, 1);
  constexpr int kDoses = 8;
  CompoundResult record;
  record.Name = "Compound";
  record.Doses.assign(kDoses, Triplet{});
  record.Points.clear();
  record.PointUsed.clear();
  for (int d = 0; d < kDoses; ++d) {
    // d = 0 gives 10^3.5 ≈ 3162 and d = 7 gives 10^0 = 1, so the doses fall by half a decade per
    // step.
    const double dose = std::pow(10.0, 0.5 * (kDoses - 1 - d));
    record.Doses[d].Concentration = dose * unit;
    for (int k = 0; k < 2; ++k) {
      // The curve is evaluated at the unscaled dose, so the unit changes only the concentrations,
      // never the responses.
      const double y = DoseCurveValue(curve, dose) + noise * draw(generator);
      // The first field holds the response clamped to 0..100 and the last keeps the unclamped
      // value, so a response below 0 % is still available.
      record.Points.push_back({std::clamp(y, 0.0, 100.0), dose * unit, y});
      record.PointUsed.push_back(true);
    }
  }
  return record;
}

Extended Estimate(CompoundResult& record, int icType, MessageRecorder& recorder, int threads = 2) {
  record.ICType = icType;
  // The seed and thread count travel in the context, so each test controls both; threads default
  // to 2.
  recorder.Context.Seed = 7;
  recorder.Context.Threads = threads;
  return EstimateIC50(record, CalcMethod::NonlinearRegression, DoseScale::Log10,
                      ResponseScale::Linear, 52, 48, recorder.Context, CurveModel::Hill4);
}

TEST(Hill4IC50, RecoversANoiseFreeCurveOnTheDose) {
  struct Case {
    const char* name;
    DoseCurve curve;
    int icType;
    double ic50;
  };
  // Absolute: EC50 · ((top − bottom) / (50 − bottom) − 1)^(−1/slope); relative: the EC50.
  const Case cases[] = {
      {"absolute, level halfway", {10, 90, 50, 1.5}, 0, 50},
      {"relative", {10, 90, 50, 1.5}, 1, 50},
      {"absolute, level off halfway", {20, 100, 100, 2.5}, 0, 100 * std::pow(5.0 / 3, -1 / 2.5)},
      {"stimulation below 0 % kept", {-20, 80, 30, 1}, 0, 30 * std::pow(3.0 / 7, -1.0)},
  };
  // Third case: (100 − 20)/(50 − 20) − 1 = 5/3, giving 100·(5/3)^(−0.4) ≈ 81.5. Fourth case:
  // 100/70 − 1 = 3/7, giving 30·7/3 = 70.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompoundResult record = DoseRecord(c.curve);
    MessageRecorder recorder;
    const Extended ic50 = Estimate(record, c.icType, recorder);
    EXPECT_TRUE(recorder.Messages.empty());
    EXPECT_NEAR(static_cast<double>(ic50), c.ic50, 1e-6 * c.ic50);
    EXPECT_NEAR(static_cast<double>(record.Bottom), c.curve.Bottom, 1e-6);
    EXPECT_NEAR(static_cast<double>(record.FitR2), 1, 1e-9);
    // On the Log10 dose scale the graph position is the log10 of the IC50.
    EXPECT_NEAR(static_cast<double>(record.X50), std::log10(c.ic50), 1e-9);
    ASSERT_TRUE(record.Hill4.Fitted);
    // Sixteen points (eight doses in duplicate) minus the four curve parameters leave 12 degrees
    // of freedom.
    EXPECT_EQ(record.Hill4.Df, 12);
    EXPECT_EQ(record.Hill4.Beyond, IC50Beyond::None);
    EXPECT_FALSE(record.Hill4.Between.has_value());
  }
}

TEST(Hill4IC50, IC50AndItsIntervalScaleWithTheDoseUnit) {
  const DoseCurve curve{5, 95, 20, 1.2};
  // Records with unit 1 and with each other unit share seed 3 and noise 4, so their responses
  // match and only the concentrations differ by the factor.
  for (const double unit : {1e-6, 1e3, 1e9}) {
    SCOPED_TRACE(unit);
    CompoundResult micro = DoseRecord(curve, 4, 3);
    CompoundResult other = DoseRecord(curve, 4, 3, unit);
    MessageRecorder recorder;
    const auto a = static_cast<double>(Estimate(micro, 0, recorder));
    const auto b = static_cast<double>(Estimate(other, 0, recorder));
    EXPECT_NEAR(b, unit * a, 1e-9 * unit * a);
    // A pointer-to-member loop checks both interval limits the same way: each must be positive and
    // scale with the unit.
    for (const auto limit : {&CompoundResult::CILow, &CompoundResult::CIHigh}) {
      const auto ours = static_cast<double>(micro.*limit);
      EXPECT_GT(ours, 0);
      EXPECT_NEAR(static_cast<double>(other.*limit), unit * ours, 1e-9 * unit * ours);
    }
  }
}

TEST(Hill4IC50, NoIC50WhereTheCurveDoesNotReachTheLevel) {
  struct Case {
    const char* name;
    DoseCurve curve;
    int icType;
    const char* text;
  };
  // With bottom 0 and top 100, the third curve crosses 50 at 10^6, far above the highest dose
  // 10^3.5.
  const Case cases[] = {
      {"top below 50", {5, 40, 30, 2}, 0, "IC50 > highest dose"},
      {"bottom above 50", {60, 95, 30, 2}, 0, "IC50 < lowest dose"},
      {"crossing far past the doses", {0, 100, 1e6, 1}, 0, "IC50 > highest dose"},
      // A flat compound's EC50 runs to its bound: never a number far outside the doses.
      {"flat, relative level", {8, 8, 30, 1}, 1, "IC50 > highest dose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompoundResult record = DoseRecord(c.curve);
    MessageRecorder recorder;
    const Extended ic50 = Estimate(record, c.icType, recorder);
    // Every unreachable case leaves the IC50 and both limits at 0 and reports exactly one message
    // naming the compound.
    EXPECT_EQ(ic50, 0);
    EXPECT_EQ(record.CILow, 0);
    EXPECT_EQ(record.CIHigh, 0);
    ASSERT_EQ(recorder.Messages.size(), 1u);
    EXPECT_EQ(recorder.Messages[0].Text, std::string(c.text) + " for Compound");
    EXPECT_EQ(IC50BeyondText(record.Hill4.Beyond), c.text);
    // The fitted curve is kept for the graph.
    EXPECT_TRUE(record.CurveFitted);
  }
}

TEST(Hill4IC50, TextbookCurvesGetAnIntervalWhateverTheThreads) {
  const DoseCurve curve{3, 97, 40, 1.3};
  std::optional<std::array<Extended, 2>> first;
  // Each thread count rebuilds the same data from seed 11, so any difference in the limits could
  // come only from the thread count.
  for (const int threads : {1, 2, 3}) {
    SCOPED_TRACE(threads);
    CompoundResult record = DoseRecord(curve, 5, 11);
    MessageRecorder recorder;
    const Extended ic50 = Estimate(record, 0, recorder, threads);
    EXPECT_TRUE(recorder.Messages.empty());
    EXPECT_LT(record.CILow, ic50);
    EXPECT_GT(record.CIHigh, ic50);
    EXPECT_EQ(record.Hill4.Interval, CIMethod::WaldLogT);
    // No bootstrap ran, so no refit can have failed.
    EXPECT_FALSE(record.Hill4.FailedRefits.has_value());
    ASSERT_TRUE(record.Hill4.SE.has_value());
    // The limits on the graph's scale are the dose limits' positions.
    EXPECT_NEAR(static_cast<double>(record.CILowX), std::log10(static_cast<double>(record.CILow)),
                1e-12);
    EXPECT_NEAR(static_cast<double>(record.CIHighX), std::log10(static_cast<double>(record.CIHigh)),
                1e-12);
    const std::array<Extended, 2> limits{record.CILow, record.CIHigh};
    // Limits from later thread counts must equal the first exactly, not merely nearly.
    if (first)
      EXPECT_EQ(limits, *first);
    else
      first = limits;
  }
}

}  // namespace
}  // namespace milvastrin
