/*
 * Exercises RunCalculation end to end on plates built here. Each plate has a control row H, with
 * cell controls in columns 1-9 and medium controls in 10-12, and compound rows whose four doses
 * each fill a triplet of wells. Each test fills CalcSettings and a results vector, then checks the
 * returned RunOutput texts and flags and the CompoundResult records. Where order matters, it also
 * checks the messages and progress that come back through the AnalysisContext callbacks. The cases
 * cover runs refused before any work, clamping and exclusion of wells, the order of messages, a
 * linear regression worked by hand, traps that end a run part way, a screen where failing
 * compounds must not change sound ones, and seed reproducibility.
 */
#include "analysis/calculation_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace milvastrin {
namespace {

// MakePlate writes the controls into this row and TwoPointSettings points ControlRow at it, so
// compound rows in these tests must use other rows.
constexpr int kControl = 8;  // row H

// Records messages and progress labels in one log, so their order shows.
struct Recorder {
  // Errors, warnings and progress labels all go into this one log with a prefix, so a test can
  // compare their exact interleaving.
  std::vector<std::string> log;
  // Kept beside the log so tests can check each message's kind without parsing the prefix.
  std::vector<ReportedMessage> messages;
  // Progress positions stay out of the log because they are checked on their own.
  std::vector<int> positions;

