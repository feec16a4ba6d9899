#pragma once
// The plates an analysis file keeps, held against their files when these are
// still there: a file whose bytes changed is named; one whose bytes did not
// must give the saved plate again, well by well, or the saved plate is not
// the one its file names (edited, or taken from another plate).

#include <string>
#include <vector>

#include "output/analysis_file.h"

namespace milvastrin {

// One line per plate (the plate, the time-zero plate) that its file, where
// present, does not give; empty when each agrees or cannot be read.
std::vector<std::string> SavedPlateDifferences(const AnalysisFile& file);

}  // namespace milvastrin
