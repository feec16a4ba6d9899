#pragma once
// The "Calculate" command without a window: checks the rows, computes the
// controls, fills every enabled row's record, estimates each IC50 and returns
// every text the window shows, as plain data.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis_context.h"
#include "analysis/result_texts.h"
#include "model/assay_model.h"

namespace milvastrin {

struct RunOutput {
  // True when the run got through the row checks and filled the results
  // (steps 5-12); false when it stopped at a check or at an error. When true
  // the window shows the results and graphs pages, redraws the plate, enables
  // Print and switches the quick absorbance colours off.
  bool Completed = false;
  // The error that ended the run ("Division by zero", "\"x\" is an invalid
  // float"); empty when none did.
  std::string StopError;
  // The bootstrap seed of every interval of the run: the context's, or one
  // taken from the clock at the start of the run. A run with this seed gives
  // the same intervals.
  uint64_t Seed = 0;
  std::string CellsLabel;   // "Control of cells:   0.800 ± 0.050"
  std::string MediumLabel;  // "Control of medium:   ..."
  std::string MethodLabel;  // "Method: Nonlinear regression"
  // Visible for the rows in RowFinished.
  std::array<RowTexts, kPlateRows> Rows{};
  // The enabled rows whose record and texts were complete before the run
  // ended: all of them when it completed, those before the error otherwise.
  std::array<bool, kPlateRows> RowFinished{};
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
// where it occurs, with its text in StopError; whatever was written before
// stays. A dose sequence word that is not a number ends the run the same way,
// with "\"<word>\" is an invalid float", before that row's record is touched.
RunOutput RunCalculation(Plate& plate, const CalcSettings& settings, ControlStats& controls,
                         std::array<CompoundResult, kPlateRows>& results,
                         const AnalysisContext& context);

// The same on a whole state, with its own settings.
RunOutput RunCalculation(AssayState& state, const AnalysisContext& context);

}  // namespace milvastrin