  // The callbacks capture this, so the Recorder must outlive the run and must not move while the
  // context is in use. Seed and Threads are fixed so every test passes the same values.
  AnalysisContext Context() {
    AnalysisContext context;
    context.ReportMessage = [this](MessageKind kind, const std::string& text) {
      messages.push_back({kind, text});
      // Any kind other than Error is logged as a warning.
      log.push_back((kind == MessageKind::Error ? "error: " : "warning: ") + text);
    };
    context.SetProgressLabel = [this](const std::string& text) { log.push_back("label: " + text); };
    context.ReportProgress = [this](int position) { positions.push_back(position); };
    context.Seed = 7;
    context.Threads = 1;
    return context;
  }
};

// Control row H: cells 1.0, medium 0.2, so a well's inhibition is 125 · (1 − A).
Plate MakePlate() {
  // Worked: inhibition = 100 · (1 − A)/(1.0 − 0.2), so a well at A = 0.28 gives 125 · 0.72 = 90 %.
  Plate plate;
  for (int c = 1; c <= 9; ++c) plate.At(kControl, c).Absorbance = 1.0L;
  for (int c = 10; c <= 12; ++c) plate.At(kControl, c).Absorbance = 0.2L;
  return plate;
}

// Dose d fills columns 3d−2 to 3d; for dose 2 that is columns 4, 5 and 6.
void SetTriplet(Plate& plate, int row, int dose, Extended a, Extended b, Extended c) {
  plate.At(row, 3 * dose - 2).Absorbance = a;
  plate.At(row, 3 * dose - 1).Absorbance = b;
  plate.At(row, 3 * dose).Absorbance = c;
}

// All three wells of a dose get the same value, so each triplet's SD is zero. absorbances[0] is
// dose 1, columns 1-3.
void SetRow(Plate& plate, int row, std::array<Extended, 4> absorbances) {
  for (int d = 1; d <= 4; ++d) {
    const Extended a = absorbances[static_cast<size_t>(d - 1)];
    SetTriplet(plate, row, d, a, a, a);
  }
}

// Baseline settings for most tests: controls in row H, the two-point method and a linear dose
// scale. Tests override Method or XScale where needed.
CalcSettings TwoPointSettings() {
  CalcSettings settings;
  settings.ControlRow = kControl;
  settings.Method = CalcMethod::TwoPoint;
  settings.XScale = DoseScale::Linear;
  return settings;
}

// Rows are 1-based here and CompoundRows is 0-based. The doses text lists dose 1 first, so "1000;
// 100; 10; 1" puts 1000 in columns 1-3.
void EnableRow(CalcSettings& settings, int row, const std::string& name, const std::string& doses) {
  settings.CompoundRows[static_cast<size_t>(row - 1)] = {true, name, doses};
}

// Builds the expected error for a fully discarded triplet. ("A", 4) gives "Columns: 4,5,6".
std::string DiscardedTripletText(const std::string& row, int first) {
  return "You have manually discarded all values in the triplet [Row: " + row +
         " Columns: " + std::to_string(first) + "," + std::to_string(first + 1) + "," +
         std::to_string(first + 2) +
         "]. Unable to calculate proper mean and SD of absorbances (were set to zero). Please "
         "check your discarded values.";
}

// ControlRow 0 names no control row. The run sets an empty label, reports position 0 and one
// error, then returns. The stale Outlier flag is still cleared, so that clearing happens before
// the check.
TEST(RunCalculation, NoControlRowGivesOneMessageAndStops) {
  Plate plate = MakePlate();
  plate.At(2, 5).Outlier = true;
  CalcSettings settings = TwoPointSettings();
  settings.ControlRow = 0;
  EnableRow(settings, 1, "Cmp", "1000; 100; 10; 1");
  // Every field holds 9 so that any write by the run would show.
  ControlStats controls{.CellsMean = 9, .CellsSD = 9, .MediumMean = 9, .MediumSD = 9};
  std::vector<CompoundResult> results(kPlateRows);
  Recorder recorder;

  const RunOutput output = RunCalculation(plate, settings, controls, results, recorder.Context());

  EXPECT_FALSE(output.Completed);
  EXPECT_FALSE(output.EnablePrint);
  EXPECT_EQ(recorder.log,
            (std::vector<std::string>{"label: ",
                                      "error: Specify row for control of cells and the medium!"}));
  EXPECT_EQ(recorder.positions, std::vector<int>{0});
  EXPECT_FALSE(plate.At(2, 5).Outlier);
  EXPECT_EQ(controls.CellsMean, 9);
  EXPECT_TRUE(results[0].Name.empty());
  EXPECT_FALSE(output.Rows[0].Visible);
}

// Every enabled row is checked before stopping, in row order. A row missing both fields gets the
// name error first. Disabled rows with empty fields raise nothing.
TEST(RunCalculation, RowChecksReportEveryFailedRowInOrder) {
  struct Case {
    const char* label;
    std::vector<CompoundRow> rows;  // rows A.. in order
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"name and doses missing in two rows",
       {{false, "", ""}, {true, "", "1000; 100; 10; 1"}, {false, "", ""}, {true, "Y", ""}},
       {"Specify compound name for row B!", "Specify highest compound concentration for row D!"}},
      {"both missing in one row",
       {{true, "X", "1; 2; 3; 4"}, {false, "", ""}, {true, "", ""}},
       {"Specify compound name for row C!", "Specify highest compound concentration for row C!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Plate plate = MakePlate();
    CalcSettings settings = TwoPointSettings();
    // Rows past the case's list keep the CalcSettings defaults.
    for (size_t i = 0; i < c.rows.size(); ++i) settings.CompoundRows[i] = c.rows[i];
    ControlStats controls{.CellsMean = 9, .CellsSD = 9, .MediumMean = 9, .MediumSD = 9};
    std::vector<CompoundResult> results(kPlateRows);
    Recorder recorder;
    const RunOutput output = RunCalculation(plate, settings, controls, results, recorder.Context());
    EXPECT_FALSE(output.Completed);
    std::vector<std::string> texts;
    for (const ReportedMessage& m : recorder.messages) {
      EXPECT_EQ(m.Kind, MessageKind::Error);
      texts.push_back(m.Text);
    }
    EXPECT_EQ(texts, c.messages);
    // These sentinels show the run stopped before the control statistics were computed.
    EXPECT_EQ(controls.CellsMean, 9);  // no statistics computed
    EXPECT_TRUE(results[0].Name.empty());
  }
}

// A single enabled row on the two-point method. The disabled row B must keep its earlier record,
// and the stale values in row A must be reset.
TEST(RunCalculation, FillsEnabledRowsAndTheirTexts) {
  Plate plate = MakePlate();
  SetRow(plate, 1, {0.28L, 0.52L, 0.68L, 0.92L});  // 90, 60, 40, 10 %
  plate.At(2, 1).Outlier = true;                   // left from an earlier run
  CalcSettings settings = TwoPointSettings();
  // The record echoes ICType. MethodUsed is 1 for the two-point method.
  settings.ICType = 1;
  EnableRow(settings, 1, "Cmp", "1000; 100; 10; 1");
  settings.CompoundRows[1] = {false, "", ""};
  ControlStats controls;
  std::vector<CompoundResult> results(kPlateRows);
  // These stale values are expected back as 0, so the run resets the whole record, not just the
  // fields it computes.
  results[0].CILow = 7;
  results[0].FitR2 = 7;
  results[0].X50 = 7;
  results[1].Name = "earlier";
  Recorder recorder;

  const RunOutput output = RunCalculation(plate, settings, controls, results, recorder.Context());

  ASSERT_TRUE(output.Completed);
  EXPECT_TRUE(output.EnablePrint);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"label: ", "label: Estimating IC50 for Cmp"}));
  EXPECT_FALSE(plate.At(2, 1).Outlier);
  const CompoundResult& record = results[0];
  EXPECT_EQ(record.Name, "Cmp");
  EXPECT_EQ(record.ICType, 1);
  EXPECT_EQ(record.MethodUsed, 1);
  EXPECT_EQ(record.CILow, 0);
  EXPECT_EQ(record.FitR2, 0);
  EXPECT_EQ(record.X50, 0);
  // Each dose mean and each of its three wells should match, because all wells of a dose are
  // equal. Well k of dose d is point 3d + k.
  const double inhibitions[] = {90, 60, 40, 10};
  const double doses[] = {1000, 100, 10, 1};
  for (size_t d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    EXPECT_NEAR(static_cast<double>(record.Doses[d].Inhibition), inhibitions[d], 1e-12);
    EXPECT_EQ(record.Doses[d].Concentration, doses[d]);
    for (size_t k = 0; k < 3; ++k) {
      const size_t p = 3 * d + k;
      EXPECT_EQ(record.Doses[d].WellInhibition[k], record.Points[p].Inhibition);
      EXPECT_NEAR(static_cast<double>(record.Points[p].Inhibition), inhibitions[d], 1e-12);
      EXPECT_EQ(record.Points[p].Concentration, doses[d]);
      EXPECT_TRUE(record.PointUsed[p]);
    }
  }
  // Pair (60, 40) on linear doses: 10 + 90 · 10/20.
  EXPECT_NEAR(static_cast<double>(record.IC50), 55.0, 1e-9);

  // Three decimals with the SD after "±". The SDs are 0 because MakePlate gives each control group
  // equal wells.
  EXPECT_EQ(output.CellsLabel, "Control of cells:   1.000 ± 0.000");
  EXPECT_EQ(output.MediumLabel, "Control of medium:   0.200 ± 0.000");
  EXPECT_EQ(output.MethodLabel, "Method: Simple (two points)");
  EXPECT_TRUE(output.Rows[0].Visible);
  EXPECT_EQ(output.Rows[0].Title, "Cmp");
  EXPECT_EQ(output.Rows[0].IC50Text, "IC50: 55.00 ug/ml");
  EXPECT_EQ(output.Rows[0].IntervalText, "");
  // Grid row 1 holds the first dose: its concentration, then mean absorbance ± SD, then inhibition
  // to two decimals.
  EXPECT_EQ(output.Rows[0].Grid[1][0], "1000");
  EXPECT_EQ(output.Rows[0].Grid[1][1], "0.280 ± 0.000");
  EXPECT_EQ(output.Rows[0].Grid[1][2], "90.00");
  for (size_t i = 1; i < kPlateRows; ++i) EXPECT_FALSE(output.Rows[i].Visible);
  // Disabled rows are not written at all.
  EXPECT_EQ(results[1].Name, "earlier");
}

