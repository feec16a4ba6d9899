#pragma once
// Compound records as the calculation run prepares them, for the IC50 tests.

#include <array>
#include <cmath>
#include <string>

#include "model/assay_model.h"

namespace milvastrin {

// Wells 3d − 2..3d get dose d; every point is used.
inline CompoundResult PointRecord(const std::array<Extended, 4>& doses,
                                  const std::array<Extended, 12>& inhibitions,
                                  const std::string& name = "Compound") {
  CompoundResult record;
  record.Name = name;
  for (int p = 0; p < kPointsPerRow; ++p) {
    record.Points[p] = {inhibitions[p], doses[p / 3], {}};
    record.PointUsed[p] = true;
  }
  for (int d = 0; d < kDosesPerRow; ++d) record.Doses[d].Concentration = doses[d];
  return record;
}

// Three equal wells per dose.
inline CompoundResult TripletPointRecord(const std::array<Extended, 4>& doses,
                                         const std::array<Extended, 4>& inhibitions,
                                         const std::string& name = "Compound") {
  std::array<Extended, 12> wells{};
  for (int p = 0; p < kPointsPerRow; ++p) wells[p] = inhibitions[p / 3];
  return PointRecord(doses, wells, name);
}

// The Hill curve without bottom, on the fitting scale.
inline Extended HillValue(Extended x, Extended top, Extended half, Extended slope) {
  return x == 0 ? 0 : top / (1 + std::pow(half / x, slope));
}

}  // namespace milvastrin
