/*
 * Checks the text builders behind the result window and reports: control and method labels, mean ±
 * SD readings, per-row titles, IC50 and interval texts, the window's extrapolated IC50 variants,
 * the dose grid and the inhibition warning. RegressionRecord supplies one fixed fit that each test
 * then edits. The expected strings follow from its IC50 of 12.3456, CI of 10.5432 to 14.321, Imax
 * of 98.24 and R2 of 0.98765.
 */
#include "analysis/result_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace milvastrin {
namespace {

CompoundResult RegressionRecord() {
  CompoundResult record;
  record.Name = "Cisplatin";
  record.IC50 = 12.3456L;
  record.CILow = 10.5432L;
  record.CIHigh = 14.321L;
  record.Imax = 98.24L;
  record.FitR2 = 0.98765L;
  return record;
}

TEST(ResultTexts, ControlAndMethodLabels) {
  const ControlStats controls{
      .CellsMean = 0.8L, .CellsSD = 0.05L, .MediumMean = 0.0746L, .MediumSD = 0};
  EXPECT_EQ(CellsLabelText(controls), "Control of cells:   0.800 ± 0.050");
  // Labels use three decimals, so 0.0746 rounds to 0.075, and an SD of 0 still prints as 0.000.
  EXPECT_EQ(MediumLabelText(controls), "Control of medium:   0.075 ± 0.000");
  EXPECT_EQ(MethodLabelText(CalcMethod::TwoPoint), "Method: Simple (two points)");
  EXPECT_EQ(MethodLabelText(CalcMethod::LinearRegression), "Method: Linear regression");
  EXPECT_EQ(MethodLabelText(CalcMethod::NonlinearRegression), "Method: Nonlinear regression");
  // A value outside the enum gets an empty method name rather than an error.
  EXPECT_EQ(MethodLabelText(static_cast<CalcMethod>(7)), "Method: ");
}

TEST(ResultTexts, ReadingsOfAnySizeKeepTheirDigits) {
  const struct {
    Extended mean, sd;
    const char* absorbance;  // the fixed design's texts, whatever the reading
    const char* any;         // map and table runs
  } cases[] = {
      {0.8L, 0.05L, "0.800 ± 0.050", "0.800 ± 0.050"},
      {999.9994L, 0.5L, "999.999 ± 0.500", "999.999 ± 0.500"},
      {23093, 812.5L, "23093.000 ± 812.500", "23093 ± 812.5"},
      {23093.6666666L, 1204.3333333L, "23093.667 ± 1204.333", "23093.7 ± 1204.33"},
      {1500, 2000, "1500.000 ± 2000.000", "1500 ± 2000"},
      {123456789, 0.25L, "123456789.000 ± 0.250", "123456789 ± 0.25"},
      {-2500.5L, 10, "-2500.500 ± 10.000", "-2500.5 ± 10"},
  };
  // Absorbance always keeps three decimals. Any matches it for the first two readings, but for
  // values in the thousands it drops trailing zeros. It keeps six significant digits for
  // 23093.6666666 (23093.7) and 1204.3333333 (1204.33), yet all nine digits of 123456789.
  for (const auto& c : cases) {
    EXPECT_EQ(MeanPlusMinusSDText(c.mean, c.sd, ReadingText::Absorbance), c.absorbance);
    EXPECT_EQ(MeanPlusMinusSDText(c.mean, c.sd, ReadingText::Any), c.any);
  }
  // For count-sized controls, the label uses the fixed absorbance style unless ReadingText::Any is
  // passed.
  ControlStats counts{23093, 812.5L, 1500, 20};
  EXPECT_EQ(CellsLabelText(counts), "Control of cells:   23093.000 ± 812.500");
  EXPECT_EQ(CellsLabelText(counts, ReadingText::Any), "Control of cells:   23093 ± 812.5");
  EXPECT_EQ(MediumLabelText(counts, ReadingText::Any), "Control of medium:   1500 ± 20");
}

TEST(ResultTexts, RowTextsPerMethod) {
  struct Case {
    CalcMethod method;
    int icType;
    Extended ic50;
    const char* title;
    const char* ic50Text;
    const char* interval;
  };
  // Two-point rows carry no Abs./Rel. tag, no fit in the title and no interval. Linear titles say
  // r2 and nonlinear titles say R2, both to three decimals. ICType 0 gives Abs. and 1 gives Rel.,
  // and an IC50 of 0 reads "unavailable". The default interval rounds 10.5432 and 14.321 to 11 and
  // 14. Imax, to one decimal, appears in the first nonlinear case but not in the second, where
  // ICType is 1 and IC50 is 0.
  const Case cases[] = {
      {CalcMethod::TwoPoint, 1, 12.3456L, "Cisplatin", "IC50: 12.35 ug/ml", ""},
      {CalcMethod::TwoPoint, 0, 0, "Cisplatin", "IC50: unavailable", ""},
      {CalcMethod::LinearRegression, 0, 12.3456L, "Cisplatin, r2=0.988", "IC50 (Abs.): 12.35 ug/ml",
       "95% CI:  11, 14"},
      {CalcMethod::LinearRegression, 1, 0, "Cisplatin, r2=0.988", "IC50 (Rel.): unavailable",
       "95% CI:  11, 14"},
      {CalcMethod::NonlinearRegression, 0, 12.3456L, "Cisplatin, R2=0.988",
       "IC50 (Abs.): 12.35 ug/ml", "95% CI:  11, 14; Imax: 98.2%"},
      {CalcMethod::NonlinearRegression, 1, 0, "Cisplatin, R2=0.988", "IC50 (Rel.): unavailable",
       "95% CI:  11, 14"},
  };
  for (const Case& c : cases) {
    // The trace labels each case as method × 10 + ICType.
    SCOPED_TRACE(static_cast<int>(c.method) * 10 + c.icType);
    CompoundResult record = RegressionRecord();
    record.ICType = c.icType;
    record.IC50 = c.ic50;
    CalcSettings settings;
    settings.Method = c.method;
    const RowTexts texts = BuildRowTexts(record, settings);
    EXPECT_TRUE(texts.Visible);
    EXPECT_EQ(texts.Title, c.title);
    EXPECT_EQ(texts.IC50Text, c.ic50Text);
    EXPECT_EQ(texts.IntervalText, c.interval);
  }
}

TEST(ResultTexts, DigitsAndUnitsReachTheTexts) {
  CompoundResult record = RegressionRecord();
  // The last argument counts decimals for the IC50: 0 gives 12 and 4 gives 12.3456.
  EXPECT_EQ(IC50LabelText(record, CalcMethod::LinearRegression, "nM", 0), "IC50 (Abs.): 12 nM");
  EXPECT_EQ(IC50LabelText(record, CalcMethod::LinearRegression, "nM", 4),
            "IC50 (Abs.): 12.3456 nM");
  // For the interval the same argument counts significant digits: with 4, 10.5432 and 14.321
  // become 10.54 and 14.32.
  EXPECT_EQ(IntervalLabelText(record, CalcMethod::LinearRegression, 4), "95% CI:  10.54, 14.32");
  // No interval estimated: both limits 0.
  record.CILow = 0;
  record.CIHigh = 0;
  // With both limits 0, the interval is still printed as 0, 0, and the Imax part still follows for
  // a nonlinear fit.
  EXPECT_EQ(IntervalLabelText(record, CalcMethod::NonlinearRegression, 2),
            "95% CI:  0, 0; Imax: 98.2%");
  record.CILow = 2.5e-7L;
  record.CIHigh = 1.5e7L;
  // Very small or very large limits switch to E-notation with no plus sign or padding, so 2.5e-7
  // prints as 2.5E-7.
  EXPECT_EQ(IntervalLabelText(record, CalcMethod::LinearRegression, 2), "95% CI:  2.5E-7, 1.5E7");
}

// The window's IC50: flagged outside the doses; a shorter E-notation
// writing offered only when it is shorter.
TEST(ResultTexts, WindowIC50Texts) {
  const struct Case {
    Extended ic50;
    std::vector<std::string> expected;
  } cases[] = {
      {12.3456L, {"IC50 (Abs.): 12.35 ug/ml"}},
      {0.001L, {"IC50 (Abs.): 0.00 ug/ml (extrapolated)"}},
      {1e20L,
       {"IC50 (Abs.): 100000000000000000000.00 ug/ml (extrapolated)",
        "IC50 (Abs.): 1.00E20 ug/ml (extrapolated)"}},
      {0, {"IC50 (Abs.): unavailable"}},
  };
  // The doses run from 100 to 0.1. 12.3456 lies inside and gives one text. 0.001 is flagged, but
  // its E form would be longer, so it still gives one. 1e20 adds 1.00E20 after the 21-digit fixed
  // form. 0 reads "unavailable" and is not flagged.
  for (const Case& c : cases) {
    CompoundResult record = RegressionRecord();
    record.IC50 = c.ic50;
    const Extended doses[] = {100, 10, 1, 0.1L};
    for (size_t k = 0; k < 4; ++k) record.Doses[k].Concentration = doses[k];
    CalcSettings settings;
    settings.Method = CalcMethod::LinearRegression;
    const std::vector<std::string> shown =
        WindowIC50Texts(BuildRowTexts(record, settings), record, settings);
    // Only the size and the two ends are compared, which for these cases covers every text.
    EXPECT_EQ(shown.size(), c.expected.size());
    EXPECT_EQ(shown.front(), c.expected.front());
    EXPECT_EQ(shown.back(), c.expected.back());
  }
  // A title read from a file goes by the name it starts with.
  EXPECT_EQ(ResultsAfterName("Cisplatin, r2=0.988", "Cisplatin"), ", r2=0.988");
  // A title that does not start with the name yields an empty string.
  EXPECT_EQ(ResultsAfterName("Other", "Cisplatin"), "");
}

TEST(ResultTexts, GridHasHeaderAndOneRowPerDose) {
  CompoundResult record;
  const Extended concentrations[] = {1000, 0.00001L, 0.000001L, 2.5L};
  for (size_t d = 0; d < 4; ++d) {
    record.Doses[d].Concentration = concentrations[d];
    record.Doses[d].Mean = 0.0746L;
    record.Doses[d].SD = 0.01L;
    record.Doses[d].Inhibition = 12.3456L + static_cast<Extended>(d);
  }
  const auto grid = ResultGridTexts(record);
  // Row 0 holds the headers. Each dose then adds one row: concentration, mean ± SD with three
  // decimals, and inhibition with two.
  EXPECT_EQ(grid[0][0], "Conc.");
  EXPECT_EQ(grid[0][1], "Mean ± SD");
  EXPECT_EQ(grid[0][2], "% inh.");
  EXPECT_EQ(grid[1][0], "1000");
  EXPECT_EQ(grid[2][0], "0.00001");
  EXPECT_EQ(grid[3][0], "1E-6");  // exponent -6 is outside -6 < e < 15
  EXPECT_EQ(grid[4][0], "2.5");
  EXPECT_EQ(grid[1][1], "0.075 ± 0.010");
  // Row 4 is dose index 3, so an inhibition of 12.3456 + 3 prints as 15.35.
  EXPECT_EQ(grid[4][2], "15.35");
}

TEST(ResultTexts, GridFollowsTheNumberOfDoses) {
  // Concentrations count down from the dose count to 1 and inhibitions count up from 0. That fixes
  // the first and last rows and the last inhibition for 2, 10 and 24 doses.
  for (const size_t doses : {size_t{2}, size_t{10}, size_t{24}}) {
    SCOPED_TRACE(doses);
    CompoundResult record;
    record.Doses.assign(doses, Triplet{});
    for (size_t d = 0; d < doses; ++d) {
      record.Doses[d].Concentration = static_cast<Extended>(doses - d);
      record.Doses[d].Inhibition = static_cast<Extended>(d);
    }
    const auto grid = ResultGridTexts(record);
    ASSERT_EQ(grid.size(), doses + 1);
    EXPECT_EQ(grid[0][0], "Conc.");
    EXPECT_EQ(grid[1][0], std::to_string(doses));
    EXPECT_EQ(grid[doses][0], "1");
    EXPECT_EQ(grid[doses][2], std::to_string(doses - 1) + ".00");
  }
}

TEST(ResultTexts, InhibitionWarning) {
  // The triplet number is inserted as given, the value keeps two decimals, and the quoted name is
  // inserted unchanged.
  EXPECT_EQ(InhibitionAbove100Text("Drug X", 3, 112.5L),
            "Percent of inhibition for \"Drug X\" (Triplet number 3) is 112.50%. Value has been "
            "set to 100%. Check your plate, control data is probably invalid. It could also be "
            "caused by manually discarding all values in the triplet.");
}

}  // namespace
}  // namespace milvastrin
