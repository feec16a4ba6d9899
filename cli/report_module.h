#pragma once
// The report painter of --report and --graphs, a module that the tool opens
// only when they are asked for: a plain run loads no Qt.

#include <string>

#include "model/assay_model.h"
#include "runs/plate_run.h"
#include "runs/run_options.h"

namespace milvastrin {

// File name of the painting module, next to the executable or in its
// library folder.
inline constexpr const char* kReportModuleName = "milvastrin-cli-report.so";

// Writes what --report and --graphs ask for. Throws std::runtime_error naming
// the file that could not be written, or saying that the painter is missing
// or belongs to another build.
void WriteReportFiles(const RunOptions& options, const PlateRun& run, const TestInfo& testInfo,
                      const std::string& modificationTime);

}  // namespace milvastrin
