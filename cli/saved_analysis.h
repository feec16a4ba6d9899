#pragma once
// Analysis files on the command line: --save-analysis after a one-plate run,
// and "milvastrin-cli FILE.mva", which runs a saved analysis again and checks
// that its results still reproduce.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "cli/plate_input.h"
#include "output/analysis_file.h"

namespace milvastrin {

// Exit status of a saved analysis whose results no longer reproduce.
inline constexpr int kExitResultsDiffer = 3;

// Takes "--save-analysis FILE" out of args; the file, if given. Throws
// UsageError when the option has no value.
std::optional<std::string> TakeSaveAnalysisOption(std::vector<std::string>& args);

// The analysis file of a one-plate run. Throws std::runtime_error naming the
// file when it cannot be written.
void SaveRunAnalysis(const std::string& path, const CliOptions& options, const CliRun& run,
                     const TestInfo& testInfo);

// True when the command's plate file is an analysis file.
bool NamesAnalysisFile(const std::vector<std::string>& args);

// The differences between saved results and those of a new run, one line
// each ("A Cisplatin: ic50 saved 2.5316, now 2.5317"); empty when all agree.
std::vector<std::string> ResultDifferences(const SavedRun& saved, const SavedRun& now);

// Runs the saved analysis of options.PlateFile: its own options, unless the
// command line gives calculation options (overrides); then nothing is
// compared. Prints the run's output to out and the differences to err.
// Returns the exit status. Throws InputError for a file that cannot be used.
int RunSavedAnalysis(const std::vector<std::string>& args, const CliOptions& options,
                     std::ostream& out, std::ostream& err);

}  // namespace milvastrin
