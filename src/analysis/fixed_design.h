#pragma once
// The fixed 96-well design as a plate layout: the chosen control row holds the
// control of cells in columns 1-9 and the medium in columns 10-12; every other
// row may hold one compound whose dose d fills columns 3d-2..3d.

#include <vector>

#include "model/assay_model.h"
#include "model/plate_layout.h"

namespace milvastrin {

// Cells then medium wells of a control row (1..8); empty lists for any other.
std::vector<WellPosition> FixedCellsWells(int controlRow);
std::vector<WellPosition> FixedMediumWells(int controlRow);

// One compound slot per plate row, enabled as the row is; the doses come
// from the row's dose sequence, a bad word in it becomes the slot's DoseError.
PlateLayout FixedDesignLayout(const CalcSettings& settings);

}  // namespace milvastrin
