#pragma once
#include "model/assay_model.h"

namespace milvastrin {

// 100 − 100·(A − MediumMean)/(CellsMean − MediumMean), evaluated as
// difference, quotient, ×100, −100, ×(−1). Equal control means raise the
// division trap (FloatingPointError). The caller clamps the result.
Extended PercentInhibition(Extended absorbance, const ControlStats& stats);

}  // namespace milvastrin
