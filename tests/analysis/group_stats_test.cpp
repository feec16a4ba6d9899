#include "analysis/group_stats.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "message_recorder.h"
#include "numeric/float_trap.h"

namespace milvastrin {
namespace {

constexpr double kTol = 1e-15;

// Wells firstColumn..firstColumn+2 of row (both 1-based): a triplet of the
// fixed design.
MeanSD ComputeTripletStats(Plate& plate, int row, int firstColumn, const CalcSettings& settings,
                           const AnalysisContext& context) {
  if (row < 1 || row > kPlateRows || firstColumn < 1 || firstColumn + 2 > kPlateColumns) return {};
  const std::array<WellPosition, kWellsPerTriplet> wells{
      {{row, firstColumn}, {row, firstColumn + 1}, {row, firstColumn + 2}}};
  return ComputeDoseGroupStats(plate, wells, settings, context);
}

TEST(MeanAndSD, SampleStatistics) {
  struct Case {
    std::vector<Extended> values;
    double mean;
    double sd;
  };
  const Case cases[] = {
      {{1.0L, 1.0L, 2.0L}, 4.0 / 3.0, std::sqrt(1.0 / 3.0)},
      {{0.7L}, 0.7, 0.0},
      {{1, 2, 3, 4}, 2.5, std::sqrt(5.0 / 3.0)},
      {{}, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values));
    const MeanSD r = MeanAndSD(c.values);
    EXPECT_NEAR(static_cast<double>(r.Mean), c.mean, kTol);
    EXPECT_NEAR(static_cast<double>(r.SD), c.sd, kTol);
  }
}

// The one-pass SD subtracts N times the squared mean: (N·mean)·mean rounds
// differently, and the cancellation in Q − N·mean² carries that rounding into
// the 15th digit of the SD. Values where the two orders part.
TEST(MeanAndSD, SubtractsNTimesTheSquaredMean) {
  const std::vector<std::vector<Extended>> cases = {
      {0.128L, 0.128L, 0.1305L}, {0.170L, 0.235L, 0.205L},  {0.184L, 0.197L, 0.1930L},
      {0.226L, 0.226L, 0.2285L}, {0.254L, 0.267L, 0.2630L},
  };
  for (const std::vector<Extended>& values : cases) {
    SCOPED_TRACE(::testing::PrintToString(values));
    Extended s = 0;
    Extended q = 0;
    for (const Extended x : values) {
      s += x;
      q += x * x;
    }
    const Extended n = 3;
    const Extended mean = s / n;
    const Extended squaredMean = mean * mean;
    const Extended expected = std::sqrt((q - n * squaredMean) / (n - 1));
    EXPECT_EQ(MeanAndSD(values).SD, expected);
  }
}

// Q − N·mean² of equal values can come out a rounding step below zero; that
// must give an SD of 0, not a trap or NaN.
TEST(MeanAndSD, EqualValuesGiveZeroOrTinySD) {
  int negativeRadicands = 0;
  for (int a = 1; a < 4000; ++a) {
    const Extended v = a / 1000.0L;
    for (const size_t n : {2u, 3u, 9u}) {
      const std::vector<Extended> values(n, v);
      Extended s = 0;
      Extended q = 0;
      for (const Extended x : values) {
        s += x;
        q += x * x;
      }
      const Extended m = s / n;
      if (q - n * (m * m) < 0) ++negativeRadicands;
      const MeanSD r = MeanAndSD(values);
      ASSERT_TRUE(std::isfinite(r.SD)) << "v=" << static_cast<double>(v) << " n=" << n;
      ASSERT_LE(r.SD, 1e-9L * v) << "v=" << static_cast<double>(v) << " n=" << n;
    }
  }
  EXPECT_GT(negativeRadicands, 0) << "the table no longer reaches a negative radicand";
}

struct TripletCase {
  const char* name;
  std::array<Extended, 3> absorbances;
  std::array<bool, 3> discarded;
  int outlierSDs;
  bool discardOutliers;
  double mean;
  double sd;
  std::array<bool, 3> outliers;
};

// Sums past the extended range are the overflow trap, never a NaN radicand
// that would show as an SD of 0.
TEST(MeanAndSD, OverflowingSumsTrap) {
  const std::vector<std::vector<Extended>> cases = {
      {1e3000L, 1, 1},        // Σx² overflows
      {1e2470L, 1e2470L},     // Σx² overflows, both values finite squares apart
      {1e4932L, 1e4932L, 1},  // Σx overflows
      {1e3000L},              // one value: Σx² still overflows
  };
  for (const std::vector<Extended>& values : cases) {
    SCOPED_TRACE(static_cast<double>(values.size()));
    try {
      MeanAndSD(values);
      ADD_FAILURE() << "no trap";
    } catch (const FloatingPointError& e) {
      EXPECT_EQ(e.Kind(), FloatTrapKind::Overflow);
    }
  }
  // Large values within the range keep their statistics.
  const MeanSD large = MeanAndSD(std::vector<Extended>{1e2000L, 3e2000L});
  EXPECT_NEAR(static_cast<double>(large.Mean / 1e2000L), 2, 1e-15);
  EXPECT_NEAR(static_cast<double>(large.SD / 1e2000L), std::sqrt(2.0), 1e-15);
}

TEST(TripletStats, OutlierTestAndRecomputation) {
  const double third = 1.0 / 3.0;
  const TripletCase cases[] = {
      // The 2.0 well lies 0.667 from the mean 1.333, beyond 1 SD (0.577).
      {"1 SD flags the far well", {1, 1, 2}, {}, 1, false, 4.0 / 3.0, std::sqrt(third), {0, 0, 1}},
      {"discarding it leaves the equal wells", {1, 1, 2}, {}, 1, true, 1.0, 0.0, {0, 0, 1}},
      // Three values lie at most 1.155 SD from their mean.
      {"2 SD flags nothing", {1, 1, 2}, {}, 2, true, 4.0 / 3.0, std::sqrt(third), {}},
      {"3 SD flags nothing", {1, 1, 2}, {}, 3, false, 4.0 / 3.0, std::sqrt(third), {}},
      // Mean 2, SD 1: the bounds are exactly 1 and 3, which are not outside.
      {"a value on a bound is kept", {1, 2, 3}, {}, 1, true, 2.0, 1.0, {}},
      {"single well", {0.5L, 9, 9}, {0, 1, 1}, 1, true, 0.5, 0.0, {}},
      // Two values each lie 0.71 SD from their mean.
      {"two wells are never outliers",
       {0.1L, 0, 3},
       {0, 1, 0},
       1,
       true,
       1.55,
       2.9 / std::sqrt(2.0),
       {}},
      {"discarded well is not tested", {1, 1, 2}, {0, 0, 1}, 1, true, 1.0, 0.0, {}},
      {"all discarded", {1, 2, 3}, {1, 1, 1}, 1, true, 0.0, 0.0, {}},
  };
  for (const TripletCase& c : cases) {
    SCOPED_TRACE(c.name);
    Plate plate;
    CalcSettings settings;
    settings.OutlierSDs = c.outlierSDs;
    settings.DiscardOutliers = c.discardOutliers;
    for (int i = 0; i < 3; ++i) {
      plate.At(3, 4 + i).Absorbance = c.absorbances[i];
      plate.At(3, 4 + i).Discarded = c.discarded[i];
    }
    MessageRecorder recorder;
    const MeanSD r = ComputeTripletStats(plate, 3, 4, settings, recorder.Context);
    EXPECT_NEAR(static_cast<double>(r.Mean), c.mean, kTol);
    EXPECT_NEAR(static_cast<double>(r.SD), c.sd, kTol);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(plate.At(3, 4 + i).Outlier, c.outliers[i]) << i;
    const bool allDiscarded = c.discarded == std::array<bool, 3>{true, true, true};
    EXPECT_EQ(recorder.Messages.size(), allDiscarded ? 1u : 0u);
  }
}

TEST(TripletStats, AllDiscardedMessageNamesRowAndColumns) {
  Plate plate;
  plate.RowLetters[6] = "G";
  for (int c = 10; c <= 12; ++c) plate.At(7, c).Discarded = true;
  MessageRecorder recorder;
  const MeanSD r = ComputeTripletStats(plate, 7, 10, CalcSettings{}, recorder.Context);
  EXPECT_EQ(r.Mean, 0);
  EXPECT_EQ(r.SD, 0);
  const std::vector<ReportedMessage> expected{
      {MessageKind::Error,
       "You have manually discarded all values in the triplet [Row: G Columns: 10,11,12]. Unable "
       "to calculate proper mean and SD of absorbances (were set to zero). Please check your "
       "discarded values."}};
  EXPECT_EQ(recorder.Messages, expected);
}

// Equal absorbances whose computed mean is a rounding step off must not flag
// each other as outliers (their SD is 0).
TEST(TripletStats, EqualWellsAreNeverOutliers) {
  CalcSettings settings;
  settings.OutlierSDs = 1;
  settings.DiscardOutliers = true;
  for (int a = 1; a < 4000; ++a) {
    const Extended v = a / 1000.0L;
    Plate plate;
    for (int c = 1; c <= 3; ++c) plate.At(1, c).Absorbance = v;
    MessageRecorder recorder;
    const MeanSD r = ComputeTripletStats(plate, 1, 1, settings, recorder.Context);
    ASSERT_TRUE(recorder.Messages.empty()) << "v=" << static_cast<double>(v);
    for (int c = 1; c <= 3; ++c) ASSERT_FALSE(plate.At(1, c).Outlier) << static_cast<double>(v);
    ASSERT_NEAR(static_cast<double>(r.Mean), static_cast<double>(v), 1e-15);
  }
}

Plate ControlPlate(int row, Extended cells, Extended odd, Extended medium) {
  Plate plate;
  for (int c = 1; c <= 9; ++c) plate.At(row, c).Absorbance = cells;
  plate.At(row, 5).Absorbance = odd;
  for (int c = 10; c <= 12; ++c) plate.At(row, c).Absorbance = medium;
  return plate;
}

// Eight equal wells and one different: the odd well lies 2.67 SD from the mean.
TEST(ControlStats, OddCellWellFlaggedByThreshold) {
  struct Case {
    int outlierSDs;
    bool discard;
    bool flagged;
    double cellsMean;
    double cellsSD;
  };
  const double mean9 = (8 * 0.8 + 1.7) / 9;
  const double sd9 = 0.9 / 3;  // d/√n with d = 0.9, n = 9
  const Case cases[] = {
      {1, false, true, mean9, sd9},
      {2, false, true, mean9, sd9},
      {2, true, true, 0.8, 0.0},
      {3, true, false, mean9, sd9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.outlierSDs << " SD, discard " << c.discard);
    Plate plate = ControlPlate(8, 0.8L, 1.7L, 0.1L);
    CalcSettings settings;
    settings.ControlRow = 8;
    settings.OutlierSDs = c.outlierSDs;
    settings.DiscardOutliers = c.discard;
    MessageRecorder recorder;
    const ControlStats stats = ComputeControlStats(plate, settings, true, recorder.Context);
    EXPECT_NEAR(static_cast<double>(stats.CellsMean), c.cellsMean, kTol);
    EXPECT_NEAR(static_cast<double>(stats.CellsSD), c.cellsSD, kTol);
    EXPECT_NEAR(static_cast<double>(stats.MediumMean), 0.1, kTol);
    EXPECT_EQ(stats.MediumSD, 0);
    for (int col = 1; col <= 12; ++col)
      EXPECT_EQ(plate.At(8, col).Outlier, c.flagged && col == 5) << "column " << col;
    EXPECT_TRUE(recorder.Messages.empty());
  }
}

TEST(ControlStats, DiscardedControlsReportCellsBeforeMedium) {
  Plate plate = ControlPlate(2, 0.8L, 0.8L, 0.1L);
  for (int c = 1; c <= 12; ++c) plate.At(2, c).Discarded = true;
  CalcSettings settings;
  settings.ControlRow = 2;
  MessageRecorder recorder;
  const ControlStats stats = ComputeControlStats(plate, settings, true, recorder.Context);
  EXPECT_EQ(stats.CellsMean, 0);
  EXPECT_EQ(stats.CellsSD, 0);
  EXPECT_EQ(stats.MediumMean, 0);
  EXPECT_EQ(stats.MediumSD, 0);
  const std::string tail =
      ". Unable to calculate proper mean and SD of absorbances (were set to zero). Please check "
      "your discarded values.";
  const std::vector<ReportedMessage> expected{
      {MessageKind::Error, "You have manually discarded all values in the control of cells" + tail},
      {MessageKind::Error,
       "You have manually discarded all values in the control of medium" + tail}};
  EXPECT_EQ(recorder.Messages, expected);

  // Without messages the same values come out and the outlier flags are set.
  Plate quiet = ControlPlate(2, 0.8L, 1.7L, 0.1L);
  for (int c = 10; c <= 12; ++c) quiet.At(2, c).Discarded = true;
  MessageRecorder silent;
  const ControlStats q = ComputeControlStats(quiet, settings, false, silent.Context);
  EXPECT_TRUE(silent.Messages.empty());
  EXPECT_EQ(q.MediumMean, 0);
  EXPECT_TRUE(quiet.At(2, 5).Outlier);
}

TEST(ControlStats, NoControlRowChangesNothing) {
  Plate plate = ControlPlate(1, 0.8L, 1.7L, 0.1L);
  MessageRecorder recorder;
  const ControlStats stats = ComputeControlStats(plate, CalcSettings{}, true, recorder.Context);
  EXPECT_EQ(stats.CellsMean, 0);
  EXPECT_FALSE(plate.At(1, 5).Outlier);
  EXPECT_TRUE(recorder.Messages.empty());
}

}  // namespace
}  // namespace milvastrin
