#pragma once
// The "Calculate" command without a window: checks the rows, computes the
// controls, fills every enabled row's record, estimates each IC50 and returns
// every text the window shows, as plain data.

#include <array>
#include <string>

#include "analysis/analysis_context.h"
#include "model/assay_model.h"

namespace milvastrin {

// What one enabled row shows on the results and graphs pages.
struct RowTexts {
  bool Visible = false;
  std::string Title;         // panel caption and graph title
  std::string IC50Text;      // "IC50 (Abs.): 12.35 ug/ml"
  std::string IntervalText;  // "95% CI:  11, 14; Imax: 98.2%"
  // Result grid: header row "Conc.", "Mean ± SD", "% inh." then doses 1..4.
  std::array<std::array<std::string, 3>, 5> Grid{};
};

struct RunOutput {
  // True when the run got through the row checks and filled the results
  // (steps 5-12); false when it stopped at a check.
  bool Completed = false;
  std::string CellsLabel;   // "Control of cells:   0.800 ± 0.050"
  std::string MediumLabel;  // "Control of medium:   ..."
  std::string MethodLabel;  // "Method: Nonlinear regression"
  std::array<RowTexts, kPlateRows> Rows{};
  bool EnablePrint = false;
};

// The model a run reads and writes; the main window owns one.
struct AssayState {
  Plate plate;
  CalcSettings settings;
  ControlStats controls;
  std::array<CompoundResult, kPlateRows> results{};
};

// Runs on plate with a copy of settings, writing controls and results.
// Messages and progress go through context. A FloatingPointError ends the run
// where it occurs and propagates; whatever was written before stays.
RunOutput RunCalculation(Plate& plate, const CalcSettings& settings, ControlStats& controls,
                         std::array<CompoundResult, kPlateRows>& results,
                         const AnalysisContext& context);

}  // namespace milvastrin
