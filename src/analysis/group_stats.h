#pragma once
// Mean, SD and outliers of the well groups: the two controls and the wells
// of each dose of each compound (a triplet in the fixed design).

#include <span>
#include <string>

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
// their computed mean is a rounding step off. Wells are taken in the order
// given; wells outside the plate are ignored.
//
// The controls: sets Outlier on the flagged control wells. Messages only when
// showMessages is set.
ControlStats ComputeControlStats(Plate& plate, std::span<const WellPosition> cellsWells,
                                 std::span<const WellPosition> mediumWells,
                                 const CalcSettings& settings, bool showMessages,
                                 const AnalysisContext& context);

// The controls of settings.ControlRow (1..8): cells in columns 1-9, medium in
// 10-12.
ControlStats ComputeControlStats(Plate& plate, const CalcSettings& settings, bool showMessages,
                                 const AnalysisContext& context);

// The wells of one dose of one compound; its messages name the group.
MeanSD ComputeDoseGroupStats(Plate& plate, std::span<const WellPosition> wells,
                             const CalcSettings& settings, const AnalysisContext& context);

// "triplet" for three wells, else "group": the word the messages use.
std::string DoseGroupNoun(size_t wellCount);

// "the triplet [Row: B Columns: 1,2,3]" for three wells in one row; "the group
// [Row: B Columns: 2,3]" for another count in one row; "the group [Wells:
// B2,C2]" across rows.
std::string DoseGroupText(const Plate& plate, std::span<const WellPosition> wells);

}  // namespace milvastrin
