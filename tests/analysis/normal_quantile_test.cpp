#include "analysis/normal_quantile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <cmath>
#include <limits>

#include "numeric/float_trap.h"

namespace milvastrin {
namespace {

struct Reference {
  Extended argument;
  double expected;
  double tolerance;
};

TEST(NormalQuantile, PublishedValues) {
  const Reference quantiles[] = {
      {0.5L, 0.0, 0.0},
      {0.1L, 1.28155156554, 1e-11},
      {0.9L, -1.28155156554, 1e-11},
      {0.025L, 1.95996398454, 1e-11},
      {0.001L, 3.09023230616, 1e-11},
      {0.999L, -3.09023230616, 1e-11},
  };
  for (const Reference& r : quantiles) {
    SCOPED_TRACE(static_cast<double>(r.argument));
    EXPECT_NEAR(static_cast<double>(UpperNormalQuantile(r.argument)), r.expected, r.tolerance);
  }
  const Reference tails[] = {
      {0, 0.5, 0.0},
      {-1, 0.84134474606, 1e-11},
      {9.2L, 0.0, 0.0},
      {-9.2L, 1.0, 0.0},
  };
  for (const Reference& r : tails) {
    SCOPED_TRACE(static_cast<double>(r.argument));
    EXPECT_NEAR(static_cast<double>(UpperNormalTail(r.argument)), r.expected, r.tolerance);
  }
  EXPECT_NEAR(static_cast<double>(GammaQHalf(2, 1.3L)), std::exp(-1.3), 1e-15);
  EXPECT_NEAR(static_cast<double>(GammaQHalf(2, 1.3L)), 0.27253179303, 1e-11);
  for (const int n : {1, 2, 7, 600}) EXPECT_EQ(GammaQHalf(n, 0), 1) << n;
  EXPECT_EQ(GammaQHalf(3, -2), 1);
  EXPECT_NEAR(static_cast<double>(LnGammaHalf(1)), 0.57236494292, 1e-11);
  EXPECT_NEAR(static_cast<double>(LnGammaHalf(10)), 3.17805383034, 1e-11);
  EXPECT_NEAR(static_cast<double>(LnGammaHalf(1001)), 2608.22290441, 1e-8);
}

// Boost.Math in long double as the independent reference, over both branches
// of LnGammaHalf (exact product up to n = 500, Stirling beyond) and of
// GammaQHalf (lower series, upper asymptotic series for x ≥ max(n/2, 42)).
TEST(NormalQuantile, AgreesWithBoostGamma) {
  for (const int n : {1, 2, 3, 4, 9, 10, 99, 500, 501, 1001, 5000}) {
    const Extended expected = boost::math::lgamma(static_cast<Extended>(n) / 2);
    EXPECT_NEAR(static_cast<double>(LnGammaHalf(n)), static_cast<double>(expected),
                1e-15 * std::max(1.0, std::fabs(static_cast<double>(expected))))
        << "n=" << n;
  }
  for (const int n : {1, 2, 3, 6, 20, 101, 120}) {
    for (const Extended x : {0.01L, 0.5L, 1.0L, 3.0L, 10.0L, 30.0L, 45.0L, 60.0L, 70.0L}) {
      const Extended expected = boost::math::gamma_q(static_cast<Extended>(n) / 2, x);
      const Extended got = GammaQHalf(n, x);
      // Both series stop at absolute thresholds near 1e-20 (the lower one
      // returns 1 − P), so only values well above them agree relatively.
      EXPECT_NEAR(static_cast<double>(got), static_cast<double>(expected), 1e-17)
          << "n=" << n << " x=" << static_cast<double>(x);
      if (expected > 1e-6L) {
        EXPECT_NEAR(static_cast<double>(got / expected), 1.0, 1e-12)
            << "n=" << n << " x=" << static_cast<double>(x);
      }
    }
  }
  // n = 1 beyond x = 42 adds no term of the upper series.
  EXPECT_EQ(GammaQHalf(1, 42), 0);
}

TEST(NormalQuantile, InvertsTheTailAndAgreesWithBoost) {
  const boost::math::normal_distribution<Extended> normal;
  for (const Extended p :
       {1e-9L, 1e-6L, 0.001L, 0.01L, 0.1234L, 0.3L, 0.49L, 0.5L, 0.51L, 0.75L, 0.99L, 0.999999L}) {
    SCOPED_TRACE(static_cast<double>(p));
    const Extended z = UpperNormalQuantile(p);
    const Extended expected = boost::math::quantile(boost::math::complement(normal, p));
    // The tail is 1 − sum in the lower series: its absolute error of about
    // 1e-19 limits the quantile far out.
    const double tolerance = 1e-11 + 1e-18 / static_cast<double>(std::min(p, 1 - p));
    EXPECT_NEAR(static_cast<double>(z), static_cast<double>(expected), tolerance);
    EXPECT_NEAR(static_cast<double>(UpperNormalTail(z) / p), 1.0, 1e-9);
  }
}

// Far out the tail is 0 or 1 − sum with an absolute error near 1e-19: the
// logarithmic step can get a non-positive argument, whose logarithm traps
// like any other (probits of inhibitions within about 1e-16 % of 0 or 100).
TEST(NormalQuantile, FarTailStepTrapsOnANonPositiveLogarithm) {
  for (const Extended p : {2e-18L, 1e-19L, 1e-20L, 1 - 5e-19L, 1 - 1e-19L}) {
    SCOPED_TRACE(static_cast<double>(p));
    EXPECT_THROW(UpperNormalQuantile(p), FloatingPointError);
  }
}

// Where the tail's rounding error moves z by more than the 1e-10 stopping
// step, Newton's method wanders for ever; it gives up after 1000 passes
// (every other p stops within 500) with a z as close as that error allows.
TEST(NormalQuantile, StopsWhereTheTailIsTooCoarseToConverge) {
  const boost::math::normal_distribution<Extended> normal;
  const Reference cases[] = {
      {1e-11L, 0, 1e-6}, {1e-12L, 0, 1e-6}, {1e-15L, 0, 1e-3}, {1 - 1e-10L, 0, 1e-6}};
  for (const Reference& r : cases) {
    SCOPED_TRACE(static_cast<double>(r.argument));
    const Extended expected = boost::math::quantile(boost::math::complement(normal, r.argument));
    EXPECT_NEAR(static_cast<double>(UpperNormalQuantile(r.argument)), static_cast<double>(expected),
                r.tolerance);
  }
}

TEST(NormalQuantile, OutsideTheOpenIntervalIsInfinite) {
  EXPECT_EQ(UpperNormalQuantile(0), std::numeric_limits<Extended>::infinity());
  EXPECT_EQ(UpperNormalQuantile(-0.5L), std::numeric_limits<Extended>::infinity());
  EXPECT_EQ(UpperNormalQuantile(1), -std::numeric_limits<Extended>::infinity());
  EXPECT_TRUE(std::isnan(UpperNormalQuantile(std::numeric_limits<Extended>::quiet_NaN())));
}

}  // namespace
}  // namespace milvastrin
