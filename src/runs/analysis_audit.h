#pragma once
// Saved analyses outside the window: the analysis file of a one-plate run
// (--save-analysis), and the audit of "milvastrin-cli FILE.mva", which runs a
// saved analysis again and checks that its results still reproduce.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "output/analysis_file.h"
#include "runs/plate_loading.h"
#include "runs/plate_run.h"
#include "runs/run_options.h"

namespace milvastrin {

// Exit status of a saved analysis whose results no longer reproduce.
inline constexpr int kExitResultsDiffer = 3;

// The analysis file of a one-plate run. Throws std::runtime_error naming the
// file when it cannot be written.
void SaveRunAnalysis(const std::string& path, const RunOptions& options, const PlateRun& run,
                     const TestInfo& testInfo);

// The differences between saved results and those of a new run, one line
// each ("A Cisplatin: ic50 saved 2.5316, now 2.5317"; on a plate map the
// compound's number in place of the row, "3 Cisplatin: ..."); empty when all
// agree.
std::vector<std::string> ResultDifferences(const SavedRun& saved, const SavedRun& now,
                                           bool map = false);

// The options of a saved analysis run again: its own, with the calculation
// options the command line gives on top, and its seed unless one is given.
RunOptions SavedAnalysisOptions(const AnalysisFile& file, const RunOptions& commandLine);

// The plate as the analysis file saved it, whatever its plate file holds now.
LoadedPlate SavedPlate(const AnalysisFile& file, const RunOptions& options);

// The time-zero plate as the analysis file saved it; none when it has none.
std::optional<LoadedPlate> SavedTimeZeroPlate(const AnalysisFile& file, const RunOptions& options);

// The differences between the saved results and those of run, the saved
// run object (results.run, which scripts read) among them; empty when the
// file holds no results.
std::vector<std::string> RunDifferences(const AnalysisFile& file, const PlateRun& run);

// The saved analysis run again on its saved inputs and seed, as the tool's
// audit runs it: the differences from its saved results (empty when they
// reproduce or none are saved).
std::vector<std::string> SavedResultDifferences(const AnalysisFile& file);

// What a file holds that its inputs decide without a run: the format
// version its plate map calls for, and each saved plate against its file
// when that is still there (SavedPlateDifferences). Empty when all agree.
std::vector<std::string> FileDifferences(const AnalysisFile& file);

// Takes the run's output; throws when it cannot be written, which the
// caller reports (a full disk must not pass for an audit that passed).
using OutputWriter = std::function<void(const std::string& text)>;

// Runs the saved analysis of options.PlateFile: its own options, unless the
// command line gives calculation options (overrides); then nothing is
// compared. Hands the run's output to write and the differences to err,
// saying when the file holds no results to compare. Returns the exit status.
// Throws InputError for a file that cannot be used.
int RunSavedAnalysis(const RunOptions& options, const OutputWriter& write, std::ostream& err);

}  // namespace milvastrin
