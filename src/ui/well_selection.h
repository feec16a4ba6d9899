#pragma once
// The wells chosen on a plate picture: clicked, dragged over, added with
// Shift, or taken whole from a row or column header.

#include <vector>

#include "model/assay_model.h"

namespace milvastrin {

// Row-major, each well once.
using WellSet = std::vector<WellPosition>;

// Every well of the rectangle two wells span, in either order.
WellSet WellsBetween(WellPosition a, WellPosition b);

// a and b together.
WellSet Joined(const WellSet& a, const WellSet& b);

bool Contains(const WellSet& wells, WellPosition well);

}  // namespace milvastrin
