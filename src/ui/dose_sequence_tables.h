#pragma once
// The dose sequences offered in the compound rows' lists for each X scale.

#include <span>

#include "model/assay_model.h"

namespace milvastrin {

std::span<const char* const> DoseSequencesFor(DoseScale scale);

}  // namespace milvastrin
