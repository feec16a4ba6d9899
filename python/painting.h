#pragma once
// Report and graph files of a module result, painted by Qt as the tool
// paints them.

#include <string>
#include <vector>

#include "python/plate_runs.h"

namespace milvastrin {

// toolArgs are the tool's options that name the output (--report FILE or
// --graphs DIR with --graph-format) and the report's test information.
// Throws UsageError for bad options, std::runtime_error when a file cannot
// be written or the run did not complete.
void WriteResultFiles(const FileRun& run, const std::vector<std::string>& toolArgs);

}  // namespace milvastrin
