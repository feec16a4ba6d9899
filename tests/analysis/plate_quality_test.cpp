#include "analysis/plate_quality.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "analysis/group_stats.h"

namespace milvastrin {
namespace {

// Control row H: cells 0.75 ± 0.015 (deviations 0, ±0.01, ±0.02) and
// medium 0.10 ± 0.02, worked out by hand; no well lies 2 SD off.
constexpr std::array<double, 9> kCells{0.75, 0.77, 0.73, 0.76, 0.74, 0.75, 0.75, 0.77, 0.73};
constexpr std::array<double, 3> kMedium{0.10, 0.12, 0.08};

Plate ControlRowPlate(const std::array<double, 9>& cells, const std::array<double, 3>& medium) {
  Plate plate;
  for (int c = 1; c <= 9; ++c) plate.At(8, c).Absorbance = cells[static_cast<size_t>(c - 1)];
  for (int c = 10; c <= 12; ++c) plate.At(8, c).Absorbance = medium[static_cast<size_t>(c - 10)];
  return plate;
}

ControlStats StatsOf(Plate plate, bool discardOutliers) {
  CalcSettings settings;
  settings.ControlRow = 8;
  settings.DiscardOutliers = discardOutliers;
  return ComputeControlStats(plate, settings, false, AnalysisContext{});
}

TEST(PlateQuality, HandComputedPlates) {
  struct Case {
    const char* label;
    std::array<double, 9> cells;
    std::array<double, 3> medium;
    bool discardOutliers;
    double zPrime, cvCells, cvMedium;  // by hand
    const char* text;
    bool poor;
  };
  auto outlierCells = kCells;
  outlierCells[5] = 1.75;  // 2.66 SD off among nine: flagged at 2 SD
  const Case cases[] = {
      {"good plate", kCells, kMedium, false, 1 - 3 * (0.015 + 0.02) / 0.65, 0.015 / 0.75 * 100, 20,
       "Z'-factor: 0.84   CV cells: 2.0%   CV medium: 20.0%", false},
      // Medium 0.25 ± 0.15.
      {"wide medium",
       kCells,
       {0.10, 0.40, 0.25},
       false,
       1 - 3 * (0.015 + 0.15) / 0.5,
       0.015 / 0.75 * 100,
       60,
       "Z'-factor: 0.01   CV cells: 2.0%   CV medium: 60.0%",
       true},
      // With the outlier left out the other eight cells have mean 0.75 and
      // deviations ±0.02 (four), ±0.01 (two) and 0 (two): SD √(1.8e-3 / 7).
      {"outlier discarded", outlierCells, kMedium, true,
       1 - 3 * (std::sqrt(1.8e-3 / 7) + 0.02) / 0.65, std::sqrt(1.8e-3 / 7) / 0.75 * 100, 20,
       "Z'-factor: 0.83   CV cells: 2.1%   CV medium: 20.0%", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const PlateQuality quality =
        ComputePlateQuality(StatsOf(ControlRowPlate(c.cells, c.medium), c.discardOutliers), {});
    ASSERT_TRUE(quality.ZPrime && quality.CVCells && quality.CVMedium);
    // The statistics are extended sums of nine decimal values: 1e-12 covers
    // their rounding and the double references.
    EXPECT_NEAR(static_cast<double>(*quality.ZPrime), c.zPrime, 1e-12);
    EXPECT_NEAR(static_cast<double>(*quality.CVCells), c.cvCells, 1e-10);
    EXPECT_NEAR(static_cast<double>(*quality.CVMedium), c.cvMedium, 1e-10);
    EXPECT_EQ(PlateQualityText(quality), c.text);
    EXPECT_EQ(IsPoorPlate(quality), c.poor);
  }
}

TEST(PlateQuality, UndefinedValuesAreNotAvailable) {
  struct Case {
    ControlStats controls;
    const char* text;
  };
  const Case cases[] = {
      {{0.5L, 0.01L, 0.5L, 0.02L}, "Z'-factor: n/a   CV cells: 2.0%   CV medium: 4.0%"},
      // Every well of both controls discarded: the run stops later, the line must not.
      {{0, 0, 0, 0}, "Z'-factor: n/a   CV cells: n/a   CV medium: n/a"},
      {{0.8L, 0.04L, 0, 0}, "Z'-factor: 0.85   CV cells: 5.0%   CV medium: n/a"},
      // A mean below zero (hand-edited wells) still gives a positive spread.
      {{0.8L, 0.04L, -0.2L, 0.01L}, "Z'-factor: 0.85   CV cells: 5.0%   CV medium: 5.0%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PlateQuality quality = ComputePlateQuality(c.controls, {});
    EXPECT_EQ(PlateQualityText(quality), c.text);
  }
  EXPECT_TRUE(IsPoorPlate(ComputePlateQuality({0.5L, 0, 0.5L, 0}, {})));
  EXPECT_FALSE(IsPoorPlate(ComputePlateQuality({0.8L, 0, 0.1L, 0}, {})));
}

// A control whose wells are all discarded has placeholder zeros, not
// statistics: neither Z' nor its CV comes from them.
TEST(PlateQuality, FullyDiscardedControlGivesNoValues) {
  struct Case {
    const char* label;
    std::vector<int> discarded;  // columns of the control row
    const char* text;
  };
  const Case cases[] = {
      {"all medium wells", {10, 11, 12}, "Z'-factor: n/a   CV cells: 2.0%   CV medium: n/a"},
      {"all cell wells",
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       "Z'-factor: n/a   CV cells: n/a   CV medium: 20.0%"},
      // One medium well left is a real statistic (SD 0).
      {"two medium wells", {10, 12}, "Z'-factor: 0.93   CV cells: 2.0%   CV medium: 0.0%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    AssayState state;
    state.plate = ControlRowPlate(kCells, kMedium);
    for (const int column : c.discarded) state.plate.At(8, column).Discarded = true;
    state.settings.ControlRow = 8;
    state.controls = StatsOf(state.plate, false);
    const PlateQuality quality = ComputePlateQuality(state);
    EXPECT_EQ(PlateQualityText(quality), c.text);
    EXPECT_TRUE(IsPoorPlate(quality) == !quality.ZPrime.has_value());
  }
  // Without a control row nothing is in use.
  AssayState none;
  EXPECT_EQ(PlateQualityText(ComputePlateQuality(none)),
            "Z'-factor: n/a   CV cells: n/a   CV medium: n/a");
}

}  // namespace
}  // namespace milvastrin
