#include "model/percent_inhibition.h"

#include <gtest/gtest.h>

#include "numeric/float_trap.h"

namespace milvastrin {
namespace {

TEST(PercentInhibition, ScalesBetweenTheControls) {
  const ControlStats stats{.CellsMean = 0.8L, .CellsSD = 0, .MediumMean = 0.1L, .MediumSD = 0};
  EXPECT_NEAR(static_cast<double>(PercentInhibition(0.8L, stats)), 0.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(PercentInhibition(0.1L, stats)), 100.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(PercentInhibition(0.45L, stats)), 50.0, 1e-15);
  EXPECT_GT(PercentInhibition(0.0L, stats), 100);  // below the medium: caller clamps
  EXPECT_LT(PercentInhibition(1.0L, stats), 0);
}

TEST(PercentInhibition, EqualControlMeansTrap) {
  const ControlStats equal{.CellsMean = 0.5L, .CellsSD = 0, .MediumMean = 0.5L, .MediumSD = 0};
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

}  // namespace
}  // namespace milvastrin
