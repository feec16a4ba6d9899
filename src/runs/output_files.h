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

struct NamedFile {
  std::string What;  // "the table", or an output's option ("--csv-file")
  std::string File;
};

// Every file the run reads: plate files, the map, the time-zero plate,
// tables, results files of pool, the table of fit, a saved analysis.
// Standard input is not listed.
std::vector<NamedFile> RunInputs(const RunOptions& options);
// Every file the run writes besides standard output, by option.
std::vector<NamedFile> RunOutputs(const RunOptions& options);

// Throws UsageError when an output of RunOutputs exists and is not a regular
// file, or is one of RunInputs (the same file by device and inode: also
// through a link, a hard link or another name): no input is ever
// overwritten by the run's results. Every command checks here before it
// reads.
void CheckOutputsSpareInputs(const RunOptions& options);

struct GraphFile {
  size_t Slot = 0;  // the compound's result slot
  std::string Path;
};

// The files --graphs writes, one per compound: named by its row letter, or on
// a plate map by its place and name ("07_Cisplatin.png").
std::vector<GraphFile> GraphFiles(const RunOptions& options);

}  // namespace milvastrin
