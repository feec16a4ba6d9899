// milvastrin-cli: the calculation of plate files without a window.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_options.h"
#include "cli/ordered_runner.h"
#include "cli/plate_job.h"
#include "cli/pool_command.h"
#include "cli/progress_line.h"
#include "cli/report_files.h"
#include "cli/run_report.h"
#include "cli/saved_analysis.h"

namespace {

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
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
    throw OutputError(std::string("cannot write the output: ") + std::strerror(errno));
  if (std::fflush(stdout) != 0)
    throw OutputError(std::string("cannot write the output: ") + std::strerror(errno));
}

size_t AllCores() { return std::max(1u, std::thread::hardware_concurrency()); }

int RunPlates(const milvastrin::CliOptions& options,
              const std::optional<std::string>& saveAnalysis) {
  using namespace milvastrin;
  try {
    CheckOutputsSpareInputs(options);
  } catch (const UsageError& e) {
    PrintError(e.what());
    return kExitBadInput;
  }
  const size_t count = options.PlateFiles.size();
  // Several plates run side by side with one bootstrap thread each; a single
  // plate spreads its bootstrap instead. The results are the same either way.
  const size_t threads =
      count > 1 ? (options.Threads == 0 ? AllCores() : static_cast<size_t>(options.Threads)) : 1;
  const int bootstrapThreads = count > 1 ? 1 : options.Threads;
  const bool paint = !options.ReportFile.empty() || !options.GraphsDir.empty();
  const bool keepRun = paint || saveAnalysis.has_value();

  ProgressLine progress(count > 1 && !options.Quiet && StderrIsTerminal());
  PlatePool pool(options.PoolIncludeExtrapolated);
  bool anyUnusable = false;
  bool anyStopped = false;
  std::optional<PlateJobResult> kept;
  WriteOut(OutputOpening(options, count));
  RunInOrder<PlateJobResult>(
      count, threads, 2 * threads,
      [&](size_t index) { return RunPlateJob(options, index, bootstrapThreads, keepRun); },
      [&](size_t index, PlateJobResult&& result) {
        // One file that cannot be used is an error line only, but JSON Lines
        // keep a record of every file given, for one-file-a-call schedulers.
        if (!(count == 1 && result.Unusable && options.Format != OutputFormat::Jsonl))
          WriteOut(result.Piece);
        for (const std::string& error : result.Errors)
          progress.PrintLine("milvastrin-cli: " + error);
        anyUnusable = anyUnusable || result.Unusable;
        anyStopped = anyStopped || result.Stopped;
        if (!result.Unusable && !result.Stopped) pool.AddPlate(result.Pool);
        progress.Show(index + 1, count, result.File);
        if (keepRun) kept = std::move(result);
      });
  progress.Clear();
  WriteOut(OutputClosing(options, pool.Pooled(), count));

  if (saveAnalysis && kept && kept->Kept && kept->Kept->Run) {
    try {
      SaveRunAnalysis(*saveAnalysis, options, *kept->Kept->Run, kept->Info);
    } catch (const std::exception& e) {
      PrintError(e.what());
      return kExitBadInput;
    }
  }
  if (anyUnusable) return kExitBadInput;
  if (anyStopped) return kExitStopped;
  // --report and --graphs take one plate file (checked with the options).
  if (paint) {
    try {
      WriteReportFiles(options, *kept->Kept->Run, kept->Info, kept->ModificationTime);
    } catch (const std::exception& e) {
      PrintError(e.what());
      return kExitBadInput;
    }
  }
  return kExitCompleted;
}

int Main(const std::vector<std::string>& args) {
  using namespace milvastrin;
  CliOptions options;
  std::vector<std::string> command = args;
  std::optional<std::string> saveAnalysis;
  try {
    saveAnalysis = TakeSaveAnalysisOption(command);
    options = ParseCommandLine(command);
    if (saveAnalysis && options.Layout)
      throw UsageError(
          "--save-analysis: is not available with --layout: the analysis file holds the 96-well "
          "design");
    if (saveAnalysis && options.PlateFiles.size() != 1)
      throw UsageError("--save-analysis: saves the analysis of one plate file");
    if (NamesAnalysisFile(command) && options.PlateFiles.size() != 1)
      throw UsageError("an analysis file runs alone, without other plate files");
  } catch (const UsageError& e) {
    PrintError(std::string(e.what()) + " (see --help)");
    return kExitBadInput;
  }
  if (options.Help) {
    std::cout << UsageText();
    return kExitCompleted;
  }
  if (options.Version) {
    std::cout << "milvastrin-cli " << kVersionText << '\n';
    return kExitCompleted;
  }
  // A size limit (ulimit -f) makes a write fail with an error, reported as
  // any other failed write, instead of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    if (options.Command == CliCommand::Pool) {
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
    if (NamesAnalysisFile(command)) {
      try {
        return RunSavedAnalysis(command, options, std::cout, std::cerr);
      } catch (const InputError& e) {
        PrintError(e.what());
        return kExitBadInput;
      }
    }
    return RunPlates(options, saveAnalysis);
  } catch (const OutputError& e) {
    PrintError(e.what());
    return kExitBadInput;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    PrintError(std::string("internal error: ") + e.what());
  } catch (...) {
    PrintError("internal error");
  }
  return kExitStopped;
}
