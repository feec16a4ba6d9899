/*
 * Tests the Hill dose-response model: its value, its gradient, the linearised start estimate and
 * FitHill, which fits the model with the simplex minimizer. B[0] is the bottom, B[1] the top, B[2]
 * the dose of half response and B[3] the slope; B[0] is fitted only when the bottom flag is set.
 * Data vectors are used from index 1. Each test starts from a fresh NumericModuleState and selects
 * the simplex, because the bottom flag, bounds and minimizer choice persist in that state between
 * calls.
 */
#include "numeric/hill_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "numeric/float_trap.h"
#include "numeric/linear_fit.h"
#include "numeric/module_state.h"
#include "numeric/nonlinear_fit.h"
#include "numeric/num_types.h"

namespace milvastrin {
namespace {

class HillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ModuleState() = NumericModuleState();
    SetMinimizer(MinimizerSimplex);
  }
};

// Data at indices 1..n; element 0 holds no data.
struct Points {
  TVector X, Y;
  int32_t n = 0;
};

// X and Y are allocated with n + 1 entries so that index n exists; an empty list gives n = 0 and
// no data.
Points MakePoints(const std::vector<std::pair<double, double>>& xy) {
  Points p;
  p.n = static_cast<int32_t>(xy.size());
  AllocVector(p.X, p.n + 1);
  AllocVector(p.Y, p.n + 1);
  for (int32_t i = 1; i <= p.n; ++i) {
    p.X[i] = xy[i - 1].first;
    p.Y[i] = xy[i - 1].second;
  }
  return p;
}

// Sized from the fitter's parameter limit so the vector can go straight to FitHill; only the four
// Hill parameters are filled.
TVector Params(double b0, double b1, double b2, double b3) {
  TVector B;
  AllocVector(B, GetFitParamLimit() - 1);
  B[0] = b0;
  B[1] = b1;
  B[2] = b2;
  B[3] = b3;
  return B;
}

// Covariance output for the fits. Tests that check whether it was written put a sentinel into it
// first.
TMatrix Matrix() {
  TMatrix V;
  AllocMatrix(V, 9, 9);
  return V;
}

// Ryegrass root length against concentration, 24 points; its published
// three-parameter log-logistic fit (lower limit 0) is d = 7.85543,
// e = 3.26336, b = 2.47033 with residual standard error 0.5615802 on 21 df.
Points Ryegrass() {
  // Six controls at dose 0, then three replicates at each of six doses, 24 points in all.
  return MakePoints({{0, 7.58},           {0, 8.0},
                     {0, 8.328571429},    {0, 7.25},
                     {0, 7.375},          {0, 7.9625},
                     {0.94, 8.355555556}, {0.94, 6.914285714},
                     {0.94, 7.75},        {1.88, 6.871428571},
                     {1.88, 6.45},        {1.88, 5.922222222},
                     {3.75, 1.925},       {3.75, 2.885714286},
                     {3.75, 4.233333333}, {7.5, 1.1875},
                     {7.5, 0.857142857},  {7.5, 1.057142857},
                     {15, 0.6875},        {15, 0.525},
                     {15, 0.825},         {30, 0.25},
                     {30, 0.22},          {30, 0.44}});
}

