#pragma once
// The four-parameter fit's extras in a compound's JSON object.

#include "model/assay_model.h"
#include "model/json_writer.h"

namespace milvastrin {

// ic50_beyond, ic50_between, bootstrap_failed_refits, se, sigma, df and rss;
// nothing unless the record holds a four-parameter fit.
void WriteHill4Fields(JsonWriter& json, const CompoundResult& record);

}  // namespace milvastrin
