#pragma once
// The "Calculate" command without a window: checks the rows, computes the
// controls, fills every enabled row's record, estimates each IC50 and returns
// every text the window shows, as plain data.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_context.h"
#include "analysis/result_texts.h"
#include "model/assay_model.h"
#include "model/plate_layout.h"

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
  // One slot per compound of the layout (per plate row in the fixed
  // design, kPlateRows of them, also when the run stops at a check).
  // Visible for the slots in RowFinished.
  std::vector<RowTexts> Rows = std::vector<RowTexts>(kPlateRows);
  // The enabled compounds whose record and texts were complete before the
  // run ended: all of them when it completed, those before the error otherwise.
  std::vector<bool> RowFinished = std::vector<bool>(kPlateRows);
  bool EnablePrint = false;
  // The messages of each enabled compound's dose groups and IC50 estimate, in
  // order (they also went to the context), so that tables can give each
  // compound its own.
  std::vector<std::vector<ReportedMessage>> RowMessages =
      std::vector<std::vector<ReportedMessage>>(kPlateRows);
};

// The model a run reads and writes; the main window owns one.
struct AssayState {
  Plate plate;
  CalcSettings settings;
  ControlStats controls;
  // One record per compound slot: per plate row in the fixed design, per
  // compound of the layout otherwise.
  std::vector<CompoundResult> results = std::vector<CompoundResult>(kPlateRows);
  // A plate map; the fixed design of settings when empty.
  std::optional<PlateLayout> layout;
};

// The plate row of a compound slot: its own row in the fixed design; on a
// plate map the row that holds all its wells, if one does.
std::optional<int> CompoundPlateRow(const AssayState& state, size_t slot);

// The row of the controls: the control row, or on a plate map the row that
// holds every control well, if one does.
std::optional<int> ControlsPlateRow(const AssayState& state);

// Runs on plate with a copy of settings, writing controls and results.
// Messages and progress go through context. A FloatingPointError ends the run
// where it occurs, with its text in StopError; whatever was written before
// stays. A dose sequence word that is not a number ends the run the same way,
// with "\"<word>\" is an invalid float", before that row's record is touched.
// results gets kPlateRows records.
RunOutput RunCalculation(Plate& plate, const CalcSettings& settings, ControlStats& controls,
                         std::vector<CompoundResult>& results, const AnalysisContext& context);

// The same on any layout: its controls, then each enabled compound in turn
// (results gets one record per compound). The fixed design is the layout of
// FixedDesignLayout after the row checks.
RunOutput RunCalculation(Plate& plate, const CalcSettings& settings, const PlateLayout& layout,
                         ControlStats& controls, std::vector<CompoundResult>& results,
                         const AnalysisContext& context);

// The same on a whole state, with its own settings and layout.
RunOutput RunCalculation(AssayState& state, const AnalysisContext& context);

}  // namespace milvastrin
