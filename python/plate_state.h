#pragma once
// A plate as read, as texts and back, so that a pickled plate (or result)
// runs on the very numbers the file gave: absorbances in full precision,
// the file's texts and its reading.

#include <string>
#include <vector>

#include "runs/plate_loading.h"

namespace milvastrin {

std::vector<std::string> PlateStateTexts(const LoadedPlate& plate);

// Throws std::invalid_argument for texts that are no plate state.
LoadedPlate PlateFromStateTexts(const std::vector<std::string>& texts);

}  // namespace milvastrin