TEST_F(HillTest, ReproducesThePublishedRyegrassFit) {
  struct Case {
    const char* start;
    TVector B;
  };
  // All zeros lets the linearised estimate choose the start.
  const Case cases[] = {
      {"estimated", Params(0, 0, 0, 0)},
      {"near", Params(0, 8, 3, -2)},
      {"far", Params(0, 5, 10, -1)},
  };
  const Points p = Ryegrass();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    ModuleState() = NumericModuleState();
    SetMinimizer(MinimizerSimplex);
    TVector B = c.B;
    TMatrix V = Matrix();
    // The range is 1..n, the bottom flag is false so B[0] stays 0, with at most 5000 iterations
    // and tolerance 1e-10; B is updated in place and V receives the covariance.
    FitHill(1, p.n, false, p.X, p.Y, 5000, 1e-10, B, V);
    ASSERT_EQ(GetNumError(), 0);
    // d and e agree with the published digits. The published b is 6e-6 away
    // from the least-squares optimum (2.4703243138, found independently in
    // 40-digit arithmetic: d = 7.8554276067, e = 3.2633556638), which the
    // simplex reaches; b is checked against that optimum and within 1e-5 of
    // the published value.
    EXPECT_NEAR(B[1], 7.85543, 0.5e-5);
    EXPECT_NEAR(B[2], 3.26336, 0.5e-5);
    // The fitted slope has the opposite sign to the published b, because the model raises B[2]/x
    // rather than x/B[2].
    EXPECT_NEAR(B[3], -2.47033, 1e-5);
    EXPECT_NEAR(B[1], 7.8554276067, 1e-7);
    EXPECT_NEAR(B[2], 3.2633556638, 1e-7);
    EXPECT_NEAR(B[3], -2.4703243138, 1e-7);

    TVector Ycalc;
    AllocVector(Ycalc, p.n + 1);
    for (int32_t i = 1; i <= p.n; ++i) Ycalc[i] = HillModelValue(p.X[i], B);
    TFitQuality Q;
    // Parameters run from HillFirstPar(), which is 1 without bottom, to HillLastPar. That gives P
    // = 3, so 24 − 3 = 21 residual and P − 1 = 2 model degrees of freedom; 0.5615802 squared is
    // the 0.315372 checked below.
    ComputeFitQuality(1, p.n, HillFirstPar(), p.Y, Ycalc, V, HillLastPar, Q);
    ASSERT_EQ(GetNumError(), 0);
    EXPECT_EQ(Q.DfResidual, 21);
    EXPECT_EQ(Q.DfModel, 2);
    EXPECT_NEAR(std::sqrt(Q.ResidualVariance), 0.5615802, 0.5e-7);
    EXPECT_NEAR(Q.ResidualVariance, 0.315372, 0.5e-6);
  }
}