// A mean inhibition above 100 is clamped to 100 with a warning. A value below 0 becomes 0 with no
// message.
TEST(RunCalculation, ClampsInhibitionsAndWarnsAboveHundred) {
  Plate plate = MakePlate();
  SetTriplet(plate, 1, 1, 0.1L, 0.1L, 0.1L);  // below the medium: 112.5 %
  SetTriplet(plate, 1, 2, 1.2L, 1.2L, 1.2L);  // above the cells: −25 %
  // That well alone is 112.5 % and clamps to 100 silently. The triplet mean absorbance is about
  // 0.433, or about 70.8 %, so the triplet raises no warning.
  SetTriplet(plate, 1, 3, 0.6L, 0.6L, 0.1L);  // one well below the medium
  SetTriplet(plate, 1, 4, 0.6L, 0.6L, 0.6L);
  CalcSettings settings = TwoPointSettings();
  EnableRow(settings, 1, "Drug \"X\"", "1000; 100; 10; 1");
  ControlStats controls;
  std::vector<CompoundResult> results(kPlateRows);
  Recorder recorder;

  RunCalculation(plate, settings, controls, results, recorder.Context());

  // Exactly one message, for dose 1. The negative dose 2 raises nothing.
  ASSERT_EQ(recorder.messages.size(), 1u);
  EXPECT_EQ(
      recorder.messages[0],
      (ReportedMessage{MessageKind::Warning, InhibitionAbove100Text("Drug \"X\"", 1, 112.5L)}));
  EXPECT_NE(recorder.messages[0].Text.find("(Triplet number 1) is 112.50%."), std::string::npos);
  const CompoundResult& record = results[0];
  EXPECT_EQ(record.Doses[0].Inhibition, 100);
  EXPECT_EQ(record.Doses[1].Inhibition, 0);
  EXPECT_EQ(record.Points[0].Inhibition, 100);
  EXPECT_EQ(record.Points[3].Inhibition, 0);
  EXPECT_EQ(record.Doses[1].WellInhibition[0], 0);
  EXPECT_EQ(record.Points[8].Inhibition, 100);  // single well below the medium, no message
  // 125 · (1 − 0.6) = 50.
  EXPECT_NEAR(static_cast<double>(record.Points[6].Inhibition), 50.0, 1e-12);
}

