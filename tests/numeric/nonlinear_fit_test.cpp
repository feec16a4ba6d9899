/*
 * Tests the general nonlinear least-squares fitter. FitNonlinear takes a model-value function and
 * a gradient function, minimises the sum of squares over parameters FirstPar..LastPar with the
 * selected minimizer, and then fills V from the inverse of J'J. PrepareNonlinearFit checks sizes
 * and sets default bounds in the module state, and SumOfSquares and SumOfSquaresHessian evaluate
 * on that prepared state. A straight line serves as the model so that results can be compared with
 * the closed-form fit.
 */
#include "numeric/nonlinear_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "numeric/linear_fit.h"
#include "numeric/module_state.h"
#include "numeric/num_types.h"

namespace milvastrin {
namespace {

class NonlinearFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ModuleState() = NumericModuleState();
    SetMinimizer(MinimizerSimplex);
  }
};

// y = B[1] + B[2] x: the fit must agree with the closed-form line.
double LineValue(double x, const TVector& B) { return B[1] + B[2] * x; }
// Ignores y and B and writes only D[1] and D[2].
void LineGradient(double x, double, const TVector&, TVector& D) {
  D[1] = 1;
  D[2] = x;
}

// B[3] does not enter the model: its column of J is 0.
void LineGradientWithIdleParam(double x, double y, const TVector& B, TVector& D) {
  LineGradient(x, y, B, D);
  D[3] = 0;
}

// Global counter, reset by the test before each evaluation it measures.
int modelCalls = 0;
double CountingValue(double x, const TVector& B) {
  ++modelCalls;
  return LineValue(x, B);
}

std::vector<double> gradientYs;
void RecordingGradient(double x, double y, const TVector& B, TVector& D) {
  gradientYs.push_back(y);
  LineGradient(x, y, B, D);
}

struct Data {
  TVector X, Y;
};

// X = 1..n at indices 1..n, Y on the line 2 - 0.5 x plus a fixed wiggle.
Data LineData(int32_t n, double wiggle) {
  Data d;
  AllocVector(d.X, n + 1);
  AllocVector(d.Y, n + 1);
  for (int32_t i = 1; i <= n; ++i) {
    d.X[i] = i;
    d.Y[i] = 2 - 0.5 * i + (i % 2 == 0 ? wiggle : -wiggle);
  }
  return d;
}

TVector Start(double b1, double b2) {
  TVector B;
  AllocVector(B, 9);
  B[1] = b1;
  B[2] = b2;
  return B;
}

// Every entry is −5, so any write by a fit shows up when V is compared with a fresh sentinel.
TMatrix Sentinel() {
  TMatrix V;
  AllocMatrix(V, 9, 9);
  for (TVector& row : V)
    for (double& v : row) v = -5;
  return V;
}

TEST_F(NonlinearFitTest, AgreesWithTheClosedFormLine) {
  const Data d = LineData(6, 0.1);
  TVector B = Start(1, 1);
  TMatrix V = Sentinel();
  // Only B[1] and B[2] are fitted, so B[0] and B[3] must stay 0, and V outside rows and columns
  // 1..2 keeps −5.
  FitNonlinear(LineValue, LineGradient, d.X, d.Y, 1, 6, 5000, 1e-10, B, 1, 2, V);
  ASSERT_EQ(GetNumError(), 0);

  TVector Bl(2);
  TMatrix Vl(2, TVector(2));
  FitStraightLine(1, 6, d.X, d.Y, Bl, Vl);
  // The simplex stops on the spread of its vertices (1e-10); near the minimum
  // the sum of squares is flat to rounding, which limits B to about 1e-8.
  EXPECT_NEAR(B[1], Bl[0], 1e-8);
  EXPECT_NEAR(B[2], Bl[1], 1e-8);
  // V is the inverse of J'J, which for a line is (X'X)^-1.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(V[1 + i][1 + j], Vl[i][j], 1e-12);
  EXPECT_EQ(V[0][0], -5);
  EXPECT_EQ(V[3][3], -5);
  EXPECT_EQ(B[0], 0);
  EXPECT_EQ(B[3], 0);
}

