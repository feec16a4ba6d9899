#pragma once
// Curve comparisons as text, as the "comparisons" array of JSON and as a CSV
// table: a, b, ec50_ratio, ratio_ci, p_same_ec50, p_same_curve and the F
// test of "same EC50" (f, df1, df2), then that of "same curve".

#include <string>
#include <vector>

#include "analysis/curve_comparison.h"
#include "model/json_writer.h"

namespace milvastrin {

std::string ComparisonText(const std::vector<NamedComparison>& comparisons, bool sharedSlope);

// Key "comparisons" and its array, in the object open in json.
void WriteComparisonsJson(JsonWriter& json, const std::vector<NamedComparison>& comparisons);

// JSON Lines: one line {"comparison": {...}} a pair.
std::string ComparisonJsonLines(const std::vector<NamedComparison>& comparisons);

std::string ComparisonCsv(const std::vector<NamedComparison>& comparisons, bool header);

}  // namespace milvastrin