// Runs once keeping and once discarding outliers. Detection is the same in both runs; only whether
// the flagged well counts changes.
TEST(RunCalculation, ExcludedWellsKeepTheirPointButAreNotUsed) {
  for (const bool discardOutliers : {false, true}) {
    SCOPED_TRACE(discardOutliers);
    Plate plate = MakePlate();
    SetRow(plate, 1, {0.28L, 0.52L, 0.6L, 0.92L});
    // Column 5 is the second well of dose 2, so it maps to WellInhibition[1] and point 4.
    plate.At(1, 5).Discarded = true;
    // With the mean at 0.7, the 0.9 well lies 0.2 away and the 0.6 wells lie 0.1 away, so only 0.9
    // passes a limit of one SD. 0.9 gives 125 · 0.1 = 12.5 %.
    plate.At(1, 9).Absorbance = 0.9L;  // 0.6, 0.6, 0.9: an outlier at 1 SD
    CalcSettings settings = TwoPointSettings();
    settings.OutlierSDs = 1;
    settings.DiscardOutliers = discardOutliers;
    EnableRow(settings, 1, "Cmp", "1000; 100; 10; 1");
    ControlStats controls;
    std::vector<CompoundResult> results(kPlateRows);
    Recorder recorder;

    RunCalculation(plate, settings, controls, results, recorder.Context());

    const CompoundResult& record = results[0];
    // The flag is set on the plate even when the outlier is kept.
    EXPECT_TRUE(plate.At(1, 9).Outlier);
    EXPECT_TRUE(plate.At(1, 5).Discarded);
    // An excluded well shows −1 in its dose's WellInhibition, yet its point keeps the computed
    // inhibition with PointUsed false.
    EXPECT_EQ(record.Doses[1].WellInhibition[1], -1);
    EXPECT_FALSE(record.PointUsed[4]);
    EXPECT_NEAR(static_cast<double>(record.Points[4].Inhibition), 60.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(record.Points[8].Inhibition), 12.5, 1e-12);
    EXPECT_EQ(record.PointUsed[8], !discardOutliers);
    EXPECT_EQ(record.Doses[2].WellInhibition[2],
              discardOutliers ? -1 : record.Points[8].Inhibition);
    // Discarding the outlier drops the dose mean from (0.6 + 0.6 + 0.9)/3 = 0.7 to 0.6.
    EXPECT_NEAR(static_cast<double>(record.Doses[2].Mean), discardOutliers ? 0.6 : 0.7, 1e-12);
  }
}

