#pragma once
// "milvastrin-cli split-table TABLE --out DIR [--chunk-plates N] [table options]":
// a long table as files of whole plates, one job each (see table_split.h).

#include <string>
#include <vector>

#include "runs/run_options.h"

namespace milvastrin {

// args after "split-table". Throws UsageError.
RunOptions ParseSplitTableCommand(const std::vector<std::string>& args);

// "milvastrin-cli split-table --help".
std::string SplitTableCommandUsage();

}  // namespace milvastrin
