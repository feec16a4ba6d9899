#include "analysis/bootstrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/bootstrap_steps.h"
#include "analysis/ic50.h"
#include "compound_records.h"
#include "message_recorder.h"
#include "numeric/float_trap.h"

namespace milvastrin {
namespace {

// Data at 1..n with 0 around it, as the IC50 methods hand it over.
TVector Vector(const std::vector<double>& data) {
  TVector v{0};
  v.insert(v.end(), data.begin(), data.end());
  v.push_back(0);
  return v;
}

// A noisy compound (top about 90, IC50 near 10^1.6) on the Log10 dose scale.
CompoundResult NoisyCompound() {
  return PointRecord({1000, 100, 10, 1}, {88, 93, 85, 71, 66, 74, 22, 31, 18, 0, 4, 2});
}

TEST(BootstrapSteps, ConfidenceLimitsFromTheSpread) {
  struct Case {
    DoseScale scale;
    Extended x50;
    Extended s;
    Extended shift;
    double lowX, highX, low, high;
  };
  const Case cases[] = {
      // t = StudentQuantile(999, 0.975) = 1.96234; the shift moves X back before b^x.
      {DoseScale::Log10, 1.5L, 0.1L, 0, 1.30377, 1.69623, 20.12639, 49.68601},
      {DoseScale::Log10, 4.5L, 0.1L, 3, 4.30377, 4.69623, 20.12639, 49.68601},
      {DoseScale::Linear, 250, 2, 0, 246.0753170778, 253.9246829222, 246.0753170778,
       253.9246829222},
      {DoseScale::Log2, 3, 0, 0, 3, 3, 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.x50));
    CompoundResult record;
    record.X50 = c.x50;
    SetConfidenceLimits(record, c.s, c.scale, c.shift);
    EXPECT_NEAR(static_cast<double>(record.CILowX), c.lowX, 5e-6);
    EXPECT_NEAR(static_cast<double>(record.CIHighX), c.highX, 5e-6);
    EXPECT_NEAR(static_cast<double>(record.CILow / c.low), 1, 5e-6);
    EXPECT_NEAR(static_cast<double>(record.CIHigh / c.high), 1, 5e-6);
  }
}

TEST(BootstrapSteps, SpreadAndProgress) {
  const std::vector<Extended> estimates{1, 2, 3, 4};
  EXPECT_NEAR(static_cast<double>(BootstrapSD(estimates)), std::sqrt(5.0 / 3), 1e-15);
  // Equal estimates whose radicand rounds below zero give 0, not a trap.
  for (const Extended e : {0.1L, 1.7L, 277.75L, 1e-7L}) {
    const std::vector<Extended> equal(1000, e);
    EXPECT_LE(BootstrapSD(equal), 1e-8L * e) << static_cast<double>(e);
  }
  // k·100/1000 to the nearest integer, ties to even.
  const std::pair<int, int> positions[] = {{1, 0},  {4, 0},  {5, 0},    {6, 1},     {15, 2},
                                           {25, 2}, {35, 4}, {994, 99}, {995, 100}, {1000, 100}};
  for (const auto& [k, position] : positions) EXPECT_EQ(RefitProgressPosition(k), position) << k;
}

// A resample of a potent compound can exceed 100 %; the refit must still start
// inside the bounds of B[1] and find the curve.
TEST(BootstrapSteps, HillRefitStartsInsideTheBounds) {
  std::vector<double> x, y;
  for (const double dose : {3.0, 2.0, 1.0, 0.0})
    for (int w = 0; w < 3; ++w) {
      x.push_back(dose);
      y.push_back(static_cast<double>(HillValue(dose, 98, 1.2L, 2.5L)));
    }
  y[0] = 104;  // a large residual drawn onto the highest dose
  y[5] -= 1;
  const TVector X = Vector(x);
  const TVector Ystar = Vector(y);
  TVector B(10, 0);
  TMatrix V(10, TVector(10, 0));
  const std::optional<Extended> estimate = HillRefitEstimate(X, Ystar, 12, 50, 100, B, V);
  ASSERT_TRUE(estimate.has_value());
  EXPECT_NEAR(static_cast<double>(*estimate), 1.2 / std::pow(98.0 / 50 - 1, 1 / 2.5), 0.05);
  EXPECT_LE(B[1], 100);
  EXPECT_GT(B[1], 95);
}

TEST(Bootstrap, ExactLineGivesAZeroWidthInterval) {
  struct Case {
    const char* name;
    std::array<Extended, 4> inhibitions;
  };
  const Case cases[] = {
      // Inhibition linear in log10(dose): every residual is 0 up to rounding.
      {"four doses on a line", {80, 60, 40, 20}},
      {"two usable doses", {100, 70, 30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompoundResult record = TripletPointRecord({1000, 100, 10, 1}, c.inhibitions);
    MessageRecorder recorder;
    const Extended ic50 = EstimateIC50(record, CalcMethod::LinearRegression, DoseScale::Log10,
                                       ResponseScale::Linear, 52, 48, recorder.Context);
    EXPECT_TRUE(recorder.Messages.empty());
    EXPECT_NEAR(static_cast<double>(ic50), std::pow(10.0, 1.5), 1e-9);
    EXPECT_NEAR(static_cast<double>(record.CILow / ic50), 1, 1e-6);
    EXPECT_NEAR(static_cast<double>(record.CIHigh / ic50), 1, 1e-6);
  }
}

struct Interval {
  Extended low, high, lowX, highX;
  bool operator==(const Interval&) const = default;
};

Interval NonlinearInterval(uint64_t seed, int threads) {
  CompoundResult record = NoisyCompound();
  MessageRecorder recorder;
  recorder.Context.Seed = seed;
  recorder.Context.Threads = threads;
  EstimateIC50Nonlinear(record, DoseScale::Log10, recorder.Context);
  EXPECT_TRUE(recorder.Messages.empty());
  return {record.CILow, record.CIHigh, record.CILowX, record.CIHighX};
}

TEST(Bootstrap, OneSeedOneIntervalWhateverTheThreads) {
  const Interval once = NonlinearInterval(42, 1);
  EXPECT_EQ(NonlinearInterval(42, 2), once);
  EXPECT_EQ(NonlinearInterval(42, 3), once);
  EXPECT_NE(NonlinearInterval(43, 2), once);
  EXPECT_LT(once.lowX, once.highX);
  EXPECT_GT(once.low, 0);
}

TEST(Bootstrap, ReportsEveryRefitInOrder) {
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    CompoundResult record = NoisyCompound();
    std::vector<int> positions;
    int events = 0;
    MessageRecorder recorder;
    recorder.Context.Seed = 1;
    recorder.Context.Threads = threads;
    recorder.Context.ReportProgress = [&](int p) { positions.push_back(p); };
    recorder.Context.ProcessPendingEvents = [&] {
      ++events;
      EXPECT_EQ(static_cast<int>(positions.size()), events);
    };
    EstimateIC50Nonlinear(record, DoseScale::Log10, recorder.Context);
    ASSERT_EQ(positions.size(), 1000u);
    EXPECT_EQ(events, 1000);
    for (int k = 1; k <= 1000; ++k) ASSERT_EQ(positions[k - 1], RefitProgressPosition(k)) << k;
  }
}

// Refits of a flat response of 40 never reach the level 50: every one fails.
TEST(Bootstrap, FailedRefitsCancelTheInterval) {
  const TVector X = Vector({3, 3, 2, 2, 1, 1, 0.5, 0.5});
  const TVector Y = Vector({40, 40, 40, 40, 40, 40, 40, 40});
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    CompoundResult record;
    record.Name = "Flat";
    record.TargetY = 50;
    record.X50 = 1.5;
    record.CILow = record.CIHigh = 9;
    int events = 0;
    MessageRecorder recorder;
    recorder.Context.Seed = 2;
    recorder.Context.Threads = threads;
    recorder.Context.ProcessPendingEvents = [&] { ++events; };
    recorder.Context.ReportMessage = [&](MessageKind kind, const std::string& text) {
      EXPECT_EQ(events, 1000) << "the message comes after all refits";
      recorder.Messages.push_back({kind, text});
    };
    EXPECT_FALSE(BootstrapCI(CalcMethod::NonlinearRegression, X, Y, Y, 8, record, DoseScale::Log10,
                             0, 100, recorder.Context));
    EXPECT_EQ(record.CILow, 0);
    EXPECT_EQ(record.CIHigh, 0);
    EXPECT_EQ(record.CILowX, 0);
    EXPECT_EQ(record.CIHighX, 0);
    const std::vector<ReportedMessage> expected{
        {MessageKind::Error,
         "Bootstrapping failed for compound Flat. 95% CI for its IC50 will not be estimated. This "
         "is probably due to poor data quality, repeating test is recommended."}};
    EXPECT_EQ(recorder.Messages, expected);
  }
}

// A compound whose maximum barely exceeds 50: the main fit is accepted, some
// refits end at or below 50. The IC50 stays; the interval does not.
TEST(Bootstrap, FailedRefitKeepsTheIC50) {
  CompoundResult record =
      PointRecord({1000, 100, 10, 1}, {58, 49, 55, 47, 56, 50, 38, 25, 31, 3, 8, 0}, "Weak");
  MessageRecorder recorder;
  recorder.Context.Seed = 4;
  recorder.Context.Threads = 2;
  const Extended ic50 = EstimateIC50Nonlinear(record, DoseScale::Log10, recorder.Context);
  EXPECT_GT(ic50, 0);
  EXPECT_NEAR(static_cast<double>(ic50), std::pow(10.0, static_cast<double>(record.X50)), 1e-9);
  EXPECT_EQ(record.CILow, 0);
  EXPECT_EQ(record.CIHigh, 0);
  ASSERT_EQ(recorder.Messages.size(), 1u);
  EXPECT_EQ(recorder.Messages[0].Text.rfind("Bootstrapping failed for compound Weak.", 0), 0u);
}

// A trap in a refit fails the interval, not the run: the method's message and
// no limits.
TEST(Bootstrap, TrapInARefitFailsTheInterval) {
  const std::string nonlinearFailed =
      "Bootstrapping failed for compound Trap. 95% CI for its IC50 will not be estimated. This is "
      "probably due to poor data quality, repeating test is recommended.";
  const TVector X = Vector({3, 3, 2, 2, 1, 1, 0, 0});
  struct Case {
    const char* name;
    CalcMethod method;
    std::vector<double> y;
    Extended targetY;
    int threads;
    int reported;  // refits reported before the bootstrap gave up
    std::string message;
  };
  const Case cases[] = {
      // The level 0 makes the first refit's estimate divide by zero; the
      // refits stop there.
      {"Hill estimate at level 0",
       CalcMethod::NonlinearRegression,
       {90, 85, 70, 75, 30, 20, 0, 0},
       0,
       1,
       1,
       nonlinearFailed},
      {"Hill estimate at level 0 on workers",
       CalcMethod::NonlinearRegression,
       {90, 85, 70, 75, 30, 20, 0, 0},
       0,
       2,
       1,
       nonlinearFailed},
      // Every straight-line refit has slope exactly 0.
      {"flat line",
       CalcMethod::LinearRegression,
       {40, 40, 40, 40, 40, 40, 40, 40},
       50,
       1,
       1,
       "Bootstrapping failed. 95% CI for IC50 will not be estimated."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TVector Y = Vector(c.y);
    CompoundResult record;
    record.Name = "Trap";
    record.TargetY = c.targetY;
    record.CILow = 7;
    record.CIHigh = 9;
    int reported = 0;
    MessageRecorder recorder;
    recorder.Context.Seed = 8;
    recorder.Context.Threads = c.threads;
    recorder.Context.ReportProgress = [&](int) { ++reported; };
    EXPECT_FALSE(
        BootstrapCI(c.method, X, Y, Y, 8, record, DoseScale::Log10, 0, 100, recorder.Context));
    EXPECT_EQ(reported, c.reported);
    EXPECT_EQ(record.CILow, 0);
    EXPECT_EQ(record.CIHigh, 0);
    EXPECT_EQ(record.CILowX, 0);
    EXPECT_EQ(record.CIHighX, 0);
    const std::vector<ReportedMessage> expected{{MessageKind::Error, c.message}};
    EXPECT_EQ(recorder.Messages, expected);
  }
}

// Overflow in the spread of the estimates or in the back-transform of a limit.
TEST(BootstrapSteps, OverflowTraps) {
  // Squares past the extended range: the sum of squares overflows.
  const std::vector<Extended> huge(1000, 1e2500L);
  EXPECT_THROW(BootstrapSD(huge), FloatingPointError);
  try {
    BootstrapSD(std::vector<Extended>{1e2500L, -1e2500L});
    ADD_FAILURE() << "no trap";
  } catch (const FloatingPointError& e) {
    EXPECT_EQ(e.Kind(), FloatTrapKind::Overflow);
  }
  // 10^6000 is past the range: neither limit is written.
  CompoundResult record;
  record.X50 = 3;
  record.CILowX = 1;
  record.CIHighX = 2;
  record.CILow = 3;
  record.CIHigh = 4;
  EXPECT_THROW(SetConfidenceLimits(record, 3000, DoseScale::Log10, 0), FloatingPointError);
  EXPECT_EQ(record.CILowX, 1);
  EXPECT_EQ(record.CIHighX, 2);
  EXPECT_EQ(record.CILow, 3);
  EXPECT_EQ(record.CIHigh, 4);
}

TEST(Bootstrap, CallbackErrorStopsTheWorkers) {
  CompoundResult record = NoisyCompound();
  MessageRecorder recorder;
  recorder.Context.Seed = 6;
  recorder.Context.Threads = 2;
  recorder.Context.ReportProgress = [](int position) {
    if (position == 3) throw std::runtime_error("closed");
  };
  EXPECT_THROW(EstimateIC50Nonlinear(record, DoseScale::Log10, recorder.Context),
               std::runtime_error);
}

}  // namespace
}  // namespace milvastrin
