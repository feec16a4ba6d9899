#pragma once
// The plate quality line of the results page, in red when the window
// between the controls is too narrow for a trustworthy IC50.

#include "model/assay_model.h"

class QLabel;

namespace milvastrin {

void ShowPlateQuality(QLabel* label, const ControlStats& controls);

}  // namespace milvastrin
