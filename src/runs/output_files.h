#pragma once
// The files a run writes besides its printed results: the report's test
// information, the names of the graph files, and the check that no output
// goes onto an input or into what is not a regular file.

#include <string>
#include <vector>

#include "model/assay_model.h"
#include "runs/plate_loading.h"
#include "runs/plate_run.h"
#include "runs/run_options.h"

namespace milvastrin {

// The report's test information: the options, else what the file gave, and
// today's date.
TestInfo ReportTestInfo(const RunOptions& options, const LoadedPlate& loaded);

// Throws UsageError when --report, --save-analysis or a file of --graphs
// exists and is not a regular file, or would be one of the plate files or
// the plate map (the same file, also through a link or another name): the
// plate must never be overwritten by its own results.
void CheckOutputsSpareInputs(const RunOptions& options);

struct GraphFile {
  size_t Slot = 0;  // the compound's result slot
  std::string Path;
};

// The files --graphs writes, one per compound: named by its row letter, or on
// a plate map by its place and name ("07_Cisplatin.png").
std::vector<GraphFile> GraphFiles(const RunOptions& options);

}  // namespace milvastrin
