#pragma once
// The "Calculate" command without a window: checks the rows, computes the
// controls, fills every enabled row's record, estimates each IC50 and returns
// every text the window shows, as plain data.

#include <array>
#include <string>
#include <vector>

#include "analysis/analysis_context.h"
#include "analysis/result_texts.h"
#include "model/assay_model.h"

namespace milvastrin {

struct RunOutput {
  // True when the run got through the row checks and filled the results
  // (steps 5-12); false when it stopped at a check. When true the window
  // shows the results and graphs pages, redraws the plate, enables Print and
  // switches the quick absorbance colours off.
  bool Completed = false;
  std::string CellsLabel;   // "Control of cells:   0.800 ± 0.050"
  std::string MediumLabel;  // "Control of medium:   ..."
  std::string MethodLabel;  // "Method: Nonlinear regression"
  // Visible for the enabled rows of a completed run only.
  std::array<RowTexts, kPlateRows> Rows{};
  bool EnablePrint = false;
  // The messages of each enabled row's triplets and IC50 estimate, in order
  // (they also went to the context), so that tables can give each compound its own.
  std::array<std::vector<ReportedMessage>, kPlateRows> RowMessages{};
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
// where it occurs and propagates; whatever was written before stays. A dose
// sequence word that is not a number ends the run the same way, as a
// std::runtime_error "\"<word>\" is an invalid float", before that row's
// record is touched.
RunOutput RunCalculation(Plate& plate, const CalcSettings& settings, ControlStats& controls,
                         std::array<CompoundResult, kPlateRows>& results,
                         const AnalysisContext& context);

// The same on a whole state, with its own settings.
RunOutput RunCalculation(AssayState& state, const AnalysisContext& context);

}  // namespace milvastrin
