#pragma once
// "milvastrin-cli pool RESULTS...": the compounds of plates run earlier, read
// from their saved JSON or JSON Lines, pooled as --pool pools them.

#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/pooling.h"
#include "import/saved_results.h"
#include "runs/run_options.h"

namespace milvastrin {

// Reads the files of options.ResultFiles and prints the pooled compounds.
// Returns the exit status.
int RunPoolCommand(const RunOptions& options, std::string& output);

}  // namespace milvastrin
