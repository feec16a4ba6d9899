#pragma once
// The runs behind the Python module: plate files read and calculated through
// the shared option parser, plate loading and runs, so a result is the
// tool's result for the same arguments.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "runs/output_formats.h"
#include "runs/plate_loading.h"
#include "runs/plate_run.h"
#include "runs/run_options.h"

namespace milvastrin {

// One plate file's outcome with what its report needs besides the run.
struct FileRun {
  RunOptions Options;  // the options of this file
  PlateOutcome Outcome;
};

// args are the tool's arguments (options and plate files). Throws UsageError.
RunOptions ParseToolArguments(const std::vector<std::string>& args);

// The same for arguments that only read a file or name outputs (--csv-*,
// --report, --graphs, test information), which the tool checks alongside a
// run's compound rows.
RunOptions ParseFileArguments(const std::vector<std::string>& args);

// Throws InputError.
LoadedPlate ReadPlate(const RunOptions& options);

// The bootstrap runs on options.Threads threads (0: all cores), as the
// tool's run of one plate.
FileRun RunLoadedPlate(const RunOptions& options, const LoadedPlate& plate);

// One plate file as a plate of a batch runs (one bootstrap thread); a file
// that cannot be used gives an outcome with its input error.
FileRun RunOneFile(const RunOptions& options);

// Rows of well texts read as the tool reads a delimited plate file of that
// text, for the plate size the options ask for; the plate is named name.
// Throws InputError.
LoadedPlate PlateFromRows(const RunOptions& options, const std::string& name,
                          const std::vector<std::vector<std::string>>& rows);

// What the tool prints for this one file in --format json and csv.
std::string ResultJson(const FileRun& run);
std::string ResultCsv(const FileRun& run);

// The tool's pooled compounds of the completed runs in --format json:
// {"pooled": [...]}.
std::string PooledJson(const std::vector<const FileRun*>& runs, bool includeExtrapolated);

// The same over saved results (name, text of --format json or jsonl), as
// "milvastrin-cli pool" reads them. Throws ResultsError.
std::string PooledJsonOfSaved(const std::vector<std::pair<std::string, std::string>>& saved,
                              bool includeExtrapolated);

}  // namespace milvastrin
