/*
 * Reports how well a plate's controls separate: which control groups still have a kept well, the
 * Z'-factor of the two and each group's coefficient of variation. Each value is left empty when it
 * would be undefined or not finite. A poor-plate test and a one-line text build on the result.
 */
#include "analysis/plate_quality.h"

#include <algorithm>
#include <cmath>

#include "analysis/fixed_design.h"
#include "model/number_format.h"

namespace milvastrin {

namespace {

// Nothing here may end a run: a quotient that is not finite is reported as
// undefined instead.
std::optional<Extended> FiniteOrEmpty(Extended value) {
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<Extended> CoefficientOfVariation(Extended mean, Extended sd) {
  if (mean == 0) return std::nullopt;
  // Example: SD 2 around mean 50 gives 4 %.
  return FiniteOrEmpty(sd / std::fabs(mean) * 100);
}

}  // namespace

ControlsInUse UsedControls(const Plate& plate, std::span<const WellPosition> cellsWells,
                           std::span<const WellPosition> mediumWells) {
  const auto anyKept = [&](std::span<const WellPosition> wells) {
    return std::any_of(wells.begin(), wells.end(), [&](const WellPosition& well) {
      // A group with no wells, or with all of them discarded, is not in use.
      return !plate.At(well.Row, well.Column).Discarded;
    });
  };
  return {anyKept(cellsWells), anyKept(mediumWells)};
}

ControlsInUse UsedControls(const Plate& plate, int controlRow) {
  return UsedControls(plate, FixedCellsWells(controlRow), FixedMediumWells(controlRow));
}

PlateQuality ComputePlateQuality(const ControlStats& controls, ControlsInUse used) {
  PlateQuality quality;
  const Extended window = std::fabs(controls.CellsMean - controls.MediumMean);
  // Example: cells 100 ± 5 and medium 10 ± 3 give 1 − 3·8/90 ≈ 0.73.
  if (used.Cells && used.Medium && window != 0)
    quality.ZPrime = FiniteOrEmpty(1 - 3 * (controls.CellsSD + controls.MediumSD) / window);
  if (used.Cells) quality.CVCells = CoefficientOfVariation(controls.CellsMean, controls.CellsSD);
  if (used.Medium)
    quality.CVMedium = CoefficientOfVariation(controls.MediumMean, controls.MediumSD);
  return quality;
}

PlateQuality ComputePlateQuality(const AssayState& state) {
  // A custom layout's control wells are used when the state has one, otherwise the fixed control
  // row.
  if (state.layout)
    return ComputePlateQuality(state.controls, UsedControls(state.plate, state.layout->CellsWells,
                                                            state.layout->MediumWells));
  return ComputePlateQuality(state.controls, UsedControls(state.plate, state.settings.ControlRow));
}

bool IsPoorPlate(const PlateQuality& quality) {
  // An empty Z' counts as poor.
  return !quality.ZPrime || *quality.ZPrime < kPoorZPrime;
}

std::string PlateQualityText(const PlateQuality& quality) {
  const auto shown = [](const std::optional<Extended>& value, int decimals, const char* unit) {
    return value ? FormatFixed(*value, decimals) + unit : std::string("n/a");
  };
  return "Z'-factor: " + shown(quality.ZPrime, 2, "") +
         "   CV cells: " + shown(quality.CVCells, 1, "%") +
         "   CV medium: " + shown(quality.CVMedium, 1, "%");
}

}  // namespace milvastrin
