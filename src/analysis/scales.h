#pragma once
// The response scales (applied to a percentage) and dose scales (applied to a
// concentration) shared by the IC50 methods and the graph.

#include "model/assay_model.h"

namespace milvastrin {

Extended ResponseTransform(ResponseScale scale, Extended percent);
Extended DoseTransform(DoseScale scale, Extended concentration);
Extended InverseDoseTransform(DoseScale scale, Extended x);
// 10, 5 or 2 for the logarithmic scales, 0 for Linear.
int DoseScaleBase(DoseScale scale);

}  // namespace milvastrin
