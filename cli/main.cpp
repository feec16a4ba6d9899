// milvastrin-cli: the calculation of plate files without a window.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/progress_line.h"
#include "cli/report_module.h"
#include "output/safe_file.h"
#include "runs/analysis_audit.h"
#include "runs/command_line.h"
#include "runs/fit_run.h"
#include "runs/output_files.h"
#include "runs/plate_batch.h"
#include "runs/pool_run.h"
#include "runs/table_run.h"
#include "runs/table_split.h"

namespace {

// Exit statuses: 0 when everything completed; 1 when a run stopped, some fit series failed, or an
// internal error escaped; 2 for bad usage, unusable input or an output that could not be written.
constexpr int kExitCompleted = 0;
constexpr int kExitStopped = 1;
constexpr int kExitBadInput = 2;

void PrintError(const std::string& text) { std::cerr << "milvastrin-cli: " << text << '\n'; }

// The standard output could not take what was written (a full disk, a size
// limit): the results are incomplete, which must not pass for success.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void WriteOut(const std::string& text) {
  // An empty text skips the write; flushing after every write makes streamed plates appear at once
  // and reports a full disk at this write, not silently at exit.
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
    throw OutputError(std::string("cannot write the output: ") + std::strerror(errno));
  if (std::fflush(stdout) != 0)
    throw OutputError(std::string("cannot write the output: ") + std::strerror(errno));
}

// Each plate of the tables streams out as it is done; --graphs paints its
// graphs into a folder of its own then.
int RunTablePlates(const milvastrin::RunOptions& options) {
  using namespace milvastrin;
  const bool paint = !options.GraphsDir.empty();
  std::optional<std::string> paintError;
  // Skips painting when no graphs folder was given, after the first failure (so only the first
  // error is kept and nothing more is painted), or when the plate has no completed run.
  const auto paintGraphs = [&](const RunOptions& forPlate, PlateJobResult& job) {
    if (!paint || paintError || !job.Kept || !job.Kept->Run || !job.Kept->Run->Completed()) return;
    try {
      const PlateRun& run = *job.Kept->Run;
      CheckOutputsSpareInputs(forPlate);
      WriteReportFiles(forPlate, run, ReportTestInfo(forPlate, run.Source), "");
    } catch (const std::exception& e) {
      paintError = e.what();
    }
  };
  const BatchOutcome outcome =
      RunTables(options, {WriteOut, [](const std::string& line) { PrintError(line); }, nullptr},
                paintGraphs, paint);
  // A painting failure outranks the other outcomes, and the CSV file is then not written.
  if (paintError) {
    PrintError(*paintError);
    return kExitBadInput;
  }
  // The CSV file is written once, after all plates, from the text the batch collected.
  if (!options.CsvFile.empty()) {
    try {
      WriteFileSafely(options.CsvFile, "CSV file", outcome.Csv);
    } catch (const std::exception& e) {
      PrintError(e.what());
      return kExitBadInput;
    }
  }
  // Unusable input outranks stopped runs: a batch with both exits with 2.
  if (outcome.AnyUnusable) return kExitBadInput;
  if (outcome.AnyStopped) return kExitStopped;
  return kExitCompleted;
}

int RunPlates(const milvastrin::RunOptions& options) {
  using namespace milvastrin;
  if (!options.TableFiles.empty()) return RunTablePlates(options);
  const size_t count = options.PlateFiles.size();
  const bool paint = !options.ReportFile.empty() || !options.GraphsDir.empty();
  const bool save = !options.SaveAnalysisFile.empty();
  // The progress line is shown only for more than one file, without --quiet, and when stderr is a
  // terminal; messages go through it so they do not clash with the line being redrawn.
  ProgressLine progress(count > 1 && !options.Quiet && StderrIsTerminal());
  // The second argument asks the batch to keep the last run, needed only when it will be painted
  // or saved.
  const BatchOutcome outcome = RunPlateBatch(
      options, paint || save,
      {WriteOut, [&](const std::string& line) { progress.PrintLine("milvastrin-cli: " + line); },
       [&](size_t done, size_t all, const std::string& file) { progress.Show(done, all, file); }});
  // Cleared before any error below is printed, so no progress text is left on the terminal.
  progress.Clear();

  if (!options.CsvFile.empty()) {
    try {
      WriteFileSafely(options.CsvFile, "CSV file", outcome.Csv);
    } catch (const std::exception& e) {
      PrintError(e.what());
      return kExitBadInput;
    }
  }
  // --save-analysis, --report and --graphs take one plate file (checked with
  // the options).
  const std::optional<PlateJobResult>& last = outcome.Last;
  const PlateRun* run = last && last->Kept && last->Kept->Run ? &*last->Kept->Run : nullptr;
  // The analysis is saved before the unusable and stopped checks, so it is written whenever the
  // last plate kept a run, while the report and graphs below are written only when no plate was
  // unusable or stopped.
  if (save && run) {
    try {
      SaveRunAnalysis(options.SaveAnalysisFile, options, *run, last->Info);
    } catch (const std::exception& e) {
      PrintError(e.what());
      return kExitBadInput;
    }
  }
  if (outcome.AnyUnusable) return kExitBadInput;
  if (outcome.AnyStopped) return kExitStopped;
  if (paint) {
    try {
      WriteReportFiles(options, *run, last->Info, last->ModificationTime);
    } catch (const std::exception& e) {
      PrintError(e.what());
      return kExitBadInput;
    }
  }
  return kExitCompleted;
}