TEST_F(NonlinearFitTest, RefusedRequestsLeaveBAndVAlone) {
  struct Case {
    const char* name;
    int32_t n, firstPar, lastPar;
    TVector B;
    uint8_t minimizer;
    int32_t code;
  };
  const Case cases[] = {
      {"LastPar above the limit", 20, 1, 11, Start(1, 1), MinimizerSimplex, -6},
      {"as many points as parameters", 2, 1, 2, Start(1, 1), MinimizerSimplex, -3},
      {"zero start value", 6, 1, 2, Start(1, 0), MinimizerSimplex, -7},
      {"no minimizer selected", 6, 1, 2, Start(1, 1), 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Data d = LineData(c.n, 0.1);
    TVector B = c.B;
    // Widened to 12 entries so a LastPar of 11 still lies inside B; before keeps an exact copy for
    // the comparison.
    B.resize(12);
    const TVector before = B;
    TMatrix V = Sentinel();
    SetMinimizer(c.minimizer);
    FitNonlinear(LineValue, LineGradient, d.X, d.Y, 1, c.n, 5000, 1e-10, B, c.firstPar, c.lastPar,
                 V);
    // Each refusal gives its own code: −6 past the parameter limit, −3 for too few points, −7 for
    // a zero start and −1 with no minimizer set.
    EXPECT_EQ(GetNumError(), c.code);
    EXPECT_EQ(B, before);
    EXPECT_EQ(V, Sentinel());
  }
}

TEST_F(NonlinearFitTest, SizeCheck) {
  struct Case {
    int32_t n, lastPar, code;
  };
  // Parameters 0..lastPar; more points than parameters are needed.
  for (const Case& c : {Case{5, 3, 0}, Case{4, 3, -3}, Case{12, 10, 0}, Case{12, 11, -6}}) {
    SCOPED_TRACE(c.n);
    const Data d = LineData(c.n, 0);
    SetNumError(-99);
    // With FirstPar 0 the check counts lastPar + 1 parameters. Five points pass for four
    // parameters, four fail with −3, and LastPar 11 gives −6 even with 12 points.
    PrepareNonlinearFit(LineValue, LineGradient, d.X, d.Y, 1, c.n, 0, c.lastPar);
    EXPECT_EQ(GetNumError(), c.code);
  }
}

TEST_F(NonlinearFitTest, IterationLimitKeepsTheBestPointAndSkipsV) {
  const Data d = LineData(6, 0.1);
  TVector B = Start(1, 1);
  TMatrix V = Sentinel();
  // After three iterations the fit stops with −1. B holds the best point found so far, and V is
  // not computed.
  FitNonlinear(LineValue, LineGradient, d.X, d.Y, 1, 6, 3, 1e-10, B, 1, 2, V);
  EXPECT_EQ(GetNumError(), -1);
  EXPECT_NE(B, Start(1, 1));
  EXPECT_EQ(V, Sentinel());
}

TEST_F(NonlinearFitTest, SingularGaussNewtonMatrix) {
  const Data d = LineData(6, 0.1);
  TVector B = Start(1, 1);
  // The non-zero start lets the idle parameter pass the zero-start check; its zero gradient column
  // then makes J'J singular.
  B[3] = 1;
  TMatrix V = Sentinel();
  FitNonlinear(LineValue, LineGradientWithIdleParam, d.X, d.Y, 1, 6, 5000, 1e-8, B, 1, 3, V);
  EXPECT_EQ(GetNumError(), -2);
}

TEST_F(NonlinearFitTest, DefaultBoundsOnlyWhereNoneAreSet) {
  SetFitParamBounds(1, 0, 100);
  SetFitParamBounds(2, 5, 5);  // not stored
  const Data d = LineData(6, 0);
  // Only unset bounds inside the fitted range 1..3 get the default ±1000000; indices outside that
  // range stay 0.
  PrepareNonlinearFit(LineValue, LineGradient, d.X, d.Y, 1, 6, 1, 3);
  const NumericModuleState& s = ModuleState();
  EXPECT_EQ(s.ParamLowBounds[1], 0);
  EXPECT_EQ(s.ParamHighBounds[1], 100);
  for (int j : {2, 3}) {
    EXPECT_EQ(s.ParamLowBounds[j], -1000000);
    EXPECT_EQ(s.ParamHighBounds[j], 1000000);
  }
  for (int j : {0, 4, 10}) {
    EXPECT_EQ(s.ParamLowBounds[j], 0);
    EXPECT_EQ(s.ParamHighBounds[j], 0);
  }
}

TEST_F(NonlinearFitTest, BoundsAreInclusive) {
  SetFitParamBounds(1, -2, 3);
  const Data d = LineData(6, 0);
  PrepareNonlinearFit(LineValue, LineGradient, d.X, d.Y, 1, 6, 1, 2);
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double b1, b2;
    bool out;
  };
  const Case cases[] = {
      {-2, 0, false},
      {3, 0, false},
      {std::nextafter(-2.0, -inf), 0, true},
      {std::nextafter(3.0, inf), 0, true},
      {0, 1000000, false},
      {0, -1000000, false},
      {0, std::nextafter(1000000.0, inf), true},
      {0, -1000000.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b1);
    SCOPED_TRACE(c.b2);
    TVector B = Start(c.b1, c.b2);
    EXPECT_EQ(ParamsOutOfBounds(B), c.out);
    // One ulp outside a bound makes SumOfSquares return exactly OutOfBoundsPenalty instead of a
    // sum.
    EXPECT_EQ(SumOfSquares(B) == OutOfBoundsPenalty, c.out);
  }
}

