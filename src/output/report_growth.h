#pragma once
// The report's line of growth numbers under a compound's dose table, for a
// run with a time-zero plate.

#include <string>
#include <vector>

#include "analysis/growth_metrics.h"
#include "output/canvas.h"

namespace milvastrin {

// "GI50: 1.25 ug/ml  TGI: 8.4 ug/ml  LC50: > 100 ug/ml  GR50: 1.02 ug/ml",
// then a shorter writing with the units once.
std::vector<std::string> ReportGrowthTexts(const GrowthMetrics& growth, const std::string& units);

// The first of the texts that fits room in the current font, else the last
// one in the largest smaller font it fits, else cut with "…".
void DrawShrunkToFit(Canvas& canvas, int x, int y, const std::vector<std::string>& texts, int room);

}  // namespace milvastrin
