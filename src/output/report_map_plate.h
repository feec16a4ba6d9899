#pragma once
// The annotated plate of a plate map's report: every well's absorbance,
// styled by its role in the map and its flags.

#include "analysis/analysis_context.h"
#include "output/canvas.h"
#include "output/report.h"
#include "output/report_map.h"

namespace milvastrin {

// With PrintAbsorbanceColors on, the map's control statistics set the
// Outlier flags of its control wells in data.plate, as a calculation does.
void DrawMapPlateTable(Canvas& canvas, ReportData& data, const PlateTableGeometry& geometry,
                       const AnalysisContext& context);

}  // namespace milvastrin
