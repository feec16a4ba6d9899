#pragma once
// One plate file of a batch, from its name to its piece of the output: read,
// run and formatted on a worker thread.

#include <optional>
#include <string>
#include <vector>

#include "model/assay_model.h"
#include "runs/output_formats.h"
#include "runs/run_options.h"

namespace milvastrin {

struct PlateJobResult {
  std::string File;
  std::string Piece;                 // the plate's output in the command's format
  std::string CsvPiece;              // its CSV lines, with --csv-file
  std::vector<std::string> Errors;   // lines for stderr
  bool Unusable = false;             // the file could not be used
  bool Stopped = false;              // the run did not complete
  std::vector<PoolEntry> Pool;       // completed plates only
  std::optional<PlateOutcome> Kept;  // with keepRun: for the report and graphs
  TestInfo Info;
  std::string ModificationTime;
};

// The options of --csv-file's output: every plate's CSV under one header.
RunOptions CsvOf(RunOptions options);

// batch: several files, so messages name their file.
PlateJobResult RunPlateJob(const RunOptions& options, size_t index, int bootstrapThreads,
                           bool keepRun);

}  // namespace milvastrin
