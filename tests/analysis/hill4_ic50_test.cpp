#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "analysis/bootstrap_steps.h"
#include "analysis/hill_fit_setup.h"
#include "analysis/ic50.h"
#include "message_recorder.h"
#include "numeric/linear_fit.h"

namespace milvastrin {
namespace {

struct Curve4 {
  double bottom;
  double top;
  double half;  // half-effect dose on the fitting (log10) scale
  double slope;

  double At(double x) const { return bottom + (top - bottom) / (1 + std::pow(half / x, slope)); }
  // Where the curve reaches the level, from the true parameters.
  double DoseAt(double level) const {
    return half / std::pow((top - bottom) / (level - bottom) - 1, 1 / slope);
  }
};

// Eight doses 10^0 .. 10^3.5 in duplicate, highest first, every point used:
// fitting abscissae 3.5 .. 0 (no shift).
CompoundResult DuplicateRecord(const Curve4& curve, const std::string& name = "Compound") {
  constexpr int kDoses = 8;
  CompoundResult record;
  record.Name = name;
  record.Doses.assign(kDoses, Triplet{});
  record.Points.clear();
  record.PointUsed.clear();
  for (int d = 0; d < kDoses; ++d) {
    const double x = 0.5 * (kDoses - 1 - d);
    const Extended dose = std::pow(10.0L, static_cast<Extended>(x));
    record.Doses[d].Concentration = dose;
    for (int k = 0; k < 2; ++k) {
      record.Points.push_back({x == 0 ? curve.bottom : curve.At(x), dose});
      record.PointUsed.push_back(true);
    }
  }
  return record;
}

Extended Estimate(CompoundResult& record, int icType, MessageRecorder& recorder) {
  record.ICType = icType;
  recorder.Context.Seed = 7;
  recorder.Context.Threads = 2;
  return EstimateIC50(record, CalcMethod::NonlinearRegression, DoseScale::Log10,
                      ResponseScale::Linear, 52, 48, recorder.Context, CurveModel::Hill4);
}

TEST(Hill4IC50, RecoversANoiseFreeFourParameterCurve) {
  const Curve4 curve{10, 90, 1.7, 1.5};
  struct Case {
    int icType;
    double level;
  };
  for (const Case c : {Case{0, 50}, Case{1, 50}}) {
    SCOPED_TRACE(c.icType);
    CompoundResult record = DuplicateRecord(curve);
    MessageRecorder recorder;
    const Extended ic50 = Estimate(record, c.icType, recorder);
    EXPECT_TRUE(recorder.Messages.empty());
    // The simplex stops at a parameter tolerance of 1e-4.
    EXPECT_NEAR(static_cast<double>(record.Bottom), 10, 1e-2);
    EXPECT_NEAR(static_cast<double>(record.Imax), 90, 1e-2);
    EXPECT_NEAR(static_cast<double>(record.FitR2), 1, 1e-8);
    EXPECT_NEAR(static_cast<double>(record.TargetY), c.level, 1e-2);
    // Absolute: the closed form at 50; relative: halfway between bottom and
    // top, which is the half-effect dose.
    const double x50 = c.icType == 0 ? curve.DoseAt(50) : curve.half;
    EXPECT_NEAR(static_cast<double>(record.X50), x50, 1e-3);
    EXPECT_NEAR(static_cast<double>(ic50), std::pow(10, x50), std::pow(10, x50) * 3e-3);
    EXPECT_LT(record.CILowX, record.X50);
    EXPECT_GT(record.CIHighX, record.X50);
    EXPECT_LT(record.CIHighX - record.CILowX, 1e-2);
    // The curve starts at the bottom: dose 0 on the fitting scale.
    EXPECT_NEAR(static_cast<double>(record.CurveY[0]), 10, 1e-2);
  }

  // An asymmetric case where absolute and relative differ: level 50 is not
  // halfway between 20 and 100.
  const Curve4 high{20, 100, 2.0, 2.5};
  CompoundResult record = DuplicateRecord(high);
  MessageRecorder recorder;
  const Extended ic50 = Estimate(record, 0, recorder);
  EXPECT_TRUE(recorder.Messages.empty());
  EXPECT_NEAR(static_cast<double>(record.X50), high.DoseAt(50), 1e-3);
  EXPECT_NEAR(static_cast<double>(ic50), std::pow(10, high.DoseAt(50)),
              std::pow(10, high.DoseAt(50)) * 3e-3);
  record = DuplicateRecord(high);
  const Extended relative = Estimate(record, 1, recorder);
  EXPECT_NEAR(static_cast<double>(record.TargetY), 60, 1e-2);
  EXPECT_NEAR(static_cast<double>(relative), std::pow(10, 2.0), 100 * 3e-3);
}

TEST(Hill4IC50, CurvesThatDoNotCrossTheLevelFail) {
  struct Case {
    const char* name;
    Curve4 curve;
    int icType;
    bool fails;
  };
  const Case cases[] = {
      {"top below 50", {5, 40, 1.5, 2}, 0, true},
      {"bottom above 50", {60, 95, 1.5, 2}, 0, true},
      {"bottom above 50, relative level", {60, 95, 1.5, 2}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompoundResult record = DuplicateRecord(c.curve, "Flat");
    MessageRecorder recorder;
    const Extended ic50 = Estimate(record, c.icType, recorder);
    if (c.fails) {
      EXPECT_EQ(ic50, 0);
      EXPECT_EQ(record.CILow, 0);
      EXPECT_EQ(record.CIHigh, 0);
      ASSERT_EQ(recorder.Messages.size(), 1u);
      EXPECT_EQ(recorder.Messages[0].Text, "Nonlinear regression failed for Flat");
      // The fitted curve is kept for the graph.
      EXPECT_NEAR(static_cast<double>(record.Bottom), c.curve.bottom, 1e-2);
    } else {
      EXPECT_TRUE(recorder.Messages.empty());
      EXPECT_NEAR(static_cast<double>(record.X50), c.curve.half, 1e-3);
    }
  }
}

// The fit refuses a zero start and a start outside the bounds holds the
// simplex: whatever the data, the start values are non-zero and inside.
TEST(Hill4StartValues, AreNonZeroAndInsideTheBounds) {
  struct Case {
    const char* name;
    std::vector<double> y;  // at x = 3, 2, 1, 0
  };
  const Case cases[] = {
      {"clamped at 0 and 100", {100, 80, 20, 0}}, {"all zero", {0, 0, 0, 0}},
      {"falling with the dose", {5, 30, 60, 90}}, {"resampled beyond 0..100", {112, 70, 10, -130}},
      {"top below 0", {-3, -2, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.y.size());
    TVector X, Y, B;
    TMatrix V;
    AllocVector(X, n + 1);
    AllocVector(Y, n + 1);
    AllocVector(B, GetFitParamLimit() - 1);
    AllocMatrix(V, 9, 9);
    for (int j = 1; j <= n; ++j) {
      X[j] = n - j;
      Y[j] = c.y[static_cast<size_t>(j - 1)];
    }
    Hill4StartValues(X, Y, n, 100, B, V);
    const double low[] = {kHillBottomLow, 0, 0, 0};
    const double high[] = {kHillBottomHigh, kHillTopHigh, 100, kHillSlopeHigh};
    for (int j = 0; j <= 3; ++j) {
      EXPECT_NE(B[j], 0) << "B[" << j << "]";
      EXPECT_GE(B[j], low[j]) << "B[" << j << "]";
      EXPECT_LE(B[j], high[j]) << "B[" << j << "]";
    }
  }
}

TEST(Hill4Refit, FailsWhenTheRefitDoesNotCrossTheLevel) {
  const Curve4 crossing{10, 90, 1.7, 1.5};
  const Curve4 above{60, 95, 1.7, 1.5};
  for (const Curve4& curve : {crossing, above}) {
    const CompoundResult record = DuplicateRecord(curve);
    const int n = static_cast<int>(record.Points.size());
    TVector X, Ystar, B;
    TMatrix V;
    AllocVector(X, n + 1);
    AllocVector(Ystar, n + 1);
    AllocVector(B, GetFitParamLimit() - 1);
    AllocMatrix(V, 9, 9);
    for (int j = 1; j <= n; ++j) {
      X[j] =
          std::log10(static_cast<double>(record.Points[static_cast<size_t>(j - 1)].Concentration));
      Ystar[j] = static_cast<double>(record.Points[static_cast<size_t>(j - 1)].Inhibition);
    }
    const std::optional<Extended> estimate =
        HillRefitEstimate(X, Ystar, n, 50, 100, CurveModel::Hill4, B, V);
    if (curve.bottom < 50) {
      ASSERT_TRUE(estimate.has_value());
      EXPECT_NEAR(static_cast<double>(*estimate), curve.DoseAt(50), 1e-3);
    } else {
      EXPECT_FALSE(estimate.has_value());
    }
  }
}

}  // namespace
}  // namespace milvastrin
