#pragma once
// The printed report. The fixed design's one page: test information, one
// block per plate row (compound results with their graphs, or the controls
// and options), the legend, the annotated plate, the data file line and the
// footer. A plate map's pages: the same header, the controls, one block per
// compound as many as fit on a page, the legend and plate on the last page.
// Positions are device units of a 600-dpi A4 page; fonts are in points.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_context.h"
#include "analysis/growth_metrics.h"
#include "model/assay_model.h"
#include "model/plate_layout.h"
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
  // Last modification of plate.LoadedFileName, "DD/MM/YYYY hh:nn", as it was
  // when the plate was read.
  std::string fileModificationTime;
  // A plate map; results then hold one record per compound of the map.
  std::optional<PlateLayout> layout;
  // With a time-zero plate: each compound slot's growth numbers, a line under
  // its dose table; empty without one.
  std::vector<std::optional<GrowthMetrics>> growth;
  // The fixed design's result grids as they were shown (header row, then a
  // row per dose), per compound row; empty when the records' numbers are to
  // be written. Saved results keep the texts of their run, which numbers
  // read back from the file may round differently.
  std::vector<std::vector<std::array<std::string, 3>>> shownGrids;
  // The fixed design's control of cells and of medium as shown ("0.800 ±
  // 0.050"); empty when the numbers are to be written.
  std::array<std::string, 2> shownControls;
};

// The dose's line of the compound row's table in the report.
std::string ReportDoseLine(const ReportData& data, size_t row, size_t dose);

// The growth numbers of slot, if the report has them.
const GrowthMetrics* ReportGrowthOf(const ReportData& data, size_t slot);

// Messages of the control statistics (absorbance colours) go through context.
// DrawReport draws the first page.
void DrawReport(Canvas& canvas, ReportData& data, const AnalysisContext& context);

// 1 for the fixed design.
int ReportPageCount(const ReportData& data);
// page counts from 0; each page on a canvas of its own.
void DrawReportPage(Canvas& canvas, ReportData& data, int page, const AnalysisContext& context);

}  // namespace milvastrin
