#include "numeric/hill_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

TVector Params(double b0, double b1, double b2, double b3) {
  TVector B;
  AllocVector(B, GetFitParamLimit() - 1);
  B[0] = b0;
  B[1] = b1;
  B[2] = b2;
  B[3] = b3;
  return B;
}

TMatrix Matrix() {
  TMatrix V;
  AllocMatrix(V, 9, 9);
  return V;
}

// Ryegrass root length against concentration, 24 points; its published
// three-parameter log-logistic fit (lower limit 0) is d = 7.85543,
// e = 3.26336, b = 2.47033 with residual standard error 0.5615802 on 21 df.
Points Ryegrass() {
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
    FitHill(1, p.n, false, p.X, p.Y, 5000, 1e-10, B, V);
    ASSERT_EQ(GetNumError(), 0);
    // d and e agree with the published digits. The published b is 6e-6 away
    // from the least-squares optimum (2.4703243138, found independently in
    // 40-digit arithmetic: d = 7.8554276067, e = 3.2633556638), which the
    // simplex reaches; b is checked against that optimum and within 1e-5 of
    // the published value.
    EXPECT_NEAR(B[1], 7.85543, 0.5e-5);
    EXPECT_NEAR(B[2], 3.26336, 0.5e-5);
    EXPECT_NEAR(B[3], -2.47033, 1e-5);
    EXPECT_NEAR(B[1], 7.8554276067, 1e-7);
    EXPECT_NEAR(B[2], 3.2633556638, 1e-7);
    EXPECT_NEAR(B[3], -2.4703243138, 1e-7);

    TVector Ycalc;
    AllocVector(Ycalc, p.n + 1);
    for (int32_t i = 1; i <= p.n; ++i) Ycalc[i] = HillModelValue(p.X[i], B);
    TFitQuality Q;
    ComputeFitQuality(1, p.n, HillFirstPar(), p.Y, Ycalc, V, HillLastPar, Q);
    ASSERT_EQ(GetNumError(), 0);
    EXPECT_EQ(Q.DfResidual, 21);
    EXPECT_EQ(Q.DfModel, 2);
    EXPECT_NEAR(std::sqrt(Q.ResidualVariance), 0.5615802, 0.5e-7);
    EXPECT_NEAR(Q.ResidualVariance, 0.315372, 0.5e-6);
  }
}

}  // namespace
}  // namespace milvastrin
