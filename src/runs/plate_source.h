#pragma once
// What an analysis file records of a loaded plate: where it came from, how it
// was read and the plate as read (for a reference subtraction, the
// differences the calculation used).

#include "output/analysis_file.h"
#include "runs/plate_loading.h"

namespace milvastrin {

PlateSource SourceOf(const LoadedPlate& loaded);
PlateAsRead AsReadOf(const LoadedPlate& loaded);

}  // namespace milvastrin
