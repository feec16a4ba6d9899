/*
 * Checks PercentInhibition, which places an absorbance on a 0-to-100 scale between the cells
 * control mean and the medium control mean. It also checks its floating point traps, which surface
 * as FloatingPointError with a fixed message.
 */
#include "model/percent_inhibition.h"

#include <gtest/gtest.h>

#include <limits>

#include "numeric/float_trap.h"

namespace milvastrin {
namespace {

TEST(PercentInhibition, ScalesBetweenTheControls) {
  const ControlStats stats{.CellsMean = 0.8L, .CellsSD = 0, .MediumMean = 0.1L, .MediumSD = 0};
  // 0.45 lies halfway between the cells mean 0.8 and the medium mean 0.1, so it gives 50.
  // Absorbances beyond either mean fall outside 0..100, unclamped.
  EXPECT_NEAR(static_cast<double>(PercentInhibition(0.8L, stats)), 0.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(PercentInhibition(0.1L, stats)), 100.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(PercentInhibition(0.45L, stats)), 50.0, 1e-15);
  EXPECT_GT(PercentInhibition(0.0L, stats), 100);  // below the medium: caller clamps
  EXPECT_LT(PercentInhibition(1.0L, stats), 0);
}

TEST(PercentInhibition, EqualControlMeansTrap) {
  const ControlStats equal{.CellsMean = 0.5L, .CellsSD = 0, .MediumMean = 0.5L, .MediumSD = 0};
  // Equal means make the divisor zero. A nonzero numerator traps as a division by zero, while an
  // absorbance equal to the means gives 0/0, an invalid operation.
  try {
    PercentInhibition(0.7L, equal);
    FAIL() << "expected a division trap";
  } catch (const FloatingPointError& e) {
    EXPECT_STREQ(e.what(), "Division by zero");
  }
  try {
    PercentInhibition(0.5L, equal);
    FAIL() << "expected an invalid-operation trap";
  } catch (const FloatingPointError& e) {
    EXPECT_STREQ(e.what(), "Invalid floating point operation");
  }
}

// Unmasked hardware would trap an infinite intermediate result; the run must
// end with the overflow text rather than clamp an infinity to 0 or 100.
TEST(PercentInhibition, OverflowingStepsTrap) {
  const Extended huge = std::numeric_limits<Extended>::max();
  const struct {
    const char* what;
    Extended absorbance;
    ControlStats stats;
  } cases[] = {
      {"times 100", huge / 2, {.CellsMean = 0.8L, .CellsSD = 0, .MediumMean = 0.1L, .MediumSD = 0}},
      {"absorbance difference",
       huge,
       {.CellsMean = 0, .CellsSD = 0, .MediumMean = -huge, .MediumSD = 0}},
      {"control difference",
       0,
       {.CellsMean = huge, .CellsSD = 0, .MediumMean = -huge, .MediumSD = 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      PercentInhibition(c.absorbance, c.stats);
      // ADD_FAILURE is used rather than FAIL, because FAIL would return from the test and skip the
      // remaining cases.
      ADD_FAILURE() << "expected an overflow trap";
    } catch (const FloatingPointError& e) {
      EXPECT_STREQ(e.what(), "Floating point overflow");
    }
  }
}

}  // namespace
}  // namespace milvastrin
