#pragma once
// The growth graph of one compound on the dose-response graph's canvas:
// percentage growth or GR values of the dose groups against dose, the levels
// that define GI50, TGI and LC50 (or GR50), the fitted GR curve and the dose
// found at each level.

#include <vector>

#include "analysis/growth_metrics.h"
#include "model/assay_model.h"
#include "output/canvas.h"

namespace milvastrin {

enum class GrowthGraphKind { PercentGrowth, GRValues };

// The response levels drawn: 50, 0, −50 for percentage growth; 0.5, 0 for GR.
std::vector<double> GrowthGraphLevels(GrowthGraphKind kind);

// Draws on a kGraphWidth x kGraphHeight canvas.
void DrawGrowthGraph(Canvas& canvas, const CompoundResult& record, const GrowthMetrics& growth,
                     GrowthGraphKind kind, DoseScale doseScale, Rgb background);

}  // namespace milvastrin
