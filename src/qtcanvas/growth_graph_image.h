#pragma once
// The growth graph of a compound as an image for the window.

#include <QImage>

#include "output/growth_graph.h"

namespace milvastrin {

QImage RenderGrowthGraphImage(const CompoundResult& record, const GrowthMetrics& growth,
                              GrowthGraphKind kind, DoseScale doseScale, Rgb background);

}  // namespace milvastrin
