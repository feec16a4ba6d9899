#pragma once
// How well the controls of a plate separate: the Z'-factor of the two
// controls and the coefficient of variation of each, from the run's control
// statistics (after outlier handling). A control whose wells were all
// discarded has only placeholder statistics, and gives no value.

#include <optional>
#include <span>
#include <string>

#include "analysis/calculation_run.h"
#include "model/assay_model.h"

namespace milvastrin {

struct PlateQuality {
  // 1 − 3·(SD cells + SD medium) / |mean cells − mean medium|; empty when the
  // means are equal or a control has no well in use.
  std::optional<Extended> ZPrime;
  // SD / |mean| × 100, in percent; empty when the mean is 0 or the control
  // has no well in use.
  std::optional<Extended> CVCells;
  std::optional<Extended> CVMedium;
};

// Below this Z' the window between the controls is too narrow for a
// trustworthy IC50 (the usual screening threshold).
constexpr Extended kPoorZPrime = 0.5L;

// Which controls kept a well that is not discarded.
struct ControlsInUse {
  bool Cells = true;
  bool Medium = true;
};

// Of the control row (1..8) of plate; neither without a control row.
ControlsInUse UsedControls(const Plate& plate, int controlRow);
// Of the given control wells.
ControlsInUse UsedControls(const Plate& plate, std::span<const WellPosition> cellsWells,
                           std::span<const WellPosition> mediumWells);

PlateQuality ComputePlateQuality(const ControlStats& controls, ControlsInUse used);

// Of the state's controls right after its run.
PlateQuality ComputePlateQuality(const AssayState& state);

// Z' below kPoorZPrime; an undefined Z' is poor as well.
bool IsPoorPlate(const PlateQuality& quality);

// "Z'-factor: 0.72   CV cells: 4.1%   CV medium: 6.3%"; "n/a" for an empty value.
std::string PlateQualityText(const PlateQuality& quality);

}  // namespace milvastrin
