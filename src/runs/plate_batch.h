#pragma once
// The run of the plate files of one command, in order: plates run side by
// side on one pool of threads while their output streams in file order, each
// plate's piece as soon as it and those before it are done.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "runs/plate_job.h"
#include "runs/run_options.h"

namespace milvastrin {

// Where the batch's output goes, as it is made.
struct BatchSinks {
  std::function<void(const std::string& text)> Write;  // the results, in order
  std::function<void(const std::string& line)> Error;  // a line for stderr
  std::function<void(size_t done, size_t count, const std::string& file)> Progress;
};

struct BatchOutcome {
  bool AnyUnusable = false;  // a file could not be used
  bool AnyStopped = false;   // a run did not complete
  // The last plate's job, when keepRun: its run for the saved analysis, the
  // report and the graphs.
  std::optional<PlateJobResult> Last;
  std::string Csv;  // with --csv-file: the CSV of the same runs
};

// The cores of the machine, at least 1.
size_t AllCores();

// Several plates run side by side with one bootstrap thread each; a single
// plate spreads its bootstrap instead. The results are the same either way.
BatchOutcome RunPlateBatch(const RunOptions& options, bool keepRun, const BatchSinks& sinks);

}  // namespace milvastrin
