#pragma once
// Mean, SD and outliers of the well groups: the two controls and the triplets.

#include <span>

#include "analysis/analysis_context.h"
#include "model/assay_model.h"

namespace milvastrin {

struct MeanSD {
  Extended Mean = 0;
  Extended SD = 0;
};

// One pass: S = Σx, Q = Σx²; sd = √((Q − N·mean²)/(N − 1)), 0 for one value
// (and for a negative radicand that only rounding produced). A sum that
// overflows raises the overflow trap.
MeanSD MeanAndSD(std::span<const Extended> values);

// A group whose SD is 0 flags no outlier: its values are equal, even when
// their computed mean is a rounding step off.
//
// Controls of settings.ControlRow (1..8): cells in columns 1-9, medium in
// 10-12. Sets Outlier on the flagged control wells. Messages only when
// showMessages is set.
ControlStats ComputeControlStats(Plate& plate, const CalcSettings& settings, bool showMessages,
                                 const AnalysisContext& context);

// Wells firstColumn..firstColumn+2 of row (both 1-based).
MeanSD ComputeTripletStats(Plate& plate, int row, int firstColumn, const CalcSettings& settings,
                           const AnalysisContext& context);

}  // namespace milvastrin
