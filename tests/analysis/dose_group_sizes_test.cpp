// Dose groups of other sizes than the triplet: statistics, outliers and the
// wording of their messages.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/calculation_run.h"
#include "analysis/group_stats.h"
#include "message_recorder.h"

namespace milvastrin {
namespace {

// A lone well's mean is its own absorbance and its SD is zero. With no spread to measure a
// distance against, no outlier is flagged and no message is recorded, even with discarding on.
TEST(DoseGroupSizes, GroupOfOneHasNoSpreadAndNoOutlier) {
  Plate plate;
  plate.At(3, 7).Absorbance = 0.437L;
  CalcSettings settings;
  settings.DiscardOutliers = true;
  MessageRecorder recorder;
  const std::vector<WellPosition> wells{{3, 7}};
  const MeanSD stats = ComputeDoseGroupStats(plate, wells, settings, recorder.Context);
  EXPECT_EQ(stats.Mean, 0.437L);
  EXPECT_EQ(stats.SD, 0);
  EXPECT_FALSE(plate.At(3, 7).Outlier);
  EXPECT_TRUE(recorder.Messages.empty());
}

// Two-pass mean and sample SD, the reference for the program's one pass.
MeanSD Reference(const std::vector<long double>& values) {
  // Two passes: the mean first, then the squared deviations around it. The division by n − 1 gives
  // the sample SD, so at least two values are needed; with one, the divisor is zero.
  long double mean = 0;
  for (long double v : values) mean += v;
  mean /= values.size();
  long double squares = 0;
  for (long double v : values) squares += (v - mean) * (v - mean);
  return {mean, std::sqrt(squares / (values.size() - 1))};
}

// Worked numbers: the mean is 4.41 / 8 = 0.55125 and the sample SD is about 0.1415. The 0.90 well
// then lies about 2.47 SD out and every other well under 0.6 SD, so a 2 SD threshold flags only
// index 4.
TEST(DoseGroupSizes, GroupOfEightFlagsOneOutlierAtTwoSDs) {
  // Column 5 of a 16-row plate, rows 2..9; the well in row 6 lies 2.5 SD
  // from the mean, the others within 1 SD.
  const std::vector<long double> values{0.50L, 0.51L, 0.49L, 0.52L, 0.90L, 0.48L, 0.50L, 0.51L};
  std::vector<WellPosition> wells;
  for (int r = 2; r <= 9; ++r) wells.push_back({r, 5});
  // Both settings flag the same well. Only with discarding is it left out of the mean and SD, so
  // the expected values are recomputed from the wells that remain.
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard);
    Plate plate;
    plate.Rows = kMaxPlateRows;
    plate.Columns = kMaxPlateColumns;
    for (size_t i = 0; i < wells.size(); ++i)
      plate.At(wells[i].Row, wells[i].Column).Absorbance = values[i];
    CalcSettings settings;
    settings.OutlierSDs = 2;
    settings.DiscardOutliers = discard;
    MessageRecorder recorder;
    const MeanSD stats = ComputeDoseGroupStats(plate, wells, settings, recorder.Context);

    for (size_t i = 0; i < wells.size(); ++i)
      EXPECT_EQ(plate.At(wells[i].Row, wells[i].Column).Outlier, i == 4) << i;
    std::vector<long double> kept = values;
    // Index 4 is row 6, the 0.90 well.
    if (discard) kept.erase(kept.begin() + 4);
    const MeanSD expected = Reference(kept);
    EXPECT_NEAR(static_cast<double>(stats.Mean), static_cast<double>(expected.Mean), 1e-15);
    EXPECT_NEAR(static_cast<double>(stats.SD), static_cast<double>(expected.SD), 1e-15);
    EXPECT_TRUE(recorder.Messages.empty());
  }
}

TEST(DoseGroupSizes, FullyDiscardedGroupsAreNamedByTheirWells) {
  const std::string tail =
      ". Unable to calculate proper mean and SD of absorbances (were set to zero). Please check "
      "your discarded values.";
  struct Case {
    std::vector<WellPosition> wells;
    std::string named;
  };
  // Wells sharing one row are named by row letter and columns (row 2 is B, row 14 is N), and other
  // groups by their wells. Three wells are called a triplet and any other count a group.
  const Case cases[] = {
      {{{2, 2}, {2, 3}}, "the group [Row: B Columns: 2,3]"},
      {{{2, 2}, {3, 2}}, "the group [Wells: B2,C2]"},
      {{{14, 20}, {14, 21}, {14, 22}, {14, 23}}, "the group [Row: N Columns: 20,21,22,23]"},
      {{{5, 1}, {5, 2}, {6, 1}}, "the triplet [Wells: E1,E2,F1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    Plate plate;
    // With every well discarded no value remains, so the mean is expected to be zero and exactly
    // one error message to be recorded.
    for (const WellPosition& w : c.wells) plate.At(w.Row, w.Column).Discarded = true;
    MessageRecorder recorder;
    const MeanSD stats = ComputeDoseGroupStats(plate, c.wells, CalcSettings{}, recorder.Context);
    EXPECT_EQ(stats.Mean, 0);
    EXPECT_EQ(
        recorder.Messages,
        (std::vector<ReportedMessage>{
            {MessageKind::Error, "You have manually discarded all values in " + c.named + tail}}));
  }
}

TEST(DoseGroupSizes, InhibitionWarningNamesTheDuplicateGroup) {
  // Controls in row A; dose 2 of the duplicate compound lies below the medium.
  Plate plate;
  PlateLayout layout;
  for (int c = 1; c <= 4; ++c) {
    layout.CellsWells.push_back({1, c});
    plate.At(1, c).Absorbance = 1;
  }
  for (int c = 5; c <= 6; ++c) {
    layout.MediumWells.push_back({1, c});
    plate.At(1, c).Absorbance = 0.2L;
  }
  CompoundLayout compound;
  compound.Name = "Dup";
  const Extended absorbances[] = {0.3L, 0.1L, 0.6L};
  for (int d = 0; d < 3; ++d) {
    // Doses 100, 10 and 1 each occupy two adjacent wells of row B, so the group at dose 10 is
    // group number 2.
    compound.Doses.push_back({100 / std::pow(10.0L, d), {{2, 2 * d + 1}, {2, 2 * d + 2}}});
    plate.At(2, 2 * d + 1).Absorbance = plate.At(2, 2 * d + 2).Absorbance = absorbances[d];
  }
  layout.Compounds = {compound};
  CalcSettings settings;
  settings.Method = CalcMethod::TwoPoint;
  ControlStats controls;
  std::vector<CompoundResult> results;
  MessageRecorder recorder;
  // The calculation fills the controls and results it is given.
  const RunOutput output =
      RunCalculation(plate, settings, layout, controls, results, recorder.Context);
  ASSERT_TRUE(output.Completed);
  // Worked numbers: cells average 1 and medium 0.2, so the dose-10 absorbance of 0.1 gives (1 −
  // 0.1) / (1 − 0.2) = 112.5 % inhibition. That exceeds 100 %, so the run warns and clamps it.
  EXPECT_EQ(
      recorder.Messages,
      (std::vector<ReportedMessage>{
          {MessageKind::Warning,
           "Percent of inhibition for \"Dup\" (Group number 2) is 112.50%. Value has been set "
           "to 100%. Check your plate, control data is probably invalid. It could also be "
           "caused by manually discarding all values in the group."}}));
  EXPECT_EQ(results[0].Doses[1].Inhibition, 100);
}

}  // namespace
}  // namespace milvastrin
