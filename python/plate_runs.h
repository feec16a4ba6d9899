#pragma once
// The runs behind the Python module: plate files read and calculated through
// the command-line tool's own option parser, loader and run, so a result is
// the tool's result for the same arguments.

#include <cstddef>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "cli/plate_input.h"

namespace milvastrin {

// One plate file's outcome with what its report needs besides the run.
struct FileRun {
  CliOptions Options;  // the options of this file
  PlateOutcome Outcome;
  LoadedPlate Source;  // the plate as read, before hand edits and discards
};

// args are the tool's arguments (options and plate files). Throws UsageError.
CliOptions ParseToolArguments(const std::vector<std::string>& args);

// Throws InputError.
LoadedPlate ReadPlate(const CliOptions& options);

FileRun RunLoadedPlate(const CliOptions& options, const LoadedPlate& plate);

// Reads and runs one file; a file that cannot be used gives an outcome with
// its input error, as in a batch of the tool.
FileRun RunFile(const CliOptions& options);

// Every options entry names its file in PlateFile; results in input order.
// threads 0: one per processor.
std::vector<FileRun> RunFiles(const std::vector<CliOptions>& files, size_t threads);

// What the tool prints for this one file in --format json and csv.
std::string ResultJson(const FileRun& run);
std::string ResultCsv(const FileRun& run);

// The tool's --format json output of the plates with --pool.
std::string PooledJson(const std::vector<const FileRun*>& runs);

}  // namespace milvastrin
