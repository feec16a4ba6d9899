#pragma once
// The growth numbers of a compound as the results page shows them: the tool's
// two text lines, each number kept whole when the line wraps.

#include <span>
#include <string>
#include <vector>

#include "analysis/growth_metrics.h"

namespace milvastrin {

// "GI50: … TGI: … LC50: …" then "GR50: … GRmax: … GR_AOC: …", joined by a
// newline; a line breaks only between its numbers.
std::string GrowthResultsText(const GrowthMetrics& growth, const std::string& units);

// The copied table's columns of growth numbers: the tool's CSV columns of
// a run with a time-zero plate (auc, auc_from, tz .. gr_r2, pg_1.., gr_1..).
std::vector<std::string> GrowthCopyHeader(int doses);
std::vector<std::string> GrowthCopyCells(const CompoundResult& record, const CalcSettings& settings,
                                         const GrowthMetrics* growth, int doses);

}  // namespace milvastrin
