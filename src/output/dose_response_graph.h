#pragma once
// The dose-response graph of one compound on a 180 x 126 canvas: grid,
// labels, the IC50 response level, means or fitted line or curve, single
// wells and the IC50 dot.

#include "model/assay_model.h"
#include "output/canvas.h"

namespace milvastrin {

inline constexpr int kGraphWidth = 180;
inline constexpr int kGraphHeight = 126;

void DrawDoseResponseGraph(Canvas& canvas, const CompoundResult& result, DoseScale doseScale,
                           ResponseScale responseScale, Rgb background, bool showIndividualValues);

}  // namespace milvastrin