int Main(const std::vector<std::string>& args) {
  using namespace milvastrin;
  RunOptions options;
  try {
    options = ParseCommandLine(args);
  } catch (const UsageError& e) {
    // Only parse errors carry the --help hint; later usage errors are printed as they are.
    PrintError(std::string(e.what()) + " (see --help)");
    return kExitBadInput;
  }
  try {
    // Help and version are answered before output files are checked and before any plate is read.
    if (options.Help) {
      WriteOut(CommandUsage(options.Command));
      return kExitCompleted;
    }
    if (options.Version) {
      WriteOut(std::string("milvastrin-cli ") + kVersionText + "\n");
      return kExitCompleted;
    }
  } catch (const OutputError& e) {
    PrintError(e.what());
    return kExitBadInput;
  }
  // A size limit (ulimit -f) makes a write fail with an error, reported as
  // any other failed write, instead of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    // Output paths are checked before any command runs, so a bad path fails with status 2 before
    // work is done.
    CheckOutputsSpareInputs(options);
  } catch (const UsageError& e) {
    PrintError(e.what());
    return kExitBadInput;
  }
  try {
    // Commands are tried in this order; a plain plate run is the fallback when none matched.
    if (options.Command == RunCommand::Fit) {
      FitCommandOutcome outcome;
      try {
        outcome = RunFitCommand(options);
      } catch (const DoseTableError& e) {
        // Dose table errors are prefixed with the table file so the message names its source.
        PrintError(options.FitTableFile + ": " + e.what());
        return kExitBadInput;
      } catch (const ResultsError& e) {
        PrintError(e.what());
        return kExitBadInput;
      }
      // The output is written before the faults, so series that did fit are printed even when
      // others failed.
      WriteOut(outcome.Output);
      for (const std::string& fault : outcome.Faults) PrintError(fault);
      // With faults, all series failing gives 2 (3 faults of 3 series) and only some failing gives
      // 1 (2 of 3).
      if (outcome.Faults.empty()) return kExitCompleted;
      // No series could be fitted: the table gave nothing to use.
      return outcome.Faults.size() == outcome.Series ? kExitBadInput : kExitStopped;
    }
    if (options.Command == RunCommand::SplitTable) {
      std::vector<TableChunk> chunks;
      try {
        chunks = SplitTable(options.TableFiles.front(), options.Table, options.ChunkPlates,
                            options.ChunkDir);
      } catch (const std::runtime_error& e) {
        PrintError(e.what());
        return kExitBadInput;
      }
      WriteOut(ChunkList(chunks));
      return kExitCompleted;
    }
    if (options.Command == RunCommand::Pool) {
      std::string output;
      try {
        RunPoolCommand(options, output);
      } catch (const ResultsError& e) {
        PrintError(e.what());
        return kExitBadInput;
      }
      WriteOut(output);
      return kExitCompleted;
    }
    if (options.AnalysisFileRun) {
      try {
        // A saved analysis run reports through the same writer and returns its own exit status;
        // its input errors give 2.
        return RunSavedAnalysis(options, WriteOut, std::cerr);
      } catch (const InputError& e) {
        PrintError(e.what());
        return kExitBadInput;
      }
    }
    return RunPlates(options);
  } catch (const OutputError& e) {
    PrintError(e.what());
    return kExitBadInput;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // argv + 1 leaves out the program name.
    return Main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    // Anything escaping Main is reported as an internal error and exits with 1, so no exception
    // ends the process uncaught.
    PrintError(std::string("internal error: ") + e.what());
  } catch (...) {
    PrintError("internal error");
  }
  return kExitStopped;
}
