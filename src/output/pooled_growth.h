#pragma once
// GI50, TGI, LC50 and GR50 pooled over plates: what a plate gives the pool,
// and the pooled numbers as text, JSON and table cells.

#include <array>
#include <string>
#include <vector>

#include "analysis/growth_metrics.h"
#include "analysis/pooling.h"
#include "model/json_writer.h"
#include "model/pool_entry.h"

namespace milvastrin {

std::array<PoolDose, kPooledGrowthKeys.size()> PoolGrowth(const GrowthMetrics& growth);

// "   GI50: 1.25 ug/ml from 3 plates, 1 beyond the doses; 95% CI: 1.1, 1.4\n"
// per number; empty without growth numbers.
std::string PooledGrowthText(const PooledCompound& compound, const std::string& units);

// "growth": {"gi50": {"k", "beyond", "undefined", "value", "ci_low",
// "ci_high", "sd_log10"}, ...}.
void WritePooledGrowth(JsonWriter& json, const PooledCompound& compound);

// gi50, gi50_k, gi50_beyond, gi50_undefined, gi50_ci_low, gi50_ci_high,
// gi50_sd_log10, then the same for tgi, lc50 and gr50.
std::vector<std::string> PooledGrowthHeader();
std::vector<std::string> PooledGrowthCells(const PooledCompound& compound);

}  // namespace milvastrin
