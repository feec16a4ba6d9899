#include <gtest/gtest.h>

#include <string>

#include "runs/output_formats.h"

namespace milvastrin {
namespace {

// A finished run whose row A has ten doses: the text lists them all, in one
// column layout with the header.
TEST(RunText, PrintsEveryDoseRowOfTheGrid) {
  RunOptions options;
  options.PlateFile = "map.csv";
  PlateRun run;
  run.ControlsComputed = true;
  run.State.settings.ControlRow = 8;
  run.RowsWritten.assign(kPlateRows, false);
  run.RowsWritten[0] = true;
  run.Output.Completed = true;
  RowTexts& row = run.Output.Rows[0];
  row.Visible = true;
  row.Title = "Drug";
  row.IC50Text = "IC50: unavailable";
  row.Grid.push_back({"Conc.", "Mean ± SD", "% inh."});
  std::string expected = "   Conc.   Mean ± SD       % inh.\n";
  for (int d = 1; d <= 10; ++d) {
    const std::string dose = std::to_string(1000 / d);
    const std::string inhibition = std::to_string(100 - 9 * d) + ".00";
    row.Grid.push_back({dose, "0.100 ± 0.010", inhibition});
    expected += "   " + dose + std::string(8 - dose.size(), ' ') + "0.100 ± 0.010   " +
                std::string(6 - inhibition.size(), ' ') + inhibition + "\n";
  }
  const std::string text = RunToText(options, run);
  EXPECT_NE(text.find("\nA: Drug\n   IC50: unavailable\n" + expected + "\n"), std::string::npos)
      << text;
}

}  // namespace
}  // namespace milvastrin
