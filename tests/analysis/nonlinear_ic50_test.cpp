#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/hill_fit_setup.h"
#include "analysis/ic50.h"
#include "compound_records.h"
#include "message_recorder.h"
#include "numeric/float_trap.h"

namespace milvastrin {
namespace {

// Noise-free inhibitions of a Hill curve (top 95, half-effect 1.5, slope 3) on
// the Log10 dose scale at transformed doses 3, 2, 1, 0.
std::array<Extended, 4> CurveOnLogDoses() {
  return {HillValue(3, 95, 1.5L, 3), HillValue(2, 95, 1.5L, 3), HillValue(1, 95, 1.5L, 3), 0};
}

TEST(NonlinearIC50, RecoversANoiseFreeCurve) {
  struct Case {
    const char* name;
    std::array<Extended, 4> doses;
    int icType;
    double shift;
    double x50;
  };
  // Absolute level 50: x50 = 1.5 / (95/50 − 1)^(1/3); relative: the half-effect dose.
  const double absoluteX50 = 1.5 / std::cbrt(95.0 / 50 - 1);
  const Case cases[] = {
      {"log doses 3..0, absolute", {1000, 100, 10, 1}, 0, 0, absoluteX50},
      {"log doses 3..0, relative", {1000, 100, 10, 1}, 1, 0, 1.5},
      {"log doses 0..-3, shifted by 3", {1, 0.1L, 0.01L, 0.001L}, 0, 3, absoluteX50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompoundResult record = TripletPointRecord(c.doses, CurveOnLogDoses());
    record.ICType = c.icType;
    MessageRecorder recorder;
    recorder.Context.Seed = 3;
    recorder.Context.Threads = 1;
    const Extended ic50 = EstimateIC50(record, CalcMethod::NonlinearRegression, DoseScale::Log10,
                                       ResponseScale::Probit, 52, 48, recorder.Context);
    EXPECT_TRUE(recorder.Messages.empty());
    EXPECT_EQ(record.MethodUsed, 3);
    EXPECT_NEAR(static_cast<double>(record.Imax), 95, 1e-3);
    EXPECT_NEAR(static_cast<double>(record.FitR2), 1, 1e-8);
    EXPECT_NEAR(static_cast<double>(record.TargetY), c.icType == 0 ? 50 : 47.5, 1e-3);
    EXPECT_EQ(record.ResponseLevel, record.TargetY);
    EXPECT_NEAR(static_cast<double>(record.X50), c.x50, 1e-4);
    EXPECT_NEAR(static_cast<double>(ic50 / std::pow(10.0L, record.X50 - c.shift)), 1, 1e-15);
    // The curve runs from 0 to the highest shifted dose 3 in steps of 0.015.
    EXPECT_EQ(record.CurveX[0], 0);
    EXPECT_NEAR(static_cast<double>(record.CurveX[1]), 0.015, 1e-15);
    EXPECT_EQ(record.CurveX[200], 3);
    EXPECT_NEAR(static_cast<double>(record.CurveY[100]),
                static_cast<double>(HillValue(1.5L, 95, 1.5L, 3)), 1e-3);
    // A noise-free fit leaves residuals of the size of the fit tolerance.
    EXPECT_LT(record.CILowX, record.X50);
    EXPECT_GT(record.CIHighX, record.X50);
    EXPECT_LT(record.CIHighX - record.CILowX, 1e-3);
    EXPECT_NEAR(static_cast<double>(record.CILow),
                static_cast<double>(std::pow(10.0L, record.CILowX - c.shift)), 1e-12);
  }
}

// On the Linear dose scale the half-effect dose may exceed 100 units: a
// compound of the built-in sequence 400; 300; 200; 100 with IC50 250.
TEST(NonlinearIC50, LinearDoseScaleFitsHalfEffectAbove100) {
  const std::array<Extended, 4> doses{400, 300, 200, 100};
  std::array<Extended, 4> inhibitions{};
  for (int d = 0; d < 4; ++d) inhibitions[d] = HillValue(doses[d], 100, 250, 3);
  CompoundResult record = TripletPointRecord(doses, inhibitions);
  record.ICType = 1;
  MessageRecorder recorder;
  recorder.Context.Seed = 11;
  recorder.Context.Threads = 2;
  const Extended ic50 = EstimateIC50Nonlinear(record, DoseScale::Linear, recorder.Context);
  EXPECT_TRUE(recorder.Messages.empty());
  EXPECT_NEAR(static_cast<double>(ic50), 250, 0.05);
  EXPECT_NEAR(static_cast<double>(record.FitR2), 1, 1e-8);
  EXPECT_NEAR(static_cast<double>(record.CurveX[200]), 400, 1e-12);
  EXPECT_GT(record.CILow, 245);
  EXPECT_LT(record.CIHigh, 255);
}

// The shift is added in extended precision and the sum rounded into the
// library's double vector. Shifted by 1, the dose 2^-53 + 2^-65 lands just
// above the midpoint 1 + 2^-53: rounded once to double it becomes 1 + 2^-52,
// rounded to extended first it is the midpoint itself, which goes to 1.
TEST(NonlinearIC50, ShiftIsAddedInExtendedPrecision) {
  const Extended dose = std::ldexp(1.0L, -53) + std::ldexp(1.0L, -65);
  CompoundResult record = TripletPointRecord({dose, 0, -0.5L, -1}, {90, 80, 40, 0});
  MessageRecorder recorder;
  recorder.Context.Seed = 2;
  recorder.Context.Threads = 1;
  EstimateIC50Nonlinear(record, DoseScale::Linear, recorder.Context);
  EXPECT_EQ(record.CurveX[200], 1);
}

TEST(NonlinearIC50, HalfEffectBound) {
  struct Case {
    DoseScale scale;
    std::vector<double> x;  // data at 1..n
    double high;
  };
  const Case cases[] = {
      {DoseScale::Linear, {2000, 1500, 1000, 500}, 20000},
      {DoseScale::Linear, {200, 150, 100, 50}, 2000},
      {DoseScale::Linear, {1, 0.1, 0.01, 0.001}, 100},
      {DoseScale::Log10, {3.3, 3.2, 3.0, 2.7}, 100},
      {DoseScale::Log2, {11, 10.5, 10, 9}, 100},
  };
  for (const Case& c : cases) {
    TVector X{0};
    X.insert(X.end(), c.x.begin(), c.x.end());
    X.push_back(0);
    EXPECT_EQ(HillParamTwoHigh(c.scale, X, static_cast<int>(c.x.size())), c.high) << c.x[0];
  }
}

TEST(NonlinearIC50, RejectedFitsReportTheCompound) {
  struct Case {
    const char* name;
    CompoundResult record;
    bool curveFitted;  // the graph draws a curve only for a fit that converged
  };
  // A maximum below 50 fails with the absolute level.
  std::array<Extended, 4> low{};
  for (int d = 0; d < 4; ++d) low[d] = HillValue(3 - d, 45, 1.5L, 2);
  CompoundResult lowTop = TripletPointRecord({1000, 100, 10, 1}, low, "Low");
  // Three parameters need more than three points.
  CompoundResult threePoints = TripletPointRecord({1000, 100, 10, 1}, CurveOnLogDoses(), "Few");
  for (int p = 3; p < kPointsPerRow; ++p) threePoints.PointUsed[p] = false;
  // No inhibition at all: every start value is 0.
  CompoundResult inactive = TripletPointRecord({1000, 100, 10, 1}, {0, 0, 0, 0}, "Inactive");
  const Case cases[] = {{"maximum below 50", lowTop, true},
                        {"three points", threePoints, false},
                        {"no inhibition", inactive, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompoundResult record = c.record;
    MessageRecorder recorder;
    recorder.Context.Seed = 5;
    const Extended ic50 = EstimateIC50Nonlinear(record, DoseScale::Log10, recorder.Context);
    EXPECT_EQ(ic50, 0);
    EXPECT_EQ(record.CILow, 0);
    EXPECT_EQ(record.CIHigh, 0);
    EXPECT_EQ(record.CurveFitted, c.curveFitted);
    const std::vector<ReportedMessage> expected{
        {MessageKind::Error, "Nonlinear regression failed for " + record.Name}};
    EXPECT_EQ(recorder.Messages, expected);
  }
}

// Nearly flat responses, best fitted with a slope exponent of 0.01 or less:
// rejected without r², but the fitted curve and maximum stay in the record.
TEST(NonlinearIC50, ShallowFitKeepsItsCurveButNoR2) {
  std::array<Extended, 4> flat{};
  for (int d = 0; d < 4; ++d) flat[d] = HillValue(std::log10(4.0L - d) + 1, 100, 1, 0.005L);
  CompoundResult record = TripletPointRecord({4, 3, 2, 1}, flat, "Shallow");
  MessageRecorder recorder;
  EXPECT_EQ(EstimateIC50Nonlinear(record, DoseScale::Log10, recorder.Context), 0);
  EXPECT_GT(record.Imax, 50);
  EXPECT_GT(record.CurveY[200], 49);
  EXPECT_TRUE(record.CurveFitted);
  EXPECT_EQ(record.FitR2, 0);
  EXPECT_EQ(record.CILow, 0);
  const std::vector<ReportedMessage> expected{
      {MessageKind::Error, "Nonlinear regression failed for Shallow"}};
  EXPECT_EQ(recorder.Messages, expected);
}

TEST(NonlinearIC50, RelativeLevelAcceptsALowMaximum) {
  std::array<Extended, 4> low{};
  for (int d = 0; d < 4; ++d) low[d] = HillValue(3 - d, 45, 1.5L, 2);
  CompoundResult record = TripletPointRecord({1000, 100, 10, 1}, low);
  record.ICType = 1;
  MessageRecorder recorder;
  recorder.Context.Seed = 5;
  const Extended ic50 = EstimateIC50Nonlinear(record, DoseScale::Log10, recorder.Context);
  EXPECT_TRUE(recorder.Messages.empty());
  EXPECT_NEAR(static_cast<double>(record.TargetY), 22.5, 1e-3);
  EXPECT_NEAR(static_cast<double>(ic50), std::pow(10, 1.5), 0.01);
}

// Wells excluded by the user leave the fit; the curve keeps its well order.
TEST(NonlinearIC50, ExcludedWellsAreLeftOut) {
  CompoundResult record = TripletPointRecord({1000, 100, 10, 1}, CurveOnLogDoses());
  CompoundResult disturbed = record;
  disturbed.Points[4].Inhibition = 0;
  disturbed.Points[7].Inhibition = 100;
  disturbed.PointUsed[4] = disturbed.PointUsed[7] = false;
  MessageRecorder recorder;
  recorder.Context.Seed = 9;
  const Extended clean = EstimateIC50Nonlinear(record, DoseScale::Log10, recorder.Context);
  const Extended excluded = EstimateIC50Nonlinear(disturbed, DoseScale::Log10, recorder.Context);
  EXPECT_TRUE(recorder.Messages.empty());
  EXPECT_NEAR(static_cast<double>(excluded / clean), 1, 1e-4);
}

TEST(HillDoseAtLevel, TrapsWhereTheEstimateCannotBeComputed) {
  struct Case {
    const char* name;
    TVector B;
    Extended level;
    FloatTrapKind kind;
  };
  const Case cases[] = {
      {"slope exponent 0", {0, 80, 1.5, 0}, 50, FloatTrapKind::DivisionByZero},
      {"power overflows", {0, 80, 1.5, 1e-6}, 20, FloatTrapKind::Overflow},
      {"power underflows to 0", {0, 80, 1.5, 1e-6}, 70, FloatTrapKind::DivisionByZero},
      {"level 0", {0, 80, 1.5, 1}, 0, FloatTrapKind::DivisionByZero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      HillDoseAtLevel(c.B, c.level);
      ADD_FAILURE() << "no trap";
    } catch (const FloatingPointError& e) {
      EXPECT_EQ(e.Kind(), c.kind);
    }
  }
  EXPECT_NEAR(static_cast<double>(HillDoseAtLevel({0, 80, 1.5, 2}, 40)), 1.5, 1e-18);
}

}  // namespace
}  // namespace milvastrin
