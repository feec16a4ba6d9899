/*
 * Checks EstimateIC50TwoPoint, which finds the IC50 of a four-dose record by interpolating between
 * two neighbouring inhibition values on either side of 50 %, on linear or logarithmic dose and
 * response scales. Each case builds a record with TripletRecord, presets the fit fields to nonzero
 * values and compares the result with a dose worked out by hand. Every run must also set
 * ResponseLevel to 50, zero Intercept and Slope, set MethodUsed to 1 and leave FitR2 as it was.
 */
#include <gtest/gtest.h>

#include <array>
#include <boost/math/distributions/normal.hpp>
#include <cmath>

#include "analysis/ic50.h"

namespace milvastrin {
namespace {

// By default index 0 holds the highest dose, so inhibition is expected to fall along the array.
CompoundResult TripletRecord(const std::array<Extended, 4>& inhibitions,
                             const std::array<Extended, 4>& doses = {1000, 100, 10, 1}) {
  CompoundResult record;
  for (int d = 0; d < 4; ++d) {
    record.Doses[d].Inhibition = inhibitions[d];
    record.Doses[d].Concentration = doses[d];
  }
  return record;
}

// This is the standard normal quantile of percent/100, which is the probit response minus 5.
double ProbitOffset(double percent) {
  return boost::math::quantile(boost::math::normal_distribution<double>(), percent / 100);
}

TEST(TwoPointIC50, Interpolation) {
  struct Case {
    const char* name;
    std::array<Extended, 4> inhibitions;
    DoseScale xScale;
    ResponseScale yScale;
    int upper;
    int lower;
    double expected;
  };
  // f of the probit pair (70, 40): how far 50 lies from 40 towards 70.
  const double probitF = -ProbitOffset(40) / (ProbitOffset(70) - ProbitOffset(40));
  // Logit maps 50 % to 0, so the fraction is (0 − ln(40/60)) / (ln(70/30) − ln(40/60)). Each
  // fraction then places the IC50 at 10 + 90·f, between doses 10 and 100.
  const double logitF = -std::log(40.0 / 60) / (std::log(70.0 / 30) - std::log(40.0 / 60));
  // On the Log10 response scale, 50 is placed between the logs of 40 and 70 rather than between
  // the percents themselves.
  const double log10F =
      (std::log10(50.0) - std::log10(40.0)) / (std::log10(70.0) - std::log10(40.0));
  // In the worked linear case, 60 at dose 100 and 40 at dose 10 put 50 halfway, so the IC50 is 10
  // + 0.5·90 = 55. On a log dose scale, halfway is 10^1.5 = 31.62 in any base. With 50.5 and 49
  // the fraction is 1/1.5, giving 10 + 90·2/3 = 70. A 100 or a 0 is dropped, so 60 at 1000 joins
  // 40 at 10 to give 505. When no pair crosses the thresholds, or when inhibition falls with dose,
  // the result is 0.
  const Case cases[] = {
      {"pair 60/40, linear",
       {90, 60, 40, 10},
       DoseScale::Linear,
       ResponseScale::Linear,
       52,
       48,
       55},
      {"pair 60/40, log10 dose",
       {90, 60, 40, 10},
       DoseScale::Log10,
       ResponseScale::Linear,
       52,
       48,
       31.6227766016838},
      {"log2 dose gives the same geometric point",
       {90, 60, 40, 10},
       DoseScale::Log2,
       ResponseScale::Linear,
       52,
       48,
       31.6227766016838},
      {"both inside the band",
       {100, 51, 49, 0},
       DoseScale::Linear,
       ResponseScale::Linear,
       52,
       48,
       0},
      {"51 reaches the upper threshold",
       {100, 51, 49, 0},
       DoseScale::Linear,
       ResponseScale::Linear,
       51,
       49,
       55},
      {"49 reaches the lower threshold",
       {100, 50.5L, 49, 0},
       DoseScale::Linear,
       ResponseScale::Linear,
       51,
       49,
       70},
      {"100 is skipped, neighbours join",
       {60, 100, 40, 10},
       DoseScale::Linear,
       ResponseScale::Linear,
       52,
       48,
       505},
      {"0 is skipped, neighbours join",
       {90, 60, 0, 40},
       DoseScale::Linear,
       ResponseScale::Linear,
       52,
       48,
       50.5},
      {"first qualifying pair wins",
       {60, 40, 60, 40},
       DoseScale::Linear,
       ResponseScale::Linear,
       52,
       48,
       550},
      {"inhibition falling with dose",
       {10, 40, 60, 90},
       DoseScale::Linear,
       ResponseScale::Linear,
       52,
       48,
       0},
      {"one usable triplet",
       {100, 100, 30, 0},
       DoseScale::Linear,
       ResponseScale::Linear,
       52,
       48,
       0},
      {"probit response",
       {90, 70, 40, 10},
       DoseScale::Linear,
       ResponseScale::Probit,
       52,
       48,
       10 + 90 * probitF},
      {"logit response",
       {90, 70, 40, 10},
       DoseScale::Linear,
       ResponseScale::Logit,
       52,
       48,
       10 + 90 * logitF},
      {"log10 response",
       {90, 70, 40, 10},
       DoseScale::Linear,
       ResponseScale::Log10,
       52,
       48,
       10 + 90 * log10F},
  };
  // Intercept, Slope and FitR2 start nonzero so that the checks below can tell a reset field from
  // an untouched one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompoundResult record = TripletRecord(c.inhibitions);
    record.Intercept = 7;
    record.Slope = 8;
    record.FitR2 = 0.5L;
    const Extended ic50 = EstimateIC50TwoPoint(record, c.xScale, c.yScale, c.upper, c.lower);
    // The bound grows with the expected dose, so 550 is held to 5.5e-10.
    EXPECT_NEAR(static_cast<double>(ic50), c.expected, 1e-12 * std::max(1.0, c.expected));
    EXPECT_EQ(record.ResponseLevel, 50);
    EXPECT_EQ(record.Intercept, 0);
    EXPECT_EQ(record.Slope, 0);
    EXPECT_EQ(record.MethodUsed, 1);
    EXPECT_EQ(record.FitR2, 0.5L);
  }
}

}  // namespace
}  // namespace milvastrin
