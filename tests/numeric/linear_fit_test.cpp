/*
 * Tests the linear algebra and least-squares routines: Gauss-Jordan inversion with a determinant
 * and optional right-hand-side columns, unweighted and weighted straight-line fits that return
 * (X'X)^-1 as V, and the fit-quality statistics that scale V by the residual variance. Outcomes
 * are read with GetNumError: 0 on success, −2 for a singular or degenerate problem, and −3 when
 * the column bound is below the row bound. Several tests check that failures leave outputs
 * untouched, and that divisions left unguarded raise FloatingPointError through the trap.
 */
#include "numeric/linear_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/float_trap.h"
#include "numeric/module_state.h"
#include "numeric/num_types.h"

namespace milvastrin {
namespace {

class LinearFitTest : public ::testing::Test {
 protected:
  void SetUp() override { ModuleState() = NumericModuleState(); }
};

// Multiplies only over the window lb..ub; entries outside it are copied from a.
TMatrix Product(const TMatrix& a, const TMatrix& b, int32_t lb, int32_t ub) {
  TMatrix p = a;
  for (int32_t i = lb; i <= ub; ++i)
    for (int32_t j = lb; j <= ub; ++j) {
      double s = 0;
      for (int32_t k = lb; k <= ub; ++k) s += a[i][k] * b[k][j];
      p[i][j] = s;
    }
  return p;
}

TEST_F(LinearFitTest, InverseTimesMatrixIsIdentity) {
  struct Case {
    const char* name;
    TMatrix A;
    double det;
  };
  // The zero first pivot forces a row interchange, and the permutation case needs one at every
  // step.
  const Case cases[] = {
      {"1x1", {{4}}, 4},
      {"diagonal first pivot 0", {{0, 2, 1}, {1, 0, 0}, {3, 1, 5}}, -9},
      {"symmetric", {{4, 1, 2}, {1, 3, 0}, {2, 0, 5}}, 43},
      {"Hilbert 4",
       {{1, 1. / 2, 1. / 3, 1. / 4},
        {1. / 2, 1. / 3, 1. / 4, 1. / 5},
        {1. / 3, 1. / 4, 1. / 5, 1. / 6},
        {1. / 4, 1. / 5, 1. / 6, 1. / 7}},
       1. / 6048000},
      {"permutation", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t ub = static_cast<int32_t>(c.A.size()) - 1;
    TMatrix inv = c.A;
    double det = 0;
    SetNumError(-99);
    // Rows and pivot columns span 0..ub, and the third bound is the last column. Here it equals
    // ub, so only the inverse is formed, in place.
    InvertGaussJordan(0, ub, ub, inv, det);
    ASSERT_EQ(GetNumError(), 0);
    EXPECT_NEAR(det, c.det, 1e-12 * std::fabs(c.det));
    // Hilbert 4 has condition number 1.5e4: 1e-10 covers its rounding.
    for (const TMatrix& p : {Product(c.A, inv, 0, ub), Product(inv, c.A, 0, ub)})
      for (int32_t i = 0; i <= ub; ++i)
        for (int32_t j = 0; j <= ub; ++j) EXPECT_NEAR(p[i][j], i == j ? 1 : 0, 1e-10);
  }
}

TEST_F(LinearFitTest, InterchangedIdentityIsItsOwnInverse) {
  // A single interchange flips the sign of the determinant to −1, and the inverse comes back
  // exactly, with no rounding.
  TMatrix A{{0, 1}, {1, 0}};
  double det = 0;
  InvertGaussJordan(0, 1, 1, A, det);
  EXPECT_EQ(GetNumError(), 0);
  EXPECT_EQ(A, (TMatrix{{0, 1}, {1, 0}}));
  EXPECT_EQ(det, -1);
}

TEST_F(LinearFitTest, RightHandSidesAreSolved) {
  // A X = B with X = [[1, -2], [2, 0.5], [-1, 3]].
  TMatrix A{{2, 1, 1, 3, -0.5}, {1, 3, 2, 5, 5.5}, {1, 0, 0, 1, -2}};
  double det = 0;
  InvertGaussJordan(0, 2, 4, A, det);
  ASSERT_EQ(GetNumError(), 0);
  EXPECT_NEAR(det, -1, 1e-14);
  const double X[3][2] = {{1, -2}, {2, 0.5}, {-1, 3}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(A[i][3 + j], X[i][j], 1e-13);
}

TEST_F(LinearFitTest, InversionWithLowerBoundOneLeavesRowAndColumnZero) {
  // Only rows and columns 1..2 are inverted: [[2, 1], [1, 1]] has determinant 1 and inverse [[1,
  // −1], [−1, 2]], while row 0 and column 0 keep their values.
  TMatrix A{{9, 8, 7}, {6, 2, 1}, {5, 1, 1}};
  double det = 0;
  InvertGaussJordan(1, 2, 2, A, det);
  ASSERT_EQ(GetNumError(), 0);
  EXPECT_EQ(det, 1);
  EXPECT_EQ(A[0], (TVector{9, 8, 7}));
  EXPECT_EQ(A[1][0], 6);
  EXPECT_EQ(A[2][0], 5);
  EXPECT_NEAR(A[1][1], 1, 1e-15);
  EXPECT_NEAR(A[1][2], -1, 1e-15);
  EXPECT_NEAR(A[2][1], -1, 1e-15);
  EXPECT_NEAR(A[2][2], 2, 1e-15);
}

TEST_F(LinearFitTest, InversionFailures) {
  // Rank 2: the third pivot is rounding noise far below machine epsilon or 0.
  TMatrix singular{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  // The 7 checks nothing here; only the error code of the singular case is tested.
  double det = 7;
  InvertGaussJordan(0, 2, 2, singular, det);
  EXPECT_EQ(GetNumError(), -2);

  TMatrix tiny{{1, 0}, {0, 1e-16}};
  InvertGaussJordan(0, 1, 1, tiny, det);
  EXPECT_EQ(GetNumError(), -2);
  EXPECT_EQ(det, 1e-16);  // the product so far includes the failing pivot

  TMatrix wide{{1, 2}, {3, 4}};
  det = 7;
  // The column bound 0 is below the row bound 1, so the call refuses before touching A or det.
  InvertGaussJordan(0, 1, 0, wide, det);
  EXPECT_EQ(GetNumError(), -3);
  EXPECT_EQ(wide, (TMatrix{{1, 2}, {3, 4}}));
  EXPECT_EQ(det, 7);
}

struct Line {
  TVector X, Y, S, B;
  TMatrix V;
};

Line MakeLine(const std::vector<double>& x, const std::vector<double>& y,
              const std::vector<double>& s = {}) {
  // S defaults to 1 for every point, and B and V start at −5 so tests can see whether a failed fit
  // wrote them.
  Line l;
  const auto n = static_cast<int32_t>(x.size());
  AllocVector(l.X, n);
  AllocVector(l.Y, n);
  AllocVector(l.S, n);
  for (int32_t i = 1; i <= n; ++i) {
    l.X[i] = x[i - 1];
    l.Y[i] = y[i - 1];
    l.S[i] = s.empty() ? 1 : s[i - 1];
  }
  l.B = {-5, -5};
  l.V = {{-5, -5}, {-5, -5}};
  return l;
}

TEST_F(LinearFitTest, StraightLineWorkedExample) {
  // V is (X'X)^-1 before any scaling: X'X = [[3, 6], [6, 14]] has determinant 6, so V = [[14/6,
  // −1], [−1, 0.5]].
  Line l = MakeLine({1, 2, 3}, {2, 4, 6});
  FitStraightLine(1, 3, l.X, l.Y, l.B, l.V);
  ASSERT_EQ(GetNumError(), 0);
  EXPECT_NEAR(l.B[0], 0, 1e-14);
  EXPECT_NEAR(l.B[1], 2, 1e-14);
  EXPECT_DOUBLE_EQ(l.V[0][0], 14.0 / 6);
  EXPECT_EQ(l.V[0][1], -1);
  EXPECT_EQ(l.V[1][0], -1);
  EXPECT_EQ(l.V[1][1], 0.5);
}

TEST_F(LinearFitTest, ExactLinesFitWithZeroError) {
  struct Case {
    double b0, b1;
    std::vector<double> x, s;
  };
  // The standard deviations differ between points to show that weights do not move a fit that
  // passes through every point.
  const Case cases[] = {
      {1.5, -0.25, {0, 1, 2, 3}, {1, 2, 0.5, 1}},
      {-100, 3, {-2, 7, 11}, {0.1, 0.1, 0.1}},
      {0, 1e-3, {10, 20}, {3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b0);
    std::vector<double> y;
    for (double x : c.x) y.push_back(c.b0 + c.b1 * x);
    const auto ub = static_cast<int32_t>(c.x.size());
    Line l = MakeLine(c.x, y, c.s);
    FitStraightLine(1, ub, l.X, l.Y, l.B, l.V);
    ASSERT_EQ(GetNumError(), 0);
    EXPECT_NEAR(l.B[0], c.b0, 1e-12 * (1 + std::fabs(c.b0)));
    EXPECT_NEAR(l.B[1], c.b1, 1e-12);
    Line w = MakeLine(c.x, y, c.s);
    FitStraightLineWeighted(1, ub, w.X, w.Y, w.S, w.B, w.V);
    ASSERT_EQ(GetNumError(), 0);
    EXPECT_NEAR(w.B[0], c.b0, 1e-12 * (1 + std::fabs(c.b0)));
    EXPECT_NEAR(w.B[1], c.b1, 1e-12);
  }
}

TEST_F(LinearFitTest, WeightTwoCountsAsAPointTwice) {
  // S = 1/sqrt(2) gives weight 2: the same sums as repeating that point.
  Line w = MakeLine({1, 2, 4}, {1, 3, 2}, {1, std::sqrt(0.5), 1});
  FitStraightLineWeighted(1, 3, w.X, w.Y, w.S, w.B, w.V);
  ASSERT_EQ(GetNumError(), 0);
  Line u = MakeLine({1, 2, 2, 4}, {1, 3, 3, 2});
  FitStraightLine(1, 4, u.X, u.Y, u.B, u.V);
  ASSERT_EQ(GetNumError(), 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(w.B[i], u.B[i], 1e-14);
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(w.V[i][j], u.V[i][j], 1e-14);
  }
}

TEST_F(LinearFitTest, WeightedSumOfSquaresSquaresXBeforeWeighting) {
  // Swxx accumulates w·(X·X); (w·X)·X rounds differently here, and the Hill
  // start values, and with them the whole simplex path, inherit the last bit.
  // Expected values: the closed form evaluated term by term in doubles.
  struct Case {
    std::vector<double> x, s;
    double b0, b1, v00, v01, v11;
  };
  // Values are written as hexadecimal doubles so that EXPECT_EQ can require every bit.
  const Case cases[] = {
      {{1.1, 2.3, 3.7},
       {1, 3, 7},
       -0x1.8fe4f8c8412p-4,
       0x1.fa02c3a5b386p-1,
       0x1.b79b42303883bp+2,
       -0x1.2ede0faa004edp+2,
       0x1.def1b7d28b229p+1},
      {{0.1, 0.2, 0.3},
       {0.3, 0.7, 1.1},
       -0x1.6c5e3bae54ccp-2,
       0x1.a907da4e87114p+3,
       0x1.bfbba64a41758p-2,
       -0x1.7241f693a1c3ep+1,
       0x1.6e15fcdbe0966p+4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x[0]);
    Line w = MakeLine(c.x, {1, 2, 4}, c.s);
    FitStraightLineWeighted(1, 3, w.X, w.Y, w.S, w.B, w.V);
    ASSERT_EQ(GetNumError(), 0);
    EXPECT_EQ(w.B[0], c.b0);
    EXPECT_EQ(w.B[1], c.b1);
    EXPECT_EQ(w.V[0][0], c.v00);
    EXPECT_EQ(w.V[0][1], c.v01);
    EXPECT_EQ(w.V[1][0], c.v01);
    EXPECT_EQ(w.V[1][1], c.v11);
  }
}

TEST_F(LinearFitTest, StraightLineFailuresLeaveOutputsAlone) {
  struct Case {
    const char* name;
    std::vector<double> x, y, s;
    bool weightedOnly;
  };
  // Equal X values and a single point give a zero spread in X. Zero and negative SDs are refused
  // only by the weighted fit, which divides by them.
  const Case cases[] = {
      {"all X equal", {2, 2, 2}, {1, 2, 3}, {1, 1, 1}, false},
      {"single point", {2}, {1}, {1}, false},
      {"zero SD", {1, 2, 3}, {1, 2, 3}, {1, 0, 1}, true},
      {"negative SD", {1, 2, 3}, {1, 2, 3}, {1, 1, -1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ub = static_cast<int32_t>(c.x.size());
    Line l = MakeLine(c.x, c.y, c.s);
    if (!c.weightedOnly) {
      SetNumError(0);
      FitStraightLine(1, ub, l.X, l.Y, l.B, l.V);
      EXPECT_EQ(GetNumError(), -2);
    }
    SetNumError(0);
    FitStraightLineWeighted(1, ub, l.X, l.Y, l.S, l.B, l.V);
    EXPECT_EQ(GetNumError(), -2);
    EXPECT_EQ(l.B, (TVector{-5, -5}));
    EXPECT_EQ(l.V, (TMatrix{{-5, -5}, {-5, -5}}));
  }
  // An empty range, lower bound 2 above upper bound 1, is refused with the same −2.
  Line empty = MakeLine({1, 2}, {1, 2});
  FitStraightLine(2, 1, empty.X, empty.Y, empty.B, empty.V);
  EXPECT_EQ(GetNumError(), -2);
}

TEST_F(LinearFitTest, FitQualityOfATextbookLine) {
  // y = 2.2 + 0.6 x through (1,2), (2,4), (3,5), (4,4), (5,5): SSE 2.4,
  // SST 6, SSR 3.6, so R2 0.6, s^2 0.8, F 4.5.
  Line l = MakeLine({1, 2, 3, 4, 5}, {2, 4, 5, 4, 5});
  FitStraightLine(1, 5, l.X, l.Y, l.B, l.V);
  ASSERT_EQ(GetNumError(), 0);
  TVector Ycalc(6);
  for (int i = 1; i <= 5; ++i) Ycalc[i] = l.B[0] + l.B[1] * l.X[i];
  TFitQuality Q;
  // First parameter 0 and last 1 give P = 2, so DfResidual = 5 − 2 = 3 and DfModel = 1. The call
  // also multiplies V by s^2 = 0.8, so for example 55/50 = 1.1 becomes 0.88.
  ComputeFitQuality(1, 5, 0, l.Y, Ycalc, l.V, 1, Q);
  ASSERT_EQ(GetNumError(), 0);
  EXPECT_NEAR(Q.ResidualVariance, 0.8, 1e-14);
  EXPECT_NEAR(Q.R2, 0.6, 1e-14);
  // Adjusted R2 is 1 − (1 − R2)(N − 1)/(N − P) = 1 − 0.4·4/3.
  EXPECT_NEAR(Q.AdjustedR2, 1 - 0.4 * 4 / 3, 1e-14);
  EXPECT_NEAR(Q.FRatio, 4.5, 1e-13);
  EXPECT_EQ(Q.DfModel, 1);
  EXPECT_EQ(Q.DfResidual, 3);
  // Standard errors: s^2 (1/n + xbar^2/Sxx) = 0.88, s^2/Sxx = 0.08.
  EXPECT_NEAR(l.V[0][0], 0.88, 1e-14);
  EXPECT_NEAR(l.V[1][1], 0.08, 1e-14);
  EXPECT_NEAR(l.V[0][1], -0.24, 1e-14);
  EXPECT_EQ(l.V[1][0], l.V[0][1]);
}

TEST_F(LinearFitTest, FitQualityCountsAndPerfectFit) {
  const TVector Y{0, 1, 3, 2, 5};
  TMatrix V{{9, 9, 9, 9}, {9, 1, 2, 3}, {9, 4, 5, 6}, {9, 7, 8, 9}};
  TFitQuality Q;
  Q.R2 = -7;
  // With no residual degrees of freedom the call returns −2 and leaves both Q and V as they were.
  ComputeFitQuality(1, 3, 1, Y, Y, V, 3, Q);  // N = P = 3
  EXPECT_EQ(GetNumError(), -2);
  EXPECT_EQ(Q.R2, -7);
  EXPECT_EQ(V[2][1], 4);

  // SSE = 0 gives R2 = 1, an F ratio capped at LargestFloat, and V scaled to 0 over 1..3 only.
  ComputeFitQuality(1, 4, 1, Y, Y, V, 3, Q);  // N = 4, P = 3, Ycalc = Y
  ASSERT_EQ(GetNumError(), 0);
  EXPECT_EQ(Q.DfModel, 2);
  EXPECT_EQ(Q.DfResidual, 1);
  EXPECT_EQ(Q.R2, 1);
  EXPECT_EQ(Q.AdjustedR2, 1);
  EXPECT_EQ(Q.ResidualVariance, 0);
  EXPECT_EQ(Q.FRatio, LargestFloat);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(V[i][j], 0);
  EXPECT_EQ(V[0], (TVector{9, 9, 9, 9}));
  EXPECT_EQ(V[2][0], 9);
}

TEST_F(LinearFitTest, FitQualityMirrorsTheScaledUpperTriangle) {
  const TVector Y{0, 1, 3, 2, 5}, Ycalc{0, 1.5, 2.5, 2.5, 4.5};  // SSE 1, N - P = 2
  // With s^2 = 0.5 the upper triangle scales to 0.5, 1 and 2. The lower entry is copied from the
  // upper one, so the 30 is discarded.
  TMatrix V{{1, 2}, {30, 4}};
  TFitQuality Q;
  ComputeFitQuality(1, 4, 0, Y, Ycalc, V, 1, Q);
  ASSERT_EQ(GetNumError(), 0);
  EXPECT_EQ(Q.ResidualVariance, 0.5);
  EXPECT_EQ(V, (TMatrix{{0.5, 1}, {1, 2}}));
}

TEST_F(LinearFitTest, UnguardedStatisticsTrap) {
  struct Case {
    const char* name;
    TVector Y, Ycalc;
    int32_t lastPar;
    const char* text;
  };
  // SST = 0 divides R2 by zero, SST = SSE = 0 forms 0/0, and a single parameter leaves DfModel = 0
  // under the F ratio.
  const Case cases[] = {
      {"SST = 0", {0, 2, 2, 2, 2}, {0, 1, 2, 3, 2}, 1, "Division by zero"},
      {"SST = SSE = 0", {0, 2, 2, 2, 2}, {0, 2, 2, 2, 2}, 1, "Invalid floating point operation"},
      {"one parameter", {0, 1, 3, 2, 5}, {0, 1.5, 2.5, 2.5, 4.5}, 0, "Division by zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMatrix V{{1, 0}, {0, 1}};
    TFitQuality Q;
    Q.R2 = -7;
    try {
      ComputeFitQuality(1, 4, 0, c.Y, c.Ycalc, V, c.lastPar, Q);
      ADD_FAILURE() << "expected a trap";
    } catch (const FloatingPointError& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
    // Q keeps −7, so a trap part-way through leaves Q as it was.
    EXPECT_EQ(Q.R2, -7);
  }
}

TEST_F(LinearFitTest, MeanOfRange) {
  const TVector x{100, 1, 2, 6, 100};
  // (1 + 2 + 6)/3 = 3, and a one-element range returns that element.
  EXPECT_EQ(MeanOf(1, 3, x), 3);
  EXPECT_EQ(MeanOf(4, 4, x), 100);
}

}  // namespace
}  // namespace milvastrin
