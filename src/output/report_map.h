#pragma once
// The report of a plate map: as many pages as its compounds need. Each page
// has the header, the foot and "Page k of n"; the first starts with the
// controls; the compounds follow in two columns, a dose table too long for
// one page continuing in the next place; the legend and the plate close the
// last page.

#include <cstddef>
#include <vector>

#include "analysis/analysis_context.h"
#include "output/canvas.h"
#include "output/report.h"

namespace milvastrin {

struct MapReportBlock {
  // The controls block when false.
  bool IsCompound = false;
  size_t Compound = 0;
  // The doses of the compound's table that this block shows.
  size_t FirstDose = 0;
  size_t DoseCount = 0;
  bool LastPart = true;
  int Column = 0;  // 0 left, 1 right
  int Top = 0;     // of the block's room, its rule
  int Height = 0;
};

struct MapReportPage {
  std::vector<MapReportBlock> Blocks;
  bool Plate = false;  // the legend and the plate table
};

// The plate table's cells for a plate of this size.
struct PlateTableGeometry {
  int CellWidth = 300;
  int CellHeight = 170;
  int Top = 4300;  // of the caption row
  int ValueSize = 8;
  int EditSize = 8;  // the two lines of an edited well
};
PlateTableGeometry PlateTableGeometryFor(int rows, int columns);

// data.layout must be set.
std::vector<MapReportPage> PlanMapReport(const ReportData& data);
int MapReportPageCount(const ReportData& data);
void DrawMapReportPage(Canvas& canvas, ReportData& data, int page, const AnalysisContext& context);

}  // namespace milvastrin