TEST_F(NonlinearFitTest, ObjectiveStopsPastTheCap) {
  Data d = LineData(4, 0);
  const Data original = d;
  PrepareNonlinearFit(CountingValue, LineGradient, d.X, d.Y, 1, 4, 1, 2);
  FitData& fit = ModuleState().Fit;
  struct Case {
    double y2;  // Y[2]; the model gives 1.5 everywhere, residuals 0.5, y2 - 1.5, -1, -2
    int calls;
    double result;
  };
  const double below = 1e15 - 1.5;
  const Case cases[] = {
      {1e15 + 2, 2, OutOfBoundsPenalty},                // past 1e30 at point 2
      {1e15, 4, ((0.25 + below * below) + 1.0) + 4.0},  // just below 1e30
      {1.5, 4, 5.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y2);
    d.Y = original.Y;
    d.Y[1] = 2;
    d.Y[2] = c.y2;
    d.Y[3] = 0.5;
    d.Y[4] = -0.5;
    // The −7 fill shows which points were evaluated before the sum stopped.
    fit.Ycalc.assign(fit.Ycalc.size(), -7);
    modelCalls = 0;
    // With B = (1.5, 0) the model is 1.5 at every x. In the last case the residuals 0.5, 0, −1 and
    // −2 give 0.25 + 1 + 4 = 5.25. Terms are added in point order, which the brackets of the
    // second case reproduce.
    const double s = SumOfSquares(Start(1.5, 0));
    EXPECT_EQ(modelCalls, c.calls);
    EXPECT_EQ(s, c.result);
    EXPECT_EQ(fit.Ycalc[c.calls], 1.5);
    if (c.calls < 4) {
      EXPECT_EQ(fit.Ycalc[c.calls + 1], -7);  // not visited
    }
  }
}

TEST_F(NonlinearFitTest, HessianUsesTheLatestEvaluation) {
  const Data d = LineData(4, 0.25);
  PrepareNonlinearFit(LineValue, RecordingGradient, d.X, d.Y, 1, 4, 1, 2);
  // Stores the model values and residuals for B = (1, 1). The Hessian call below reuses them
  // instead of evaluating at its own B.
  SumOfSquares(Start(1, 1));  // Ycalc = 2, 3, 4, 5
  TVector G(3, 9);
  TMatrix H(3, TVector(3, 9));
  gradientYs.clear();
  SumOfSquaresHessian(Start(2, -0.5), G, H);
  EXPECT_EQ(gradientYs, (std::vector<double>{2, 3, 4, 5}));
  // J'J for x = 1..4: [[4, 10], [10, 30]]; G = -sum R D with the stored R.
  EXPECT_EQ(H[1][1], 4);
  EXPECT_EQ(H[1][2], 10);
  EXPECT_EQ(H[2][1], 10);
  EXPECT_EQ(H[2][2], 30);
  double g1 = 0, g2 = 0;
  for (int i = 1; i <= 4; ++i) {
    const double r = d.Y[i] - (1 + i);
    g1 -= r;
    g2 -= r * i;
  }
  EXPECT_EQ(G[1], g1);
  EXPECT_EQ(G[2], g2);
  // Index 0 lies outside the fitted range, so the gradient and Hessian keep their 9 there.
  EXPECT_EQ(G[0], 9);
  EXPECT_EQ(H[0][0], 9);
}

}  // namespace
}  // namespace milvastrin