TEST_F(HillTest, ModelValues) {
  struct Case {
    bool withBottom;
    double x;
    TVector B;
    double expected;
  };
  // The cases follow B[0] + (B[1] − B[0]) / (1 + (B[2]/x)^B[3]), with B[0] taken as 0 without
  // bottom. For example x = 1, B[2] = 2 and slope 2 give 4, so 80/5 = 16. At x = B[2] the response
  // is halfway for any slope. At dose 0 a positive slope gives the bottom, and a zero or negative
  // slope gives the top.
  const Case cases[] = {
      {false, 0, Params(7, 80, 2, 1.5), 0},
      {false, 0, Params(7, 80, 2, 0), 80},
      {false, 0, Params(7, 80, 2, -1.5), 80},
      {false, 2, Params(7, 80, 2, 1.5), 40},
      {false, 2, Params(7, 80, 2, -3), 40},
      {false, 2, Params(7, 80, 2, 0.37), 40},
      {false, 1, Params(7, 80, 2, 2), 80 / (1 + 4.0)},
      {false, 4, Params(7, 80, 2, -1), 80 / (1 + 2.0)},
      {true, 0, Params(7, 80, 2, 1.5), 7},
      {true, 0, Params(7, 80, 2, -1.5), 7},
      {true, 2, Params(10, 80, 2, 1.5), 45},
      {true, 1, Params(10, 80, 2, 2), 10 + 70 / (1 + 4.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // The model reads the bottom flag from the module state on every evaluation, so setting it
    // here switches the formula without running a fit.
    ModuleState().WithBottom = c.withBottom;
    EXPECT_DOUBLE_EQ(HillModelValue(c.x, c.B), c.expected);
  }
}

TEST_F(HillTest, GradientMatchesCentralDifferences) {
  struct Case {
    bool withBottom;
    double x;
    TVector B;
  };
  const Case cases[] = {
      {false, 0.7, Params(0, 90, 1.5, 1.2)},
      {false, 3, Params(0, 90, 1.5, -2.5)},
      {true, 0.7, Params(12, 90, 1.5, 1.2)},
      {true, 2.5, Params(-5, 60, 0.8, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    ModuleState().WithBottom = c.withBottom;
    // D starts at −9 so that entries the gradient never writes stay visible; without bottom D[0]
    // is left alone.
    TVector D(4, -9);
    HillModelGradient(c.x, HillModelValue(c.x, c.B), c.B, D);
    for (int32_t j = HillFirstPar(); j <= HillLastPar; ++j) {
      // Every B[j] in these cases is non-zero, so the step h is positive.
      const double h = 1e-6 * std::fabs(c.B[j]);
      TVector up = c.B, down = c.B;
      up[j] += h;
      down[j] -= h;
      const double numeric = (HillModelValue(c.x, up) - HillModelValue(c.x, down)) / (2 * h);
      // Central differences with h = 1e-6 |B[j]|: about 1e-8 relative.
      EXPECT_NEAR(D[j], numeric, 1e-7 * (1 + std::fabs(numeric))) << "j = " << j;
    }
    if (!c.withBottom) {
      EXPECT_EQ(D[0], -9);
    }
  }

  // At dose 0 the value does not depend on B[2] or B[3]. With a positive slope only the bottom
  // moves it: D[0] is 1 with bottom and unwritten without. With a zero or negative slope only the
  // top moves it, so D[1] = 1.
  struct AtZero {
    bool withBottom;
    double slope;
    TVector D;
  };
  const AtZero zeros[] = {
      {false, 1.2, {-9, 0, 0, 0}},
      {false, -1.2, {-9, 1, 0, 0}},
      {true, 1.2, {1, 0, 0, 0}},
      {true, 0, {0, 1, 0, 0}},
  };
  for (const AtZero& z : zeros) {
    SCOPED_TRACE(z.slope);
    ModuleState().WithBottom = z.withBottom;
    TVector D(4, -9);
    HillModelGradient(0, 5, Params(3, 80, 2, z.slope), D);
    EXPECT_EQ(D, z.D);
  }
}

TEST_F(HillTest, StartValuesFromTheLinearisedCurve) {
  // 100/(1 + (x/4)^2): ln((100 - y)/y) = 2 ln x - 4 ln 2, exactly a line; the
  // point at the top (Z = 0) is left out.
  const Points p = MakePoints({{1, 100}, {2, 80}, {4, 50}, {8, 20}});
  // The nines show which entries the estimate overwrites, and the −99 error code checks that
  // success resets the code to 0.
  TVector B = Params(9, 9, 9, 9);
  SetNumError(-99);
  HillStartValues(1, p.n, p.X, p.Y, B);
  EXPECT_EQ(GetNumError(), 0);
  EXPECT_EQ(B[0], 0);
  EXPECT_EQ(B[1], 100);
  // The fitted line has slope 2 and intercept −2 ln 4, so the midpoint is exp(2 ln 4 / 2) = 4 and
  // the slope parameter is −2.
  EXPECT_NEAR(B[2], 4, 1e-13);
  EXPECT_NEAR(B[3], -2, 1e-14);

  // With bottom: B[0] and B[1] are the responses at the smallest and the
  // largest dose, the first one met among equal doses.
  ModuleState().WithBottom = true;
  // Dose 1 first shows 90 and dose 3 first shows 10, so the later duplicates 95 and 12 must not
  // win.
  const Points q = MakePoints({{3, 10}, {1, 90}, {1, 95}, {3, 12}, {2, 50}});
  B = Params(9, 9, 9, 9);
  HillStartValues(1, q.n, q.X, q.Y, B);
  EXPECT_EQ(B[0], 90);
  EXPECT_EQ(B[1], 10);
}

TEST_F(HillTest, StartValuesWithoutUsablePointsKeepTheShape) {
  struct Case {
    const char* name;
    Points p;
  };
  const Case cases[] = {
      {"every Y at the bottom", MakePoints({{1, 0}, {2, 0}, {3, 0}})},
      {"no positive dose", MakePoints({{0, 80}, {-1, 50}, {-2, 20}})},
      {"every Y at or above the top", MakePoints({{1, 80}, {2, 80}, {3, 80}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVector B = Params(9, 9, 9, 9);
    // No case leaves a point for the linearised line. The estimate reports −2, still sets B[0] to
    // 0, and leaves the midpoint and slope at 9.
    HillStartValues(1, c.p.n, c.p.X, c.p.Y, B);
    EXPECT_EQ(GetNumError(), -2);
    EXPECT_EQ(B[0], 0);
    EXPECT_EQ(B[2], 9);
    EXPECT_EQ(B[3], 9);
  }
}

TEST_F(HillTest, StartValuesWithAFlatLineTrap) {
  // Every usable point has Z = 1, so the fitted slope and intercept are 0.
  const Points p = MakePoints({{1, 100}, {2, 50}, {4, 50}});
  TVector B = Params(0, 0, 0, 0);
  try {
    // A zero slope leaves the midpoint undefined, and the trap raises the invalid operation as a
    // FloatingPointError instead of returning a NaN.
    HillStartValues(1, p.n, p.X, p.Y, B);
    FAIL() << "expected a trap";
  } catch (const FloatingPointError& e) {
    EXPECT_STREQ(e.what(), "Invalid floating point operation");
  }
}

TEST_F(HillTest, FitHillStartValuesAndMaxIterZero) {
  // The fifth point lies on 100/(1 + (x/4)^2), since (16/4)^2 = 16.
  const Points p = MakePoints({{1, 100}, {2, 80}, {4, 50}, {8, 20}, {16, 100.0 / 17}});
  struct Case {
    const char* name;
    TVector start;
    TVector expected;
  };
  const Case cases[] = {
      {"non-zero start kept", Params(0, 90, 3, -1), Params(0, 90, 3, -1)},
      {"B[0] is not fitted without bottom", Params(7, 90, 3, -1), Params(7, 90, 3, -1)},
      {"zero B[2] re-estimates all", Params(7, 90, 0, -1), Params(0, 100, 4, -2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVector B = c.start;
    TMatrix V = Matrix();
    // The sentinel in V shows that a fit with no iterations leaves the covariance unwritten.
    V[1][1] = -5;
    SetNumError(-99);
    FitHill(1, p.n, false, p.X, p.Y, 0, 1e-4, B, V);
    for (int j = 0; j <= 3; ++j) EXPECT_NEAR(B[j], c.expected[j], 1e-13) << j;
    EXPECT_EQ(V[1][1], -5);
    // The code stays at −99 when the start was used as given. It becomes 0 only when the start
    // estimate ran, because the zero midpoint triggered it.
    EXPECT_EQ(GetNumError(), c.start == c.expected ? -99 : 0);
  }
}

TEST_F(HillTest, FailedStartEstimateRefusesTheFit) {
  const Points p = MakePoints({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
  TVector B = Params(0, 0, 0, 0);
  TMatrix V = Matrix();
  FitHill(1, p.n, false, p.X, p.Y, 5000, 1e-4, B, V);
  // The estimate's own −2 comes out of FitHill as −7, the same code FitNonlinear gives for a zero
  // start value, and B keeps its zeros.
  EXPECT_EQ(GetNumError(), -7);
  EXPECT_EQ(B, Params(0, 0, 0, 0));
}

// Noise-free curve at doses 0, 0.25, ..., 3 (13 points).
Points Curve(bool withBottom, const TVector& B) {
  std::vector<std::pair<double, double>> xy;
  // The flag stays set after return, and a later FitHill sets it again from its own argument.
  ModuleState().WithBottom = withBottom;
  for (int i = 0; i <= 12; ++i) {
    const double x = 0.25 * i;
    xy.emplace_back(x, HillModelValue(x, B));
  }
  return MakePoints(xy);
}

TEST_F(HillTest, RecoversNoiseFreeCurves) {
  struct Case {
    const char* name;
    bool withBottom;
    TVector truth, start;
    double tol, accuracy;
  };
  const Case cases[] = {
      {"estimated start", false, Params(0, 90, 1.5, 1.2), Params(0, 0, 0, 0), 1e-10, 1e-7},
      {"IC50 start", false, Params(0, 90, 1.5, 1.2), Params(0, 88, 1, 1), 1e-10, 1e-7},
      {"far start", false, Params(0, 90, 1.5, 1.2), Params(0, 40, 2.5, 4), 1e-10, 1e-7},
      {"falling curve", false, Params(0, 75, 0.8, -2), Params(0, 0, 0, 0), 1e-10, 1e-7},
      {"with bottom", true, Params(10, 90, 1.5, 2), Params(0, 0, 0, 0), 1e-10, 1e-7},
      {"with bottom, far", true, Params(10, 90, 1.5, 2), Params(5, 60, 1, 1), 1e-10, 1e-7},
      // The IC50 estimation's tolerance.
      {"Tol 1e-4", false, Params(0, 90, 1.5, 1.2), Params(0, 88, 1, 1), 1e-4, 1e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Points p = Curve(c.withBottom, c.truth);
    TVector B = c.start;
    TMatrix V = Matrix();
    FitHill(1, p.n, c.withBottom, p.X, p.Y, 5000, c.tol, B, V);
    ASSERT_EQ(GetNumError(), 0);
    // Each bound is relative to its true parameter: 1e-7 of it at tolerance 1e-10, and 1e-3 at
    // tolerance 1e-4.
    for (int32_t j = HillFirstPar(); j <= HillLastPar; ++j)
      EXPECT_NEAR(B[j], c.truth[j], c.accuracy * std::fabs(c.truth[j])) << "j = " << j;
  }
}

TEST_F(HillTest, ModelKeepsTheBottomFlagOfTheLastFit) {
  const Points p = Curve(true, Params(10, 90, 1.5, 2));
  TVector B = Params(10, 90, 1.5, 2);
  TMatrix V = Matrix();
  FitHill(1, p.n, true, p.X, p.Y, 0, 1e-4, B, V);
  // FitHill stores its bottom flag, so the first fitted parameter and the model's value at dose 0
  // follow the most recent fit.
  EXPECT_EQ(HillFirstPar(), 0);
  EXPECT_EQ(HillModelValue(0, B), 10);
  FitHill(1, p.n, false, p.X, p.Y, 0, 1e-4, B, V);
  EXPECT_EQ(HillFirstPar(), 1);
  EXPECT_EQ(HillModelValue(0, B), 0);
}

TEST_F(HillTest, IndependentFitsOnTwoThreads) {
  const Points rye = Ryegrass();
  const Points curve = Curve(true, Params(10, 90, 1.5, 2));
  // Each call resets the module state, selects the minimizer and bounds B[1] before fitting. The
  // error code is appended to B so one comparison covers both.
  auto fit = [](const Points& p, bool withBottom, double high) {
    ModuleState() = NumericModuleState();
    SetMinimizer(MinimizerSimplex);
    SetFitParamBounds(1, 0, high);
    TVector B = Params(0, 0, 0, 0);
    TMatrix V = Matrix();
    FitHill(1, p.n, withBottom, p.X, p.Y, 5000, 1e-10, B, V);
    B.push_back(GetNumError());
    return B;
  };
  const TVector ryeAlone = fit(rye, false, 50);
  const TVector curveAlone = fit(curve, true, 100);
  TVector ryeThreaded, curveThreaded;
  // Three rounds of concurrent fits must match the single-thread results exactly, so state set by
  // one thread's fit must not reach the other's.
  for (int round = 0; round < 3; ++round) {
    std::thread a([&] { ryeThreaded = fit(rye, false, 50); });
    std::thread b([&] { curveThreaded = fit(curve, true, 100); });
    a.join();
    b.join();
    EXPECT_EQ(ryeThreaded, ryeAlone);
    EXPECT_EQ(curveThreaded, curveAlone);
  }
}

}  // namespace
}  // namespace milvastrin
