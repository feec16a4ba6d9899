#pragma once
// The four-parameter fit's extras in a compound's JSON object.

#include <string>
#include <utility>
#include <vector>

#include "model/assay_model.h"
#include "model/json_writer.h"

namespace milvastrin {

// ic50_beyond, ic50_between, ci_method, bootstrap_failed_refits, curve (the fitted
// bottom, top, ec50 and slope; null without a curve), se, sigma, df and rss;
// nothing unless the record holds a four-parameter fit.
void WriteHill4Fields(JsonWriter& json, const CompoundResult& record);

// The same fields as (key, JSON text) pairs, "se.ec50" for a standard error,
// for comparing two fits; empty unless the record holds a four-parameter fit.
std::vector<std::pair<std::string, std::string>> Hill4FieldTexts(const CompoundResult& record);

}  // namespace milvastrin
