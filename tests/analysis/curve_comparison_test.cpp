#include "analysis/curve_comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/table_fit.h"

namespace milvastrin {
namespace {

// Critical values of F from printed tables (Fisher–Yates; 6 significant digits).
TEST(ExtraSumOfSquares, UpperTailOfTheFDistribution) {
  struct Row {
    int df1, df2;
    double f, p;
  };
  const Row rows[] = {{1, 10, 4.96460, 0.05}, {2, 20, 3.49283, 0.05}, {3, 30, 4.50974, 0.01},
                      {4, 12, 3.25917, 0.05}, {1, 1, 161.448, 0.05},  {6, 40, 3.29101, 0.01}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.df1) + ", " + std::to_string(r.df2));
    // RSS₁ = df2 makes F the extra sum of squares over df1.
    const std::optional<ExtraSumOfSquaresTest> test =
        ExtraSumOfSquares(r.df2 + r.df1 * r.f, 10 - r.df1, r.df2, 10, 10 + r.df2);
    ASSERT_TRUE(test);
    EXPECT_EQ(test->Df1, r.df1);
    EXPECT_EQ(test->Df2, r.df2);
    EXPECT_NEAR(test->F, r.f, 1e-12 * r.f);
    EXPECT_NEAR(test->P, r.p, 2e-6);
  }
}

TEST(ExtraSumOfSquares, CasesWithoutATest) {
  // Nothing to test: no parameter saved, or no residual degree of freedom.
  EXPECT_FALSE(ExtraSumOfSquares(5, 4, 4, 4, 20));
  EXPECT_FALSE(ExtraSumOfSquares(5, 3, 4, 4, 4));
  // Both fits exact: no evidence either way.
  EXPECT_FALSE(ExtraSumOfSquares(0, 3, 0, 4, 20));
  // Only the larger model fits exactly: "same" is refuted.
  const auto exact = ExtraSumOfSquares(1, 3, 0, 4, 20);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->P, 0);
  // A nested optimum a rounding below the full one is no difference at all.
  const auto rounding = ExtraSumOfSquares(1 - 1e-15, 3, 1, 4, 20);
  ASSERT_TRUE(rounding);
  EXPECT_EQ(rounding->F, 0);
  EXPECT_EQ(rounding->P, 1);
}

const std::vector<double> kDoses{0, 0, 0.1, 0.1, 0.3, 0.3, 1, 1, 3, 3, 10, 10, 30, 30, 100, 100};

std::vector<double> Simulate(const DoseCurve& truth, std::mt19937& random, double noise) {
  std::normal_distribution<double> error(0, noise);
  std::vector<double> y;
  for (const double d : kDoses) y.push_back(DoseCurveValue(truth, d) + error(random));
  return y;
}

CurveComparison Compare(const std::vector<double>& a, const std::vector<double>& b,
                        bool sharedSlope, const std::vector<double>& doses = kDoses,
                        const CurveParameterValues& held = {}) {
  std::vector<double> d = doses, y = a;
  d.insert(d.end(), doses.begin(), doses.end());
  y.insert(y.end(), b.begin(), b.end());
  return CompareCurves({CurveSeries{doses, a}, CurveSeries{doses, b}},
                       TableFitBounds(d, y, true, held), sharedSlope);
}

