#pragma once
// How well the controls of a plate separate: the Z'-factor of the two
// controls and the coefficient of variation of each, from the run's control
// statistics (after outlier handling).

#include <optional>
#include <string>

#include "model/assay_model.h"

namespace milvastrin {

struct PlateQuality {
  // 1 − 3·(SD cells + SD medium) / |mean cells − mean medium|; empty when the
  // means are equal.
  std::optional<Extended> ZPrime;
  // SD / |mean| × 100, in percent; empty when the mean is 0.
  std::optional<Extended> CVCells;
  std::optional<Extended> CVMedium;
};

// Below this Z' the window between the controls is too narrow for a
// trustworthy IC50 (the usual screening threshold).
constexpr Extended kPoorZPrime = 0.5L;

PlateQuality ComputePlateQuality(const ControlStats& controls);

// Z' below kPoorZPrime; an undefined Z' is poor as well.
bool IsPoorPlate(const PlateQuality& quality);

// "Z'-factor: 0.72   CV cells: 4.1%   CV medium: 6.3%"; "n/a" for an empty value.
std::string PlateQualityText(const PlateQuality& quality);

}  // namespace milvastrin
