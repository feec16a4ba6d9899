#pragma once
// The quick absorbance assessment: where a well lies between the control of
// medium (white) and the control of cells (full colour).

#include <QColor>

#include "model/assay_model.h"

namespace milvastrin {

// 255 above the control of cells, 0 below the control of medium or when the
// controls do not span a range, else the linear position rounded half to even.
int AssessmentLevel(Extended value, Extended cellsMean, Extended mediumMean);

// (255, 255, 255 - level) for yellow, (255, 255 - level, 255) for fuchsia.
QColor AssessmentBackground(int level, AssessmentColor color);

}  // namespace milvastrin