// For each row, the checks made while preparing it (warnings, discarded triplets) come before its
// label and estimate. Rows are handled one after another.
TEST(RunCalculation, MessagesFollowTheOrderOfTheWork) {
  Plate plate = MakePlate();
  // With the medium mean at 0, inhibition becomes 100 · (1 − A). Dose 1 of row A at −0.1 then
  // gives 110 %, hence the warning.
  for (int c = 10; c <= 12; ++c) plate.At(kControl, c).Discarded = true;  // medium mean 0
  SetRow(plate, 1, {-0.1L, 0.5L, 1.0L, 1.0L});
  for (int c = 4; c <= 6; ++c) plate.At(1, c).Discarded = true;
  SetRow(plate, 2, {1.0L, 1.0L, 1.0L, 1.0L});
  for (int c = 10; c <= 12; ++c) plate.At(2, c).Discarded = true;
  CalcSettings settings = TwoPointSettings();
  settings.Method = CalcMethod::LinearRegression;
  EnableRow(settings, 1, "Cmp", "1000; 100; 10; 1");
  EnableRow(settings, 2, "Other", "1000; 100; 10; 1");
  ControlStats controls;
  std::vector<CompoundResult> results(kPlateRows);
  Recorder recorder;

  const RunOutput output = RunCalculation(plate, settings, controls, results, recorder.Context());

  EXPECT_TRUE(output.Completed);
  const std::vector<std::string> expected{
      "label: ",
      "error: You have manually discarded all values in the control of medium. Unable to "
      "calculate proper mean and SD of absorbances (were set to zero). Please check your "
      "discarded values.",
      "warning: " + InhibitionAbove100Text("Cmp", 1, 110),
      "error: " + DiscardedTripletText("A", 4),
      "label: Estimating IC50 for Cmp",
      "error: Linear regression failed for Cmp",
      "error: " + DiscardedTripletText("B", 10),
      "label: Estimating IC50 for Other",
      "error: Linear regression failed for Other",
  };
  EXPECT_EQ(recorder.log, expected);
  // A failed estimate shows "unavailable" and an interval of 0, 0.
  EXPECT_EQ(output.Rows[0].IC50Text, "IC50 (Abs.): unavailable");
  EXPECT_EQ(output.Rows[0].IntervalText, "95% CI:  0, 0");
  EXPECT_EQ(output.MediumLabel, "Control of medium:   0.000 ± 0.000");
}

TEST(RunCalculation, LinearRegressionOnTheWorkedExample) {
  Plate plate = MakePlate();
  // Doses 1000, 100, 10 and 1 get 90, 60, 40 and 10 %.
  for (int c = 10; c <= 12; ++c) plate.At(kControl, c).Absorbance = 0;  // inhibition 100 − 100 A
  SetRow(plate, 3, {0.1L, 0.4L, 0.6L, 0.9L});
  CalcSettings settings = TwoPointSettings();
  settings.Method = CalcMethod::LinearRegression;
  EnableRow(settings, 3, "Cmp", "1000; 100; 10; 1");
  ControlStats controls;
  std::vector<CompoundResult> results(kPlateRows);
  Recorder recorder;

  const RunOutput output = RunCalculation(plate, settings, controls, results, recorder.Context());

  EXPECT_TRUE(recorder.messages.empty());
  const CompoundResult& record = results[2];
  // Independent least squares of the twelve points: slope 0.0582449, r² 0.699967.
  EXPECT_NEAR(static_cast<double>(record.IC50), 277.75, 1e-9);
  EXPECT_NEAR(static_cast<double>(record.Slope), 0.05824489154454804, 1e-12);
  EXPECT_NEAR(static_cast<double>(record.Intercept), 33.82248137350179, 1e-10);
  EXPECT_EQ(record.ResponseLevel, 50);
  EXPECT_LT(record.CILow, record.IC50);
  EXPECT_GT(record.CIHigh, record.IC50);
  // With regression, the title adds r² to three decimals.
  EXPECT_EQ(output.Rows[2].Title, "Cmp, r2=0.700");
  EXPECT_EQ(output.Rows[2].IC50Text, "IC50 (Abs.): 277.75 ug/ml");
  // rfind with position 0 checks only the prefix, since the bounds come from resampling.
  EXPECT_EQ(output.Rows[2].IntervalText.rfind("95% CI:  ", 0), 0u);
  EXPECT_EQ(output.MethodLabel, "Method: Linear regression");
}

