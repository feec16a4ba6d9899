#pragma once
// The printed one-page report: test information, one block per plate row
// (compound results with their graphs, or the controls and options), the
// legend, the annotated plate, the data file line and the footer. Positions
// are device units of a 600-dpi A4 page; fonts are in points.

#include <array>
#include <string>
#include <vector>

#include "analysis/analysis_context.h"
#include "model/assay_model.h"
#include "output/canvas.h"

namespace milvastrin {

struct ReportData {
  // With PrintAbsorbanceColors on, the report's control statistics set the
  // Outlier flags of the control row here, as a calculation does.
  Plate plate;
  // The option controls at printing time, the compound rows included.
  CalcSettings settings;
  // Of the last calculation, shown in the controls block.
  ControlStats controls;
  std::vector<CompoundResult> results = std::vector<CompoundResult>(kPlateRows);
  TestInfo testInfo;
  // Last modification of plate.LoadedFileName, "DD/MM/YYYY hh:nn", read when
  // printing; a file that can no longer be read should end the print.
  std::string fileModificationTime;
};

// Messages of the control statistics (absorbance colours) go through context.
void DrawReport(Canvas& canvas, ReportData& data, const AnalysisContext& context);

}  // namespace milvastrin
