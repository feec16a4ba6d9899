#pragma once
// The plate quality line of the results page, in red when the window
// between the controls is too narrow for a trustworthy IC50.

#include "analysis/calculation_run.h"

class QLabel;

namespace milvastrin {

void ShowPlateQuality(QLabel* label, const AssayState& state);

}  // namespace milvastrin