// With every control discarded, both means are 0. Their difference, the divisor of every
// inhibition, is then 0, and the run ends with this trap's text as StopError.
TEST(RunCalculation, EqualControlMeansEndTheRunWithDivisionByZero) {
  Plate plate = MakePlate();
  for (int c = 1; c <= 12; ++c) plate.At(kControl, c).Discarded = true;
  SetRow(plate, 1, {0.28L, 0.52L, 0.68L, 0.92L});
  CalcSettings settings = TwoPointSettings();
  EnableRow(settings, 1, "Cmp", "1000; 100; 10; 1");
  ControlStats controls{.CellsMean = 9, .CellsSD = 9, .MediumMean = 9, .MediumSD = 9};
  std::vector<CompoundResult> results(kPlateRows);
  results[0].IC50 = 42;
  Recorder recorder;

  const RunOutput output = RunCalculation(plate, settings, controls, results, recorder.Context());
  EXPECT_EQ(output.StopError, "Division by zero");
  EXPECT_FALSE(output.Completed);
  EXPECT_FALSE(output.RowFinished[0]);
  EXPECT_FALSE(output.Rows[0].Visible);
  // Cells are reported before medium.
  ASSERT_EQ(recorder.messages.size(), 2u);
  EXPECT_NE(recorder.messages[0].Text.find("control of cells"), std::string::npos);
  EXPECT_NE(recorder.messages[1].Text.find("control of medium"), std::string::npos);
  EXPECT_EQ(controls.CellsMean, 0);
  EXPECT_EQ(controls.MediumMean, 0);
  // What the run wrote before the trap stays.
  EXPECT_EQ(results[0].Name, "Cmp");
  // The dose mean absorbances were written before the trap, while IC50 keeps its earlier 42.
  // Records can therefore be left half-filled when a run stops.
  EXPECT_NEAR(static_cast<double>(results[0].Doses[0].Mean), 0.28, 1e-12);
  EXPECT_EQ(results[0].IC50, 42);
}

TEST(RunCalculation, DoseWordThatIsNotANumberEndsTheRun) {
  Plate plate = MakePlate();
  SetRow(plate, 1, {0.28L, 0.52L, 0.68L, 0.92L});
  SetRow(plate, 2, {0.28L, 0.52L, 0.68L, 0.92L});
  CalcSettings settings = TwoPointSettings();
  EnableRow(settings, 1, "First", "1000; 100; 10; 1");
  // The second word holds a letter O. Doses are parsed row by row during the run, so row A
  // finishes first.
  EnableRow(settings, 2, "Second", "1000; 1O0; 10; 1");
  ControlStats controls;
  std::vector<CompoundResult> results(kPlateRows);
  Recorder recorder;

  const RunOutput output = RunCalculation(plate, settings, controls, results, recorder.Context());
  EXPECT_EQ(output.StopError, "\"1O0\" is an invalid float");
  EXPECT_FALSE(output.Completed);
  EXPECT_FALSE(output.EnablePrint);
  // The row finished before the error keeps its record and texts.
  EXPECT_EQ(output.RowFinished,
            (std::vector<bool>{true, false, false, false, false, false, false, false}));
  EXPECT_TRUE(output.Rows[0].Visible);
  EXPECT_EQ(output.Rows[0].IC50Text, "IC50: 55.00 ug/ml");
  EXPECT_FALSE(output.Rows[1].Visible);
  EXPECT_EQ(output.CellsLabel, "Control of cells:   1.000 ± 0.000");
  EXPECT_NEAR(static_cast<double>(results[0].IC50), 55.0, 1e-9);
  EXPECT_TRUE(results[1].Name.empty());
  // The failing row gets no name and no dose means.
  EXPECT_EQ(results[1].Doses[0].Mean, 0);
}

}  // namespace
}  // namespace milvastrin