// Simulated pairs with a known truth: the 95 % interval of the ratio covers the
// true ratio about 95 % of the time, the test of "same EC50" rejects about 5 %
// of pairs that share it and nearly all that differ four-fold. The bands allow
// for 200 draws (a binomial SD of 1.5 points at 95 %) and for the intervals'
// first-order approximation.
TEST(CurveComparison, CoverageAndErrorRatesOnSimulatedPairs) {
  struct Case {
    const char* name;
    DoseCurve b;
    bool sharedSlope;
  };
  const DoseCurve a{0, 100, 3, 1.2};
  const Case cases[] = {{"same EC50", {0, 100, 3, 1.2}, false},
                        {"same EC50, one slope", {0, 100, 3, 1.2}, true},
                        {"four-fold apart", {0, 100, 12, 1.2}, false},
                        {"four-fold apart, other slope", {0, 100, 12, 2}, false},
                        {"four-fold apart, one slope", {0, 100, 12, 1.2}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(7);
    constexpr int kPairs = 200;
    int covered = 0, rejected = 0, sameCurveRejected = 0;
    for (int k = 0; k < kPairs; ++k) {
      const std::vector<double> ya = Simulate(a, random, 4);
      const std::vector<double> yb = Simulate(c.b, random, 4);
      const CurveComparison r = Compare(ya, yb, c.sharedSlope);
      ASSERT_TRUE(r.Ok && r.RatioCI && r.SameEC50 && r.SameCurve);
      const double truth = a.EC50 / c.b.EC50;
      covered += (*r.RatioCI)[0] <= truth && truth <= (*r.RatioCI)[1];
      rejected += r.SameEC50->P < 0.05;
      sameCurveRejected += r.SameCurve->P < 0.05;
      // The null models are nested in the full one: the sums of squares say so.
      EXPECT_GE(r.SameEC50->F, 0);
      EXPECT_LE(r.SameCurve->P, 1);
    }
    const double coverage = covered / double(kPairs);
    EXPECT_GE(coverage, 0.91);
    EXPECT_LE(coverage, 0.99);
    if (c.b.EC50 == a.EC50) {
      EXPECT_GE(rejected, 0.01 * kPairs);
      EXPECT_LE(rejected, 0.10 * kPairs);
      EXPECT_LE(sameCurveRejected, 0.10 * kPairs);
    } else {
      EXPECT_GE(rejected, 0.95 * kPairs);
      EXPECT_GE(sameCurveRejected, 0.95 * kPairs);
    }
  }
}

// The ratio is a property of the curves, not of the dose unit or of the order
// in which the pair is given.
TEST(CurveComparison, IndependentOfTheDoseUnitAndSymmetric) {
  std::mt19937 random(3);
  const std::vector<double> ya = Simulate({0, 100, 2, 1}, random, 3);
  const std::vector<double> yb = Simulate({5, 90, 9, 1.8}, random, 3);
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "one slope" : "own slopes");
    const CurveComparison r = Compare(ya, yb, shared);
    ASSERT_TRUE(r.Ok && r.RatioCI && r.SameEC50 && r.SameCurve);
    for (const double unit : {1e-6, 1e3}) {
      SCOPED_TRACE(unit);
      std::vector<double> doses = kDoses;
      for (double& d : doses) d *= unit;
      const CurveComparison u = Compare(ya, yb, shared, doses);
      ASSERT_TRUE(u.Ok && u.RatioCI && u.SameEC50 && u.SameCurve);
      EXPECT_NEAR(u.EC50Ratio, r.EC50Ratio, 1e-9 * r.EC50Ratio);
      EXPECT_NEAR((*u.RatioCI)[1], (*r.RatioCI)[1], 1e-8 * (*r.RatioCI)[1]);
      EXPECT_NEAR(u.SameEC50->P, r.SameEC50->P, 1e-9);
      EXPECT_NEAR(u.SameCurve->P, r.SameCurve->P, 1e-9);
    }
    // Swapped, the sums run in another order and the polish stops at another
    // point within its 1e-14 of the optimal sum of squares: about 1e-7 in the
    // parameters.
    const CurveComparison swapped = Compare(yb, ya, shared);
    ASSERT_TRUE(swapped.Ok && swapped.RatioCI && swapped.SameEC50);
    EXPECT_NEAR(swapped.EC50Ratio * r.EC50Ratio, 1, 1e-7);
    EXPECT_NEAR((*swapped.RatioCI)[0] * (*r.RatioCI)[1], 1, 1e-7);
    EXPECT_NEAR(swapped.SameEC50->P, r.SameEC50->P, 1e-9);
  }
}

