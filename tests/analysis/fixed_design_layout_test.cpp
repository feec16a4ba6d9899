// The fixed run gives, bit for bit, what a run over the fixed design written
// out well by well gives (records, texts, messages and outlier marks), so a
// fault in the design's wells cannot hide behind a comparison with itself.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/calculation_run.h"
#include "analysis/fixed_design.h"
#include "message_recorder.h"

namespace milvastrin {
namespace {

// examples/genesis_export.txt; control row H.
Plate GenesisPlate() {
  // Absorbances by row, then column. Row H (index 7) holds cells in columns 1-9 and medium in
  // columns 10-12, matching the control row 8 the cases below give this plate. In row C, column 5
  // (0.912) stands far from its triplet mates 0.381 and 0.373.
  const std::array<std::array<Extended, kPlateColumns>, kPlateRows> rows{{
      {0.076L, 0.078L, 0.076L, 0.223L, 0.218L, 0.224L, 0.698L, 0.680L, 0.696L, 0.840L, 0.845L,
       0.838L},
      {0.077L, 0.086L, 0.084L, 0.214L, 0.196L, 0.196L, 0.554L, 0.564L, 0.581L, 0.799L, 0.817L,
       0.780L},
      {0.106L, 0.106L, 0.102L, 0.381L, 0.912L, 0.373L, 0.719L, 0.715L, 0.727L, 0.833L, 0.858L,
       0.845L},
      {0.803L, 0.832L, 0.799L, 0.809L, 0.809L, 0.864L, 0.817L, 0.805L, 0.796L, 0.809L, 0.851L,
       0.794L},
      {0.763L, 0.750L, 0.719L, 0.771L, 0.767L, 0.773L, 0.784L, 0.760L, 0.755L, 0.723L, 0.766L,
       0.738L},
      {0.798L, 0.807L, 0.780L, 0.838L, 0.852L, 0.816L, 0.821L, 0.818L, 0.814L, 0.791L, 0.871L,
       0.823L},
      {0.726L, 0.773L, 0.776L, 0.755L, 0.757L, 0.761L, 0.787L, 0.765L, 0.763L, 0.764L, 0.716L,
       0.780L},
      {0.808L, 0.845L, 0.855L, 0.888L, 0.882L, 0.886L, 0.828L, 0.842L, 0.836L, 0.068L, 0.069L,
       0.053L},
  }};
  Plate plate;
  // Plate::At takes a 1-based row and column, so the array is read at r-1 and c-1.
  for (int r = 1; r <= kPlateRows; ++r)
    for (int c = 1; c <= kPlateColumns; ++c)
      plate.At(r, c).Absorbance = rows[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)];
  return plate;
}

// Control row A; falling rows with an outlier, a discarded well, a fully
// discarded triplet and a well below the medium.
Plate SyntheticPlate() {
  Plate plate;
  // Cells in columns 1-9 of row A: c % 3 cycles 1, 2, 0, giving 0.91, 0.92, 0.90, so the nine
  // wells are close but not equal. The medium wells in columns 10-12 come out 0.15, 0.155 and
  // 0.16.
  for (int c = 1; c <= 9; ++c) plate.At(1, c).Absorbance = 0.9L + 0.01L * (c % 3);
  for (int c = 10; c <= 12; ++c) plate.At(1, c).Absorbance = 0.1L + 0.005L * c;
  // Absorbance rises with the column. Row 2, column 1 is 0.12 + 0.065 + 0.01·2 − 0.02·2 = 0.165,
  // and row 2, column 12 is 0.12 + 0.78 + 0 − 0.04 = 0.86. The dose texts list the highest
  // concentration first, in columns 1-3, so absorbance climbs as the dose falls.
  for (int r = 2; r <= kPlateRows; ++r)
    for (int c = 1; c <= kPlateColumns; ++c)
      plate.At(r, c).Absorbance = 0.12L + 0.065L * c + 0.01L * ((r * c) % 4) - 0.02L * (r % 3);
  // Column 5 is the middle well of row C's second triplet (columns 4-6), lifted well above its
  // neighbours.
  plate.At(3, 5).Absorbance = 1.4L;
  plate.At(4, 2).Discarded = true;
  // The whole third dose of row E (columns 7-9) is discarded, which sets that triplet's mean and
  // SD to zero with an error message.
  for (int c = 7; c <= 9; ++c) plate.At(5, c).Discarded = true;
  // Row F, column 1 lies below the medium wells (0.15-0.16), so its inhibition goes past the
  // cells-to-medium range.
  plate.At(6, 1).Absorbance = 0.05L;
  return plate;
}

// Comparing bytes rather than using == also tells +0 from −0, and lets two NaNs with equal bits
// match where == would reject them.
bool SameBits(Extended a, Extended b) {
  // The 80-bit value; the rest of a long double's storage is padding.
  return std::memcmp(&a, &b, 10) == 0;
}

// A failed ASSERT on a size returns only from this helper, so the loops never index past the
// shorter vector. The remaining fields are still skipped for that record.
void ExpectSameRecord(const CompoundResult& a, const CompoundResult& b) {
  const auto same = [](Extended x, Extended y) { return SameBits(x, y); };
  ASSERT_EQ(a.Doses.size(), b.Doses.size());
  for (size_t d = 0; d < a.Doses.size(); ++d) {
    SCOPED_TRACE(d);
    const Triplet& x = a.Doses[d];
    const Triplet& y = b.Doses[d];
    EXPECT_TRUE(same(x.Mean, y.Mean) && same(x.SD, y.SD) && same(x.Inhibition, y.Inhibition) &&
                same(x.Concentration, y.Concentration));
    ASSERT_EQ(x.WellInhibition.size(), y.WellInhibition.size());
    for (size_t k = 0; k < x.WellInhibition.size(); ++k)
      EXPECT_TRUE(same(x.WellInhibition[k], y.WellInhibition[k]));
  }
  ASSERT_EQ(a.Points.size(), b.Points.size());
  for (size_t p = 0; p < a.Points.size(); ++p) {
    EXPECT_TRUE(same(a.Points[p].Inhibition, b.Points[p].Inhibition) &&
                same(a.Points[p].Concentration, b.Points[p].Concentration))
        << p;
  }
  EXPECT_EQ(a.PointUsed, b.PointUsed);
  EXPECT_EQ(a.Name, b.Name);
  // Each scalar is paired with its name so that a failing comparison reports which field differs.
  const std::array<std::pair<const char*, std::pair<Extended, Extended>>, 13> scalars{{
      {"Imax", {a.Imax, b.Imax}},
      {"Bottom", {a.Bottom, b.Bottom}},
      {"IC50", {a.IC50, b.IC50}},
      {"ResponseLevel", {a.ResponseLevel, b.ResponseLevel}},
      {"CILow", {a.CILow, b.CILow}},
      {"CIHigh", {a.CIHigh, b.CIHigh}},
      {"TargetY", {a.TargetY, b.TargetY}},
      {"X50", {a.X50, b.X50}},
      {"CILowX", {a.CILowX, b.CILowX}},
      {"CIHighX", {a.CIHighX, b.CIHighX}},
      {"Intercept", {a.Intercept, b.Intercept}},
      {"Slope", {a.Slope, b.Slope}},
      {"FitR2", {a.FitR2, b.FitR2}},
  }};
  for (const auto& [name, values] : scalars) EXPECT_TRUE(same(values.first, values.second)) << name;
  // Both curves are sampled at kCurvePoints positions, so the whole sampled curve must match, not
  // only the fit parameters.
  for (size_t k = 0; k < kCurvePoints; ++k)
    EXPECT_TRUE(same(a.CurveX[k], b.CurveX[k]) && same(a.CurveY[k], b.CurveY[k])) << k;
  EXPECT_EQ(a.ICType, b.ICType);
  EXPECT_EQ(a.CurveFitted, b.CurveFitted);
  EXPECT_EQ(a.MethodUsed, b.MethodUsed);
}

// Holds everything one run produces. The plate is kept per run because the calculation writes the
// outlier marks onto it.
struct Outcome {
  Plate plate;
  ControlStats controls;
  std::vector<CompoundResult> results;
  RunOutput output;
  std::vector<ReportedMessage> messages;
};

// The fixed design typed out: cells in columns 1-9 and medium in 10-12 of the
// control row, dose d of a compound row in columns 3d-2..3d of its row.
constexpr std::array<int, 9> kCellsColumns{1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr std::array<int, 3> kMediumColumns{10, 11, 12};
// For 0-based dose d, the columns are 3d+1 to 3d+3, e.g. d = 3 gives 10, 11, 12. This caps a row
// at four doses.
constexpr std::array<std::array<int, 3>, 4> kDoseColumns{
    {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}};

using RowDoses = std::array<std::vector<Extended>, kPlateRows>;

// Every plate row gets a CompoundLayout, even if disabled or without doses, so compound i stays
// row i+1 as in the fixed design. Concentrations come from the typed table, not from the settings'
// text, so a parsing fault is not copied into the reference. More than four doses in a row would
// index past kDoseColumns.
PlateLayout WrittenOutLayout(const CalcSettings& settings, const RowDoses& doses) {
  PlateLayout layout;
  for (const int c : kCellsColumns) layout.CellsWells.push_back({settings.ControlRow, c});
  for (const int c : kMediumColumns) layout.MediumWells.push_back({settings.ControlRow, c});
  for (int row = 1; row <= kPlateRows; ++row) {
    const CompoundRow& source = settings.CompoundRows[static_cast<size_t>(row - 1)];
    CompoundLayout& compound = layout.Compounds.emplace_back();
    compound.Name = source.Name;
    compound.Enabled = source.Enabled;
    const std::vector<Extended>& concentrations = doses[static_cast<size_t>(row - 1)];
    for (size_t d = 0; d < concentrations.size(); ++d) {
      DoseGroup& group = compound.Doses.emplace_back();
      group.Concentration = concentrations[d];
      for (const int c : kDoseColumns[d]) group.Wells.push_back({row, c});
    }
  }
  return layout;
}

Outcome RunOnce(const Plate& start, const CalcSettings& settings, const PlateLayout* layout) {
  // The start plate is copied into the outcome and the run marks only that copy, so both runs
  // begin from the same unmarked plate.
  Outcome outcome{start, {}, {}, {}, {}};
  MessageRecorder recorder;
  // Both runs use the same seed and thread count, so any seeded or parallel step cannot make the
  // outputs differ.
  recorder.Context.Seed = 17;
  recorder.Context.Threads = 2;
  // A null layout selects the overload without one, i.e. the fixed design. Otherwise the given
  // layout is used.
  outcome.output = layout ? RunCalculation(outcome.plate, settings, *layout, outcome.controls,
                                           outcome.results, recorder.Context)
                          : RunCalculation(outcome.plate, settings, outcome.controls,
                                           outcome.results, recorder.Context);
  outcome.messages = recorder.Messages;
  return outcome;
}

TEST(FixedDesignLayout, SlotsFollowTheSettings) {
  CalcSettings settings;
  settings.ControlRow = 3;
  // Each entry is {enabled, name, dose text}.
  settings.CompoundRows[0] = {true, "Cisplatin", "100; 10; 1; 0.1"};
  settings.CompoundRows[1] = {false, "Unused", "1; 2; 3; 4"};
  // The unreadable token leaves this compound with a DoseError and no doses, rather than three
  // doses.
  settings.CompoundRows[4] = {true, "Typo", "8; 4; x; 1"};
  const PlateLayout layout = FixedDesignLayout(settings);

  const std::vector<WellPosition> cells{{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5},
                                        {3, 6}, {3, 7}, {3, 8}, {3, 9}};
  const std::vector<WellPosition> medium{{3, 10}, {3, 11}, {3, 12}};
  EXPECT_EQ(layout.CellsWells, cells);
  EXPECT_EQ(layout.MediumWells, medium);
  // All eight rows yield a compound, though only three were set.
  ASSERT_EQ(layout.Compounds.size(), 8u);
  const CompoundLayout& first = layout.Compounds[0];
  EXPECT_EQ(first.Name, "Cisplatin");
  EXPECT_TRUE(first.Enabled);
  ASSERT_EQ(first.Doses.size(), 4u);
  const std::array<Extended, 4> concentrations{100.0L, 10.0L, 1.0L, 0.1L};
  for (size_t d = 0; d < 4; ++d) {
    EXPECT_EQ(first.Doses[d].Concentration, concentrations[d]) << d;
    // Dose d ends at column 3(d+1): d = 0 gives wells 1-3 and d = 3 gives wells 10-12, all in row
    // 1, the compound's own row.
    const int last = 3 * static_cast<int>(d + 1);
    const std::vector<WellPosition> wells{{1, last - 2}, {1, last - 1}, {1, last}};
    EXPECT_EQ(first.Doses[d].Wells, wells) << d;
  }
  // A disabled row gets no doses even though its text "1; 2; 3; 4" parses.
  EXPECT_FALSE(layout.Compounds[1].Enabled);
  EXPECT_TRUE(layout.Compounds[1].Doses.empty());
  EXPECT_EQ(layout.Compounds[4].DoseError, "\"x\" is an invalid float");
  EXPECT_TRUE(layout.Compounds[4].Doses.empty());

  // No control row, no control wells.
  settings.ControlRow = 0;
  // A control row of 0 means no control row.
  EXPECT_TRUE(FixedDesignLayout(settings).CellsWells.empty());
  EXPECT_TRUE(FixedDesignLayout(settings).MediumWells.empty());
}

TEST(FixedDesignLayout, FixedRunIsTheRunOfTheWrittenOutDesign) {
  struct PlateCase {
    const char* label;
    Plate plate;
    int controlRow;
    std::array<std::string, kPlateRows> doses;
    RowDoses concentrations;
  };
  // Each plate's concentration table repeats its dose texts as numbers, and the two must agree for
  // the comparison to be meaningful. Rows with empty text stay at the default CompoundRows entry.
  const PlateCase plates[] = {
      {"genesis",
       GenesisPlate(),
       8,
       {"100; 10; 1; 0.1", "10; 1; 0.1; 0.01", "1000; 100; 10; 1", "", "", "", "", ""},
       {{{100.0L, 10.0L, 1.0L, 0.1L}, {10.0L, 1.0L, 0.1L, 0.01L}, {1000.0L, 100.0L, 10.0L, 1.0L}}}},
      {"synthetic",
       SyntheticPlate(),
       1,
       {"", "1000; 100; 10; 1", "100; 10; 1; 0.1", "50; 5; 0.5; 0.05", "10; 1; 0.1; 0.01",
        "1000; 300; 100; 30", "8; 4; 2; 1", "1; 0.1; 0.01; 0.001"},
       {{{},
         {1000.0L, 100.0L, 10.0L, 1.0L},
         {100.0L, 10.0L, 1.0L, 0.1L},
         {50.0L, 5.0L, 0.5L, 0.05L},
         {10.0L, 1.0L, 0.1L, 0.01L},
         {1000.0L, 300.0L, 100.0L, 30.0L},
         {8.0L, 4.0L, 2.0L, 1.0L},
         {1.0L, 0.1L, 0.01L, 0.001L}}}},
  };
  struct SettingsCase {
    CalcMethod method;
    ResponseScale yScale;
    DoseScale xScale;
    bool discard;
    int icType;
  };
  // Two cases per method, varying the response and dose scales, outlier discarding and ICType.
  const SettingsCase settingsCases[] = {
      {CalcMethod::TwoPoint, ResponseScale::Linear, DoseScale::Log10, false, 0},
      {CalcMethod::TwoPoint, ResponseScale::Probit, DoseScale::Linear, true, 0},
      {CalcMethod::LinearRegression, ResponseScale::Logit, DoseScale::Log10, true, 0},
      {CalcMethod::LinearRegression, ResponseScale::Probit, DoseScale::Log2, false, 1},
      {CalcMethod::NonlinearRegression, ResponseScale::Linear, DoseScale::Log10, false, 0},
      {CalcMethod::NonlinearRegression, ResponseScale::Linear, DoseScale::Linear, true, 1},
  };
  for (const PlateCase& p : plates) {
    for (const SettingsCase& s : settingsCases) {
      // Names the plate and settings case in any failure inside this iteration. ICType is not
      // included.
      SCOPED_TRACE(std::string(p.label) + " method " + std::to_string(static_cast<int>(s.method)) +
                   " y " + std::to_string(static_cast<int>(s.yScale)) + " x " +
                   std::to_string(static_cast<int>(s.xScale)) + " discard " +
                   std::to_string(s.discard));
      CalcSettings settings;
      settings.ControlRow = p.controlRow;
      for (size_t i = 0; i < kPlateRows; ++i) {
        if (p.doses[i].empty()) continue;
        // For example, "Row A" when the plate's first row letter is "A".
        settings.CompoundRows[i] = {true, "Row " + p.plate.RowLetters[i], p.doses[i]};
      }
      settings.Method = s.method;
      settings.YScale = s.yScale;
      settings.XScale = s.xScale;
      settings.DiscardOutliers = s.discard;
      settings.ICType = s.icType;

      // The layout takes names and enabled flags from the same settings, so only the well
      // placement can differ between the two runs.
      const PlateLayout layout = WrittenOutLayout(settings, p.concentrations);
      const Outcome fixed = RunOnce(p.plate, settings, nullptr);
      const Outcome mapped = RunOnce(p.plate, settings, &layout);
      ASSERT_TRUE(fixed.output.Completed);
      ASSERT_TRUE(mapped.output.Completed);
      // Equal seeds show that both runs drew on the same random state.
      EXPECT_EQ(mapped.output.Seed, fixed.output.Seed);
      // The synthetic plate's discarded triplet is reported in every run.
      if (p.controlRow == 1) {
        EXPECT_FALSE(fixed.messages.empty());
      }
      // The messages must match in text and in order, not only in count.
      EXPECT_EQ(mapped.messages, fixed.messages);
      EXPECT_EQ(mapped.output.RowMessages, fixed.output.RowMessages);
      EXPECT_EQ(mapped.output.RowFinished, fixed.output.RowFinished);
      EXPECT_EQ(mapped.output.CellsLabel, fixed.output.CellsLabel);
      EXPECT_EQ(mapped.output.MediumLabel, fixed.output.MediumLabel);
      EXPECT_EQ(mapped.output.MethodLabel, fixed.output.MethodLabel);
      for (size_t i = 0; i < kPlateRows; ++i) {
        EXPECT_EQ(mapped.output.Rows[i].Visible, fixed.output.Rows[i].Visible);
        EXPECT_EQ(mapped.output.Rows[i].IC50Text, fixed.output.Rows[i].IC50Text);
        EXPECT_EQ(mapped.output.Rows[i].IntervalText, fixed.output.Rows[i].IntervalText);
        EXPECT_EQ(mapped.output.Rows[i].Grid, fixed.output.Rows[i].Grid);
      }
      EXPECT_TRUE(SameBits(mapped.controls.CellsMean, fixed.controls.CellsMean) &&
                  SameBits(mapped.controls.CellsSD, fixed.controls.CellsSD) &&
                  SameBits(mapped.controls.MediumMean, fixed.controls.MediumMean) &&
                  SameBits(mapped.controls.MediumSD, fixed.controls.MediumSD));
      // Outliers are marked on each run's own plate copy, so every well's mark is compared.
      for (int r = 1; r <= kPlateRows; ++r)
        for (int c = 1; c <= kPlateColumns; ++c)
          EXPECT_EQ(mapped.plate.At(r, c).Outlier, fixed.plate.At(r, c).Outlier) << r << "," << c;
      // A size mismatch stops the case before the records are paired by index.
      ASSERT_EQ(mapped.results.size(), fixed.results.size());
      for (size_t i = 0; i < fixed.results.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSameRecord(mapped.results[i], fixed.results[i]);
      }
    }
  }
}

}  // namespace
}  // namespace milvastrin
