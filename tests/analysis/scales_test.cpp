/*
 * Checks the response and dose scale transforms against values worked out by hand, checks that
 * each dose transform is undone by its inverse, and checks that inputs outside a transform's
 * domain end in a FloatingPointError of the expected kind. Each check loops over a table of cases,
 * and every failure is traced by its scale and input.
 */
#include "analysis/scales.h"

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/float_trap.h"

namespace milvastrin {
namespace {

// The expected Logit values fit ln(P/(100 − P)): 80 gives ln(80/20) = ln 4, and 50 gives 0. Log10
// of 100 is 2.
TEST(Scales, ResponseTransforms) {
  struct Case {
    ResponseScale scale;
    Extended percent;
    double expected;
  };
  const Case cases[] = {
      {ResponseScale::Linear, 37.5L, 37.5},
      {ResponseScale::Probit, 50, 5.0},
      {ResponseScale::Probit, 90, 5 + 1.2815515655446004},  // R(P) − 5 is the normal P/100 quantile
      {ResponseScale::Probit, 2.5L, 5 - 1.959963984540054},
      {ResponseScale::Logit, 50, 0.0},
      {ResponseScale::Logit, 80, std::log(4.0)},
      {ResponseScale::Log10, 100, 2.0},
      {ResponseScale::Log10, 5, std::log10(5.0)},
  };
  for (const Case& c : cases) {
    // The scale prints as its underlying integer, so each failure names its case.
    SCOPED_TRACE(::testing::Message()
                 << static_cast<int>(c.scale) << " " << static_cast<double>(c.percent));
    EXPECT_NEAR(static_cast<double>(ResponseTransform(c.scale, c.percent)), c.expected, 1e-12);
  }
}

// DoseScaleBase is 0 for Linear and the logarithm base otherwise. For example, 0.25 on the base-2
// scale is 2^−2, which gives −2.
TEST(Scales, DoseTransformsAndInverses) {
  struct Case {
    DoseScale scale;
    int base;
    Extended concentration;
    double transformed;
  };
  const Case cases[] = {
      {DoseScale::Linear, 0, 250, 250.0},   {DoseScale::Log10, 10, 1000, 3.0},
      {DoseScale::Log10, 10, 0.001L, -3.0}, {DoseScale::Log5, 5, 125, 3.0},
      {DoseScale::Log2, 2, 0.25L, -2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.scale));
    EXPECT_EQ(DoseScaleBase(c.scale), c.base);
    const Extended x = DoseTransform(c.scale, c.concentration);
    EXPECT_NEAR(static_cast<double>(x), c.transformed, 1e-15);
    // The round trip is compared as a ratio, so 1000 and 0.001 are held to the same relative bound
    // of 1e-15.
    EXPECT_NEAR(static_cast<double>(InverseDoseTransform(c.scale, x) / c.concentration), 1.0,
                1e-15);
  }
  // 10^1.5 = 31.6227766…, a point between the decades of the table.
  EXPECT_NEAR(static_cast<double>(InverseDoseTransform(DoseScale::Log10, 1.5L)), 31.6227766016838,
              1e-12);
}

// A lambda that returns without throwing is a failure, and a FloatingPointError of another kind
// fails the kind check. Taking the log of zero raises the IEEE divide-by-zero flag, the log of a
// negative number raises the invalid flag, and 10^1e6 lies far beyond any floating-point range.
TEST(Scales, ArithmeticFaultsTrap) {
  const auto expectTrap = [](auto f, FloatTrapKind kind) {
    try {
      f();
      ADD_FAILURE() << "no trap";
    } catch (const FloatingPointError& e) {
      EXPECT_EQ(e.Kind(), kind);
    }
  };
  expectTrap([] { ResponseTransform(ResponseScale::Logit, 0); }, FloatTrapKind::DivisionByZero);
  expectTrap([] { ResponseTransform(ResponseScale::Logit, 100); }, FloatTrapKind::DivisionByZero);
  expectTrap([] { ResponseTransform(ResponseScale::Log10, 0); }, FloatTrapKind::DivisionByZero);
  expectTrap([] { ResponseTransform(ResponseScale::Log10, -1); }, FloatTrapKind::InvalidOperation);
  expectTrap([] { DoseTransform(DoseScale::Log2, 0); }, FloatTrapKind::DivisionByZero);
  expectTrap([] { InverseDoseTransform(DoseScale::Log10, 1e6L); }, FloatTrapKind::Overflow);
}

}  // namespace
}  // namespace milvastrin