namespace milvastrin {
namespace {

// Well inhibitions at the doses 1000, 100, 10, 1 (three wells each) against
// the controls of MakePlate: absorbance 1 − I/125.
void SetInhibitions(Plate& plate, int row, const std::array<Extended, 12>& inhibitions) {
  // Inverse of 125 · (1 − A): 90 % gives 0.28. Column c takes inhibitions[c − 1], so entries 0-2
  // belong to dose 1000.
  for (int c = 1; c <= 12; ++c)
    plate.At(row, c).Absorbance = 1 - inhibitions[static_cast<size_t>(c - 1)] / 125;
}

// A screen compound: its 1-based plate row, its name, and one inhibition per well in column order.
struct Compound {
  int row;
  const char* name;
  std::array<Extended, 12> inhibitions;
};

// Two sound compounds around weak and inactive ones: inhibitions of 3-13 %
// rising slowly with dose, none at all, and responses symmetric in the dose
// (a straight line of slope exactly 0).
const Compound kScreen[] = {
    {1, "Good", {90, 88, 92, 60, 62, 58, 40, 41, 39, 10, 9, 11}},
    {2, "Weak", {13, 7, 10, 5, 12, 8, 9, 3, 6, 4, 8, 3}},
    {3, "Inactive", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {4, "Weak2", {11, 5, 13, 8, 3, 12, 9, 4, 7, 6, 10, 3}},
    {5, "Good2", {95, 93, 94, 75, 70, 72, 30, 35, 33, 8, 6, 7}},
    {6, "Flat", {40, 40, 40, 70, 70, 70, 70, 70, 70, 40, 40, 40}},
};

// Results are sized to every plate row because the run indexes them by row.
struct ScreenRun {
  RunOutput output;
  std::vector<CompoundResult> results = std::vector<CompoundResult>(kPlateRows);
};

// The wells of all six compounds are always written, and only enabling differs, so runs with
// onlyGood true and false see the same plate. The context has no callbacks, so messages are read
// from output.RowMessages.
ScreenRun RunScreen(CalcMethod method, DoseScale xScale, uint64_t seed, bool onlyGood) {
  Plate plate = MakePlate();
  CalcSettings settings = TwoPointSettings();
  settings.Method = method;
  settings.XScale = xScale;
  for (const Compound& c : kScreen) {
    SetInhibitions(plate, c.row, c.inhibitions);
    // Matches both "Good" and "Good2".
    if (!onlyGood || std::string(c.name).starts_with("Good"))
      EnableRow(settings, c.row, c.name, "1000; 100; 10; 1");
  }
  ControlStats controls;
  ScreenRun run;
  AnalysisContext context;
  context.Seed = seed;
  run.output = RunCalculation(plate, settings, controls, run.results, context);
  return run;
}

// A trap inside one compound's estimate fails that estimate or its interval;
// the run completes, and the sound compounds come out as in a run without
// the others.
TEST(RunCalculation, WeakCompoundsDoNotStopTheRun) {
  const std::string linearBootstrap =
      "Bootstrapping failed. 95% CI for IC50 will not be estimated.";
  struct Case {
    CalcMethod method;
    DoseScale xScale;
    uint64_t seed;
    // The messages of rows B, C, D and F (Weak, Inactive, Weak2, Flat).
    std::array<std::vector<std::string>, 4> messages;
    // When false, Weak2's interval is expected as 0, 0 while its IC50 stays.
    bool weak2Interval;  // Weak2's bootstrap did not fail
  };
  const Case cases[] = {
      // Weak2's refits give an interval past the range of the dose scale:
      // the overflow fails its bootstrap only.
      {CalcMethod::LinearRegression,
       DoseScale::Log10,
       2,
       {{{},
         {"Linear regression failed for Inactive"},
         {linearBootstrap},
         {"Linear regression failed for Flat"}}},
       false},
      {CalcMethod::LinearRegression,
       DoseScale::Log10,
       3,
       {{{},
         {"Linear regression failed for Inactive"},
         {linearBootstrap},
         {"Linear regression failed for Flat"}}},
       false},
      {CalcMethod::LinearRegression,
       DoseScale::Log10,
       1,
       {{{}, {"Linear regression failed for Inactive"}, {}, {"Linear regression failed for Flat"}}},
       true},
      {CalcMethod::NonlinearRegression,
       DoseScale::Linear,
       1,
       {{{"Nonlinear regression failed for Weak"},
         {"Nonlinear regression failed for Inactive"},
         {"Nonlinear regression failed for Weak2"},
         {"Bootstrapping failed for compound Flat. 95% CI for its IC50 will not be estimated. "
          "This is probably due to poor data quality, repeating test is recommended."}}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.method) << " seed " << c.seed);
    const ScreenRun all = RunScreen(c.method, c.xScale, c.seed, false);
    EXPECT_TRUE(all.output.Completed);
    EXPECT_EQ(all.output.StopError, "");
    // The run reports back the seed it was given.
    EXPECT_EQ(all.output.Seed, c.seed);
    const ScreenRun good = RunScreen(c.method, c.xScale, c.seed, true);
    for (const int row : {1, 5}) {
      const CompoundResult& a = all.results[static_cast<size_t>(row - 1)];
      const CompoundResult& b = good.results[static_cast<size_t>(row - 1)];
      EXPECT_GT(a.IC50, 0);
      // Exact equality means the sound rows' estimates and intervals must not depend on which
      // other rows took part.
      EXPECT_EQ(a.IC50, b.IC50);
      EXPECT_EQ(a.CILow, b.CILow);
      EXPECT_EQ(a.CIHigh, b.CIHigh);
      EXPECT_EQ(all.output.Rows[static_cast<size_t>(row - 1)].IntervalText,
                good.output.Rows[static_cast<size_t>(row - 1)].IntervalText);
    }
    const int rows[] = {2, 3, 4, 6};
    for (size_t k = 0; k < 4; ++k) {
      const auto i = static_cast<size_t>(rows[k] - 1);
      std::vector<std::string> texts;
      for (const ReportedMessage& m : all.output.RowMessages[i]) texts.push_back(m.Text);
      EXPECT_EQ(texts, c.messages[k]) << "row " << rows[k];
      EXPECT_TRUE(all.output.RowFinished[i]);
      // A failed estimate leaves no IC50 and no interval; a failed bootstrap
      // keeps the IC50 of the main fit.
      const CompoundResult& r = all.results[i];
      // A regression failure is recognised from the row's first message. A bootstrap failure alone
      // keeps the IC50.
      const bool estimateFailed =
          !texts.empty() && texts[0].find("regression failed") != std::string::npos;
      if (estimateFailed) {
        EXPECT_EQ(r.IC50, 0);
      }
      if (estimateFailed || (rows[k] == 4 && !c.weak2Interval)) {
        EXPECT_EQ(r.CILow, 0);
        EXPECT_EQ(r.CIHigh, 0);
      }
    }
    // Only under linear regression does Weak2 keep a main fit; in the nonlinear case its
    // regression fails.
    if (c.method == CalcMethod::LinearRegression) {
      const CompoundResult& weak2 = all.results[3];
      EXPECT_GT(weak2.IC50, 0);  // kept when only its interval failed
      EXPECT_EQ(weak2.CILow != 0, c.weak2Interval);
    }
  }
}

// The seed a run drew from the clock, given back, gives every interval again.
TEST(RunCalculation, DrawnSeedReproducesTheIntervals) {
  Plate plate = MakePlate();
  CalcSettings settings = TwoPointSettings();
  settings.Method = CalcMethod::LinearRegression;
  settings.XScale = DoseScale::Log10;
  for (const Compound& c : kScreen) {
    SetInhibitions(plate, c.row, c.inhibitions);
    if (c.row == 1 || c.row == 5) EnableRow(settings, c.row, c.name, "1000; 100; 10; 1");
  }
  ControlStats controls;
  std::vector<CompoundResult> drawn(kPlateRows);
  // The default context supplies no seed, so the run draws one and returns it in Seed.
  const RunOutput first = RunCalculation(plate, settings, controls, drawn, AnalysisContext{});
  AnalysisContext again;
  again.Seed = first.Seed;
  std::vector<CompoundResult> given(kPlateRows);
  // The same plate and settings with the returned seed must give bit-identical intervals.
  const RunOutput second = RunCalculation(plate, settings, controls, given, again);
  EXPECT_EQ(second.Seed, first.Seed);
  for (const size_t i : {0u, 4u}) {
    EXPECT_GT(drawn[i].CIHigh, drawn[i].CILow);
    EXPECT_EQ(given[i].CILow, drawn[i].CILow);
    EXPECT_EQ(given[i].CIHigh, drawn[i].CIHigh);
  }
}

// Control statistics whose sums overflow end the run with the overflow trap,
// not an SD of 0; the rows are untouched.
TEST(RunCalculation, OverflowInTheControlsStopsTheRun) {
  Plate plate = MakePlate();
  // One extreme cell-control well is enough. The trap comes while the control statistics are
  // computed, so no compound row is started.
  plate.At(kControl, 1).Absorbance = 1e3000L;
  SetRow(plate, 1, {0.28L, 0.52L, 0.68L, 0.92L});
  CalcSettings settings = TwoPointSettings();
  EnableRow(settings, 1, "Cmp", "1000; 100; 10; 1");
  ControlStats controls;
  std::vector<CompoundResult> results(kPlateRows);
  const RunOutput output = RunCalculation(plate, settings, controls, results, AnalysisContext{});
  EXPECT_EQ(output.StopError, "Floating point overflow");
  EXPECT_FALSE(output.Completed);
  EXPECT_FALSE(output.RowFinished[0]);
  // Row A was never written, so its name stays empty.
  EXPECT_TRUE(results[0].Name.empty());
}

}  // namespace
}  // namespace milvastrin
