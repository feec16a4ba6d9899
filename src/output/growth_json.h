#pragma once
// The JSON of what a compound gains beside its IC50: the area under its
// curve, and with a time-zero plate its growth numbers.

#include <string>
#include <utility>
#include <vector>

#include "analysis/curve_area.h"
#include "analysis/growth_metrics.h"
#include "model/assay_model.h"
#include "model/json_writer.h"

namespace milvastrin {

// "auc" (null without two distinct doses) and "auc_from": "fit" or "observed".
// nodes: kept from the run's earlier compounds (see ComputeCurveArea).
void WriteCurveAreaFields(JsonWriter& json, const CompoundResult& record,
                          const CalcSettings& settings, CurveAreaNodes& nodes);

// A dose at a level: a number, {"beyond": "highest"|"lowest", "dose": d}, or
// null when undefined.
void WriteLevelDose(JsonWriter& json, const LevelDose& dose);

// "growth": {"tz", "pg", "gr", "gi50", ..., "gr_r2"}.
void WriteGrowthField(JsonWriter& json, const GrowthMetrics& growth);

// Each number of the growth object by name ("tz", "pg 1", "gi50", ...) as the
// JSON writes it ("null", ">100" for beyond), for comparing two runs.
std::vector<std::pair<std::string, std::string>> GrowthFieldTexts(const GrowthMetrics& growth);

}  // namespace milvastrin