// Held parameters are not fitted: they keep their value, have no standard
// error and take no degree of freedom; with the EC50 held there is no test of it.
TEST(CurveComparison, HeldParameters) {
  std::mt19937 random(5);
  const std::vector<double> ya = Simulate({0, 100, 2, 1}, random, 3);
  const std::vector<double> yb = Simulate({0, 100, 6, 1}, random, 3);
  struct Case {
    const char* name;
    CurveParameterValues held;
    int free;
  };
  const auto held = [](std::optional<double> b0, std::optional<double> b1,
                       std::optional<double> ec50, std::optional<double> slope) {
    return CurveParameterValues{b0, b1, ec50, slope};
  };
  const Case cases[] = {{"bottom", held(0, {}, {}, {}), 3},
                        {"bottom and top", held(0, 100, {}, {}), 2},
                        {"slope", held({}, {}, {}, 1), 3},
                        {"ec50", held({}, {}, 3, {}), 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TableFit fit = FitTable(kDoses, ya, {true, std::nullopt, c.held});
    ASSERT_TRUE(fit.Fit.Ok && fit.Fit.SE);
    EXPECT_EQ(fit.Fit.Df, static_cast<int>(kDoses.size()) - c.free);
    const std::array<double, 4> values{fit.Fit.Curve.Bottom, fit.Fit.Curve.Top, fit.Fit.Curve.EC50,
                                       fit.Fit.Curve.Slope};
    for (size_t j = 0; j < 4; ++j) {
      EXPECT_EQ(fit.Fit.Free[j], !c.held[j]);
      if (c.held[j]) {
        EXPECT_DOUBLE_EQ(values[j], *c.held[j]);
      } else {
        EXPECT_GT((*fit.Fit.SE)[j], 0);
      }
    }
    EXPECT_EQ(fit.EC50CI.has_value(), !c.held[2]);
    // Never better than the free fit, which contains the held one.
    const TableFit free = FitTable(kDoses, ya, {});
    EXPECT_GE(fit.Fit.RSS, free.Fit.RSS * (1 - 1e-12));

    const CurveComparison r = Compare(ya, yb, false, kDoses, c.held);
    ASSERT_TRUE(r.Ok && r.SameCurve);
    EXPECT_EQ(r.SameCurve->Df1, c.free);
    EXPECT_EQ(r.SameCurve->Df2, 2 * static_cast<int>(kDoses.size()) - 2 * c.free);
    EXPECT_EQ(r.SameEC50.has_value(), !c.held[2]);
    if (c.held[2]) {
      EXPECT_DOUBLE_EQ(r.EC50Ratio, 1);
    }
  }
}

// A slope held at a steep value is the user's curve, not a step the data
// forced: the level dose is the curve's own, with no "between".
TEST(CurveComparison, AHeldSteepSlopeIsNoStep) {
  std::mt19937 random(9);
  const std::vector<double> y = Simulate({0, 100, 2, 1}, random, 3);
  const TableFit fit =
      FitTable(kDoses, y, {true, std::nullopt, {std::nullopt, std::nullopt, std::nullopt, 20.0}});
  ASSERT_TRUE(fit.Fit.Ok);
  EXPECT_EQ(fit.Fit.Curve.Slope, 20);
  ASSERT_TRUE(fit.AtLevel.Dose);
  EXPECT_FALSE(fit.AtLevel.Between);
}

// Series the fit refuses are not compared, and nothing is made up for them.
TEST(CurveComparison, SeriesThatCannotBeFitted) {
  std::mt19937 random(9);
  const std::vector<double> good = Simulate({0, 100, 2, 1}, random, 3);
  struct Case {
    const char* name;
    std::vector<double> doses, responses;
  };
  const Case cases[] = {{"two points", {1, 10}, {5, 60}},
                        {"one positive dose", {0, 0, 3, 3}, {1, 2, 50, 52}},
                        {"no points", {}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool shared : {false, true}) {
      const CurveComparison r =
          CompareCurves({CurveSeries{kDoses, good}, CurveSeries{c.doses, c.responses}},
                        TableFitBounds(kDoses, good, true), shared);
      EXPECT_FALSE(r.Ok);
      EXPECT_FALSE(r.RatioCI || r.SameEC50 || r.SameCurve);
    }
  }
}

}  // namespace
}  // namespace milvastrin
