#include "analysis/growth_metrics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

#include "analysis/curve_area.h"
#include "analysis/gr_fit.h"
#include "message_recorder.h"

namespace milvastrin {
namespace {

// Ti chosen so that log2(Ti / Tz) / log2(C / Tz) is a simple fraction: with
// Tz 0.25 and C 1 the GR values are exact powers of two minus one.
TEST(GrowthMetrics, GRValuesFollowTheGrowthRateRatio) {
  struct Case {
    double ti, expected;
  };
  for (const Case& c : std::vector<Case>{{1.0, 1.0},
                                         {0.25, 0.0},
                                         {0.5, std::sqrt(2.0) - 1},
                                         {0.0625, -0.5},
                                         {0.015625, -0.75},
                                         {2.0, std::pow(2.0, 1.5) - 1}})
    EXPECT_DOUBLE_EQ(*GRValue(c.ti, 0.25, 1.0), c.expected) << "Ti " << c.ti;
  EXPECT_FALSE(GRValue(0, 0.25, 1.0)) << "no cells left";
  EXPECT_FALSE(GRValue(-0.01, 0.25, 1.0));
  EXPECT_FALSE(GRValue(0.5, 0.25, 0.25)) << "controls did not grow";
  EXPECT_FALSE(GRValue(0.5, 0.25, 0.2));
}

TEST(GrowthMetrics, PercentGrowthUsesTheGrowthAboveTzOrTheLossBelowIt) {
  EXPECT_DOUBLE_EQ(PercentGrowth(1.0, 0.25, 1.0), 100);
  EXPECT_DOUBLE_EQ(PercentGrowth(0.625, 0.25, 1.0), 50);
  EXPECT_DOUBLE_EQ(PercentGrowth(0.25, 0.25, 1.0), 0);
  EXPECT_DOUBLE_EQ(PercentGrowth(0.125, 0.25, 1.0), -50);
  EXPECT_DOUBLE_EQ(PercentGrowth(0, 0.25, 1.0), -100);
}

// The dose at a level by a reference written apart: the segment is found by
// walking the doses, the crossing by bisection on the interpolant in log10
// dose.
struct Reference {
  std::optional<double> dose;
  int beyond = 0;  // +1 highest, -1 lowest
};

Reference ReferenceCrossing(const std::vector<double>& doses, const std::vector<double>& pg,
                            double level) {
  if (pg[0] < level) return {std::nullopt, -1};
  for (size_t j = 0; j < pg.size(); ++j) {
    if (pg[j] > level) continue;
    if (j == 0) return {doses[0], 0};
    double lo = std::log10(doses[j - 1]);
    double hi = std::log10(doses[j]);
    const auto at = [&](double u) {
      const double t =
          (u - std::log10(doses[j - 1])) / (std::log10(doses[j]) - std::log10(doses[j - 1]));
      return pg[j - 1] + t * (pg[j] - pg[j - 1]) - level;
    };
    for (int k = 0; k < 200; ++k) {
      const double mid = (lo + hi) / 2;
      (at(mid) > 0 ? lo : hi) = mid;
    }
    return {std::pow(10.0, (lo + hi) / 2), 0};
  }
  return {std::nullopt, 1};
}

TEST(GrowthMetrics, DoseAtLevelFindsTheFirstCrossingFromTheLowestDose) {
  const std::vector<double> doses{0.1, 1, 10, 100};
  const std::vector<std::vector<double>> tables{
      {95, 70, 20, -60},   // all three levels crossed
      {98, 90, 75, 60},    // none reached
      {40, 20, -10, -70},  // GI50 already passed at the lowest dose
      {80, 30, 10, 5},     // GI50 between the first two doses, TGI never
      {90, 40, 60, -55},   // crosses 50 twice: the first crossing counts
      {100, 50, 0, -50},   // each level met exactly at a tested dose
      {-20, -40, -60, -80},
      // Growth rising with the dose: the side still follows where the values
      // lie against the level, below it everywhere already passed.
      {20, 30, 40, 45},
      {60, 70, 80, 95}};
  for (const auto& pg : tables)
    for (const double level : {50.0, 0.0, -50.0}) {
      const LevelDose found = DoseAtLevel(doses, pg, level);
      const Reference expected = ReferenceCrossing(doses, pg, level);
      SCOPED_TRACE(::testing::Message() << "PG " << pg[0] << ", " << pg[1] << ", " << pg[2] << ", "
                                        << pg[3] << " level " << level);
      if (expected.dose) {
        ASSERT_TRUE(found.Dose);
        EXPECT_NEAR(*found.Dose, *expected.dose, 1e-12 * *expected.dose);
      } else {
        ASSERT_TRUE(found.Beyond);
        EXPECT_EQ(*found.Beyond, expected.beyond > 0 ? BeyondDoses::Highest : BeyondDoses::Lowest);
        EXPECT_EQ(found.BeyondDose, expected.beyond > 0 ? 100 : 0.1);
      }
    }
}

CompoundResult RecordWithMeans(const std::vector<double>& doses, const std::vector<double>& means) {
  CompoundResult record;
  record.Name = "X";
  record.Doses.resize(doses.size());
  for (size_t d = 0; d < doses.size(); ++d) {
    record.Doses[d].Concentration = doses[d];
    record.Doses[d].Mean = means[d];
  }
  return record;
}

TEST(GrowthMetrics, ControlsThatDidNotGrowLeaveOnlyLC50) {
  // Medium 0.05, Tz 0.25; the cells ended at Tz, so C = Tz.
  const ControlStats controls{0.30, 0.01, 0.05, 0.001};
  const CompoundResult record =
      RecordWithMeans({100, 10, 1, 0.1}, {0.05 + 0.05, 0.05 + 0.15, 0.05 + 0.25, 0.05 + 0.3});
  MessageRecorder recorder;
  const GrowthMetrics growth = ComputeGrowthMetrics(record, controls, 0.25, recorder.Context);
  EXPECT_FALSE(growth.GI50.Dose || growth.GI50.Beyond);
  EXPECT_FALSE(growth.TGI.Dose || growth.TGI.Beyond);
  // PG on the killing side: -80 at 100, -40 at 10, 0 at 1: -50 between 10 and 100.
  ASSERT_TRUE(growth.LC50.Dose);
  EXPECT_NEAR(*growth.LC50.Dose, std::pow(10.0, 1 + 10.0 / 40.0), 1e-9);
  EXPECT_FALSE(growth.PG[3]) << "growth above Tz has no scale without grown controls";
  EXPECT_NEAR(*growth.PG[0], -80, 1e-9);
  for (const auto& gr : growth.GR) EXPECT_FALSE(gr);
  EXPECT_TRUE(growth.GRFit.empty());
  ASSERT_FALSE(recorder.Messages.empty());
  EXPECT_NE(recorder.Messages[0].Text.find("GI50, TGI and the GR values of X are undefined"),
            std::string::npos);
}

TEST(GrowthMetrics, AreaOverGRIsTheTrapezoidOfOneMinusGR) {
  // 1 − GR: 0, 0.5, 1.5 over log10 doses 0, 1, 3: (0.25 + 2) / 3.
  EXPECT_DOUBLE_EQ(*AreaOverGR(std::vector<double>{1, 10, 1000}, std::vector<double>{1, 0.5, -0.5}),
                   2.25 / 3);
  EXPECT_FALSE(AreaOverGR(std::vector<double>{10}, std::vector<double>{0.5}));
  EXPECT_FALSE(AreaOverGR(std::vector<double>{10, 10}, std::vector<double>{0.5, 0.4}));
}

TEST(GRFit, FTestPIsTheUpperTailOfFisherF) {
  for (const auto& [flat, sigmoid, n] : std::vector<std::tuple<double, double, size_t>>{
           {1.0, 0.2, 4}, {1.0, 0.9, 9}, {2.5, 0.01, 9}}) {
    const double d2 = static_cast<double>(n) - 3;
    const double f = ((flat - sigmoid) / 2) / (sigmoid / d2);
    const double expected = boost::math::cdf(
        boost::math::complement(boost::math::fisher_f_distribution<double>(2, d2), f));
    EXPECT_NEAR(SigmoidFTestP(flat, sigmoid, n), expected, 1e-12 + 1e-10 * expected);
  }
  EXPECT_EQ(SigmoidFTestP(1.0, 1.0, 9), 1);
  EXPECT_EQ(SigmoidFTestP(1.0, 0.0, 9), 0);
}

// A record of the nonlinear method with its Hill curve on log10 doses: the
// area against Gauss-Kronrod quadrature of the clamped response.
TEST(CurveArea, FittedHillCurveAgainstQuadrature) {
  CalcSettings settings;
  settings.XScale = DoseScale::Log10;
  struct Case {
    double bottom, top, x50, slope, shift;
  };
  for (const Case& c : std::vector<Case>{{0, 100, 1.5, 1.2, 1},
                                         {-10, 120, 2.0, 3.0, 1},    // clamped at both ends
                                         {5, 60, 0.4, 0.7, 1.5}}) {  // never reaches 50 %
    CompoundResult record = RecordWithMeans({100, 10, 1, 0.1}, {0, 0, 0, 0});
    record.MethodUsed = static_cast<int32_t>(CalcMethod::NonlinearRegression);
    record.CurveFitted = true;
    record.CurveParams = {c.bottom, c.top, c.x50, c.slope};
    record.CurveShift = c.shift;
    const auto response = [&](double u) {
      const double x = u + c.shift;
      const double inhibition = c.bottom + (c.top - c.bottom) / (1 + std::pow(c.x50 / x, c.slope));
      return std::clamp(100 - inhibition, 0.0, 100.0);
    };
    const double integral =
        boost::math::quadrature::gauss_kronrod<double, 61>::integrate(response, -1, 2, 15, 1e-12);
    const CurveArea area = ComputeCurveArea(record, settings);
    ASSERT_TRUE(area.Value);
    EXPECT_FALSE(area.Observed);
    EXPECT_NEAR(*area.Value, integral / 300, 1e-7);
  }
}

// A curve with no value over part of the dose range has no area, wherever in
// the range that part lies.
TEST(CurveArea, ACurveWithoutAValueAtSomeDoseHasNoArea) {
  CalcSettings settings;
  settings.XScale = DoseScale::Log10;
  struct Case {
    const char* where;
    double x50, shift;  // (x50 / (log10 dose + shift))^slope is NaN where the ratio is negative
  };
  for (const Case& c : std::vector<Case>{
           {"lowest doses", 1, 0.5}, {"highest doses", -1, -1.5}, {"everywhere", -1, 1}}) {
    SCOPED_TRACE(c.where);
    CompoundResult record = RecordWithMeans({100, 10, 1, 0.1}, {0, 0, 0, 0});
    record.MethodUsed = static_cast<int32_t>(CalcMethod::NonlinearRegression);
    record.CurveFitted = true;
    record.CurveParams = {0, 100, c.x50, 1.3};
    record.CurveShift = c.shift;
    const CurveArea area = ComputeCurveArea(record, settings);
    EXPECT_FALSE(area.Value);
    EXPECT_FALSE(area.Observed);
  }
}

// A run's compounds share the area's nodes: each area is, to the last bit, the
// one its compound gives alone, whatever doses and dose scale came before it.
TEST(CurveArea, NodesSharedAcrossCompoundsGiveEachCompoundsOwnArea) {
  struct Case {
    const char* name;
    std::vector<double> doses;
    DoseScale scale;
    CalcMethod method;
  };
  const std::vector<Case> cases{
      {"first range", {100, 10, 1, 0.1}, DoseScale::Log10, CalcMethod::NonlinearRegression},
      {"same range", {100, 10, 1, 0.1}, DoseScale::Log10, CalcMethod::NonlinearRegression},
      {"same range, line", {100, 10, 1, 0.1}, DoseScale::Log10, CalcMethod::LinearRegression},
      {"higher top", {1000, 10, 1, 0.1}, DoseScale::Log10, CalcMethod::NonlinearRegression},
      {"higher bottom", {1000, 10, 1, 0.5}, DoseScale::Log10, CalcMethod::NonlinearRegression},
      {"another scale", {1000, 10, 1, 0.5}, DoseScale::Log2, CalcMethod::NonlinearRegression},
      {"linear scale", {1000, 10, 1, 0.5}, DoseScale::Linear, CalcMethod::LinearRegression},
      {"back to the first", {100, 10, 1, 0.1}, DoseScale::Log10, CalcMethod::NonlinearRegression}};
  CurveAreaNodes nodes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalcSettings settings;
    settings.XScale = c.scale;
    CompoundResult record = RecordWithMeans(c.doses, {0, 0, 0, 0});
    record.MethodUsed = static_cast<int32_t>(c.method);
    record.CurveFitted = true;
    record.CurveParams = {2, 95, 1.7, 1.4};
    record.CurveShift = 2;
    record.Intercept = 60;
    record.Slope = -20;
    const CurveArea alone = ComputeCurveArea(record, settings);
    const CurveArea shared = ComputeCurveArea(record, settings, nodes);
    ASSERT_TRUE(alone.Value);
    ASSERT_TRUE(shared.Value);
    EXPECT_EQ(*shared.Value, *alone.Value);
  }
}

TEST(CurveArea, WithoutAFittedCurveTheDoseGroupsGiveTheTrapezoid) {
  CalcSettings settings;
  CompoundResult record = RecordWithMeans({100, 10, 1, 0.1}, {0, 0, 0, 0});
  record.MethodUsed = static_cast<int32_t>(CalcMethod::TwoPoint);
  const std::vector<double> inhibition{100, 80, 30, 0};
  for (size_t d = 0; d < 4; ++d) record.Doses[d].Inhibition = inhibition[d];
  // Responses 100, 70, 20, 0 from the lowest dose: trapezoids 85 + 45 + 10 over 3 decades.
  const CurveArea area = ComputeCurveArea(record, settings);
  EXPECT_TRUE(area.Observed);
  EXPECT_DOUBLE_EQ(*area.Value, 140.0 / 300);
  record.Doses.resize(1);
  EXPECT_FALSE(ComputeCurveArea(record, settings).Value);
}

}  // namespace
}  // namespace milvastrin
