// The nonlinear results of one example plate to the 17 digits the tool prints, under two dose
// scales and every worker count. Any change of the arithmetic behind them
// (the Hill model, the simplex, the bootstrap's draws or its hand-off between
// threads) shows here at once. The numbers are those the command-line tool
// printed (--format json --seed 1) before the fits were made faster;
// tests/python/test_independent_fit.py checks them against a SciPy fit.

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <string>
#include <utility>

#include "analysis/calculation_run.h"
#include "model/assay_model.h"

namespace milvastrin {
namespace {

// Rows A, B and H of examples/genesis_export.txt; the literals round as the
// reader's number parsing does (to the nearest extended).
AssayState ExamplePlate(DoseScale xScale) {
  const std::array<std::pair<int, std::array<Extended, kPlateColumns>>, 3> rows{{
      {1,
       {0.076L, 0.078L, 0.076L, 0.223L, 0.218L, 0.224L, 0.698L, 0.680L, 0.696L, 0.840L, 0.845L,
        0.838L}},
      {2,
       {0.077L, 0.086L, 0.084L, 0.214L, 0.196L, 0.196L, 0.554L, 0.564L, 0.581L, 0.799L, 0.817L,
        0.780L}},
      {8,
       {0.808L, 0.845L, 0.855L, 0.888L, 0.882L, 0.886L, 0.828L, 0.842L, 0.836L, 0.068L, 0.069L,
        0.053L}},
  }};
  AssayState state;
  for (const auto& [row, values] : rows)
    for (int column = 1; column <= kPlateColumns; ++column)
      state.plate.At(row, column).Absorbance = values[static_cast<size_t>(column - 1)];
  state.settings.ControlRow = 8;
  state.settings.CompoundRows[0] = {true, "Alpha", "100; 10; 1; 0.1"};
  state.settings.CompoundRows[1] = {true, "Beta", "10; 1; 0.1; 0.01"};
  state.settings.Method = CalcMethod::NonlinearRegression;
  state.settings.XScale = xScale;
  return state;
}

// An extended value as the tool's JSON writes it: 17 significant digits.
std::string Digits17(Extended value) {
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17).ptr;
  return std::string(buffer, end);
}

struct Expected {
  const char* ic50;
  const char* ciLow;
  const char* ciHigh;
  const char* r2;
  const char* x50;
  const char* imax;
};

TEST(NonlinearRunNumbers, BitForBitUnderTwoDoseScalesAndAnyThreadCount) {
  struct Case {
    DoseScale xScale;
    Expected rows[2];
  };
  const Case cases[] = {
      {DoseScale::Log10,
       {{"2.5291121682900632", "2.3838266409260741", "2.6832523179235778", "0.99825216408996142",
         "1.4029680911036565", "99.999987768257995"},
        {"0.15877542706433815", "0.14125286171550466", "0.17847168498601696", "0.98818804893379875",
         "1.2007832895511595", "99.999986064722634"}}},
      {DoseScale::Linear,
       {{"3.132992122614313", "3.0558125642021168", "3.2101716810265091", "0.99979251718151929",
         "3.132992122614313", "99.858302664123457"},
        {"0.18471150554596597", "0.1739306821520318", "0.19549232893990015", "0.99863475013168501",
         "0.18471150554596597", "99.99992696671103"}}},
  };
  for (const Case& c : cases) {
    for (const int threads : {1, 2, 0}) {
      SCOPED_TRACE("dose scale " + std::to_string(static_cast<int>(c.xScale)) + ", " +
                   std::to_string(threads) + " threads");
      AssayState state = ExamplePlate(c.xScale);
      AnalysisContext context;
      context.Seed = 1;
      context.Threads = threads;
      ASSERT_TRUE(RunCalculation(state, context).Completed);
      for (int row = 0; row < 2; ++row) {
        const CompoundResult& r = state.results[static_cast<size_t>(row)];
        const Expected& e = c.rows[row];
        EXPECT_EQ(Digits17(r.IC50), e.ic50) << "row " << row;
        EXPECT_EQ(Digits17(r.CILow), e.ciLow) << "row " << row;
        EXPECT_EQ(Digits17(r.CIHigh), e.ciHigh) << "row " << row;
        EXPECT_EQ(Digits17(r.FitR2), e.r2) << "row " << row;
        EXPECT_EQ(Digits17(r.X50), e.x50) << "row " << row;
        EXPECT_EQ(Digits17(r.Imax), e.imax) << "row " << row;
      }
    }
  }
}

}  // namespace
}  // namespace milvastrin
