/*
 * Exercises the linear-regression IC50. Records built from four doses and their inhibitions go
 * through EstimateIC50 or EstimateIC50Linear. The tests check slope, intercept, r², the response
 * level and its transformed target, the back-transformed IC50 and its interval. Failing inputs
 * (too few points, one dose, no used point, flat or symmetric responses) must return 0, zero the
 * preset interval limits and report one error naming the compound. An unknown method must leave
 * the record untouched and report nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/ic50.h"
#include "compound_records.h"
#include "message_recorder.h"
#include "numeric/float_trap.h"

namespace milvastrin {
namespace {

TEST(LinearIC50, StraightLineThroughAllWells) {
  // Mean dose 277.75 and mean inhibition exactly 50, so the IC50 is the mean dose.
  CompoundResult record = TripletPointRecord({1000, 100, 10, 1}, {90, 60, 40, 10});
  MessageRecorder recorder;
  recorder.Context.Seed = 7;
  const Extended ic50 = EstimateIC50(record, CalcMethod::LinearRegression, DoseScale::Linear,
                                     ResponseScale::Linear, 52, 48, recorder.Context);
  // Dose deviations from 277.75 are 722.25, −177.75, −267.75 and −276.75, and inhibition
  // deviations from 50 are 40, 10, −10 and −40. These give Sxx 701520.75, Syy 3400 and Sxy 40860,
  // so the slope is 40860/701520.75 ≈ 0.058245.
  EXPECT_NEAR(static_cast<double>(record.Slope), 0.058245, 5e-7);
  // The line passes through the means, so the intercept is 50 − 0.058245·277.75 ≈ 33.8225.
  EXPECT_NEAR(static_cast<double>(record.Intercept), 33.8225, 5e-5);
  EXPECT_NEAR(static_cast<double>(ic50), 277.75, 1e-9);
  EXPECT_NEAR(static_cast<double>(record.X50), 277.75, 1e-9);
  // r² = Sxy² / (Sxx·Syy), sums of the centred values of the four doses.
  EXPECT_NEAR(static_cast<double>(record.FitR2), 40860.0 * 40860 / (701520.75 * 3400), 1e-12);
  EXPECT_EQ(record.ResponseLevel, 50);
  EXPECT_EQ(record.TargetY, 50);
  // MethodUsed records LinearRegression as 2.
  EXPECT_EQ(record.MethodUsed, 2);
  EXPECT_LT(record.CILow, ic50);
  EXPECT_GT(record.CIHigh, ic50);
  // On the linear dose scale the limits lie symmetrically about the IC50, so their sum is twice
  // 277.75.
  EXPECT_NEAR(static_cast<double>(record.CIHigh + record.CILow), 2 * 277.75, 1e-9);
  EXPECT_TRUE(recorder.Messages.empty());
}

TEST(LinearIC50, ResponseLevelAndScales) {
  struct Case {
    const char* name;
    int icType;
    std::array<Extended, 4> inhibitions;
    DoseScale xScale;
    ResponseScale yScale;
    double level;
    double targetY;
  };
  // The relative level is half the largest used inhibition: 80 gives 40, and a used 100 gives 50.
  // Probit maps 50 % to 5, logit maps it to 0, and Log10 responses target log10 40 ≈ 1.602.
  const Case cases[] = {
      {"relative: half of the largest used inhibition",
       1,
       {80, 40, 20, 0},
       DoseScale::Log10,
       ResponseScale::Linear,
       40,
       40},
      {"relative counts a used 100",
       1,
       {100, 40, 20, 10},
       DoseScale::Log10,
       ResponseScale::Linear,
       50,
       50},
      {"probit level", 0, {80, 40, 20, 10}, DoseScale::Log2, ResponseScale::Probit, 50, 5},
      {"logit level", 0, {80, 40, 20, 10}, DoseScale::Log5, ResponseScale::Logit, 50, 0},
      {"log10 level",
       1,
       {80, 40, 20, 10},
       DoseScale::Log10,
       ResponseScale::Log10,
       40,
       std::log10(40.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompoundResult record = TripletPointRecord({1000, 100, 10, 1}, c.inhibitions);
    record.ICType = c.icType;
    MessageRecorder recorder;
    recorder.Context.Seed = 1;
    // EstimateIC50Linear is called directly, taking the scales without the method dispatch.
    const Extended ic50 = EstimateIC50Linear(record, c.xScale, c.yScale, recorder.Context);
    EXPECT_NEAR(static_cast<double>(record.ResponseLevel), c.level, 1e-15);
    EXPECT_NEAR(static_cast<double>(record.TargetY), c.targetY, 1e-12);
    // The IC50 is the back-transformed abscissa where the line meets the level.
    const Extended x50 = (record.TargetY - record.Intercept) / record.Slope;
    EXPECT_NEAR(static_cast<double>(record.X50), static_cast<double>(x50), 1e-12);
    // Only Log10, Log5 and Log2 occur in the cases, so the final branch stands for Log2.
    const int base = c.xScale == DoseScale::Log10 ? 10 : c.xScale == DoseScale::Log5 ? 5 : 2;
    // Comparing the ratio with 1 keeps the tolerance relative whatever the base.
    EXPECT_NEAR(static_cast<double>(ic50 / std::pow(static_cast<Extended>(base), x50)), 1.0, 1e-12);
    EXPECT_TRUE(recorder.Messages.empty());
  }
}

TEST(LinearIC50, FailuresReportTheCompound) {
  struct Case {
    const char* name;
    CompoundResult record;
  };
  CompoundResult onePoint = TripletPointRecord({1000, 100, 10, 1}, {100, 60, 0, 0});
  onePoint.PointUsed[4] = onePoint.PointUsed[5] = false;
  // Every dose is equal, so the doses have no spread and no line can be fitted.
  CompoundResult sameDose = TripletPointRecord({10, 10, 10, 10}, {90, 60, 40, 10});
  CompoundResult noneUsed = TripletPointRecord({1000, 100, 10, 1}, {90, 60, 40, 10});
  // Every point is excluded, while ICType 1 asks for a level taken from the used inhibitions.
  noneUsed.PointUsed.assign(noneUsed.PointUsed.size(), false);
  noneUsed.ICType = 1;
  const Case cases[] = {
      {"one usable point", onePoint},
      {"all usable points at one dose", sameDose},
      {"no point used", noneUsed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompoundResult record = c.record;
    record.Name = "Cisplatin";
    // Non-zero limits are preset so the test shows that a failure resets them to 0.
    record.CILow = 3;
    record.CIHigh = 4;
    MessageRecorder recorder;
    const Extended ic50 = EstimateIC50(record, CalcMethod::LinearRegression, DoseScale::Log10,
                                       ResponseScale::Linear, 52, 48, recorder.Context);
    EXPECT_EQ(ic50, 0);
    EXPECT_EQ(record.CILow, 0);
    EXPECT_EQ(record.CIHigh, 0);
    EXPECT_EQ(record.FitR2, 0);
    const std::vector<ReportedMessage> expected{
        {MessageKind::Error, "Linear regression failed for Cisplatin"}};
    // Exactly one error, carrying the record's name, is expected for each case.
    EXPECT_EQ(recorder.Messages, expected);
  }
}

// A trap in the fit or its IC50 fails this estimate only.
TEST(LinearIC50, FlatResponsesFailTheEstimate) {
  struct Case {
    const char* name;
    std::array<Extended, 4> inhibitions;
  };
  const Case cases[] = {
      // No total sum of squares for r² (invalid operation).
      {"all used responses equal", {40, 40, 40, 40}},
      // A fitted slope of exactly 0 in (TargetY − B0)/B1: division by zero, 0/0.
      {"symmetric responses", {40, 70, 70, 40}},
      {"symmetric about the level", {40, 60, 60, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Doses 4, 3, 2, 1 average 2.5, with deviations 1.5, 0.5, −0.5 and −1.5. For 40, 70, 70, 40
    // (mean 55) the products −22.5, 7.5, −7.5 and 22.5 sum to 0, giving a slope of exactly 0. For
    // 40, 60, 60, 40 the intercept is also 50, equal to the target.
    CompoundResult record = TripletPointRecord({4, 3, 2, 1}, c.inhibitions);
    record.CILow = 7;
    record.CIHigh = 9;
    MessageRecorder recorder;
    EXPECT_EQ(
        EstimateIC50Linear(record, DoseScale::Linear, ResponseScale::Linear, recorder.Context), 0);
    EXPECT_EQ(record.CILow, 0);
    EXPECT_EQ(record.CIHigh, 0);
    const std::vector<ReportedMessage> expected{
        {MessageKind::Error, "Linear regression failed for Compound"}};
    EXPECT_EQ(recorder.Messages, expected);
  }
}

TEST(IC50, UnknownMethodChangesNothing) {
  CompoundResult record = TripletPointRecord({1000, 100, 10, 1}, {90, 60, 40, 10});
  MessageRecorder recorder;
  // The value 4 is cast into CalcMethod outside the methods used in these tests, so no estimate
  // runs.
  EXPECT_EQ(EstimateIC50(record, static_cast<CalcMethod>(4), DoseScale::Log10,
                         ResponseScale::Linear, 52, 48, recorder.Context),
            0);
  // MethodUsed stays 0 and no message is sent, so the record keeps the state it was built with.
  EXPECT_EQ(record.MethodUsed, 0);
  EXPECT_TRUE(recorder.Messages.empty());
}

}  // namespace
}  // namespace milvastrin
