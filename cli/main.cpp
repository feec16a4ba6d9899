// milvastrin-cli: the calculation of plate files without a window.

#include <QGuiApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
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

// The report and graphs are painted by Qt, which needs an application object;
// the offscreen platform needs no display and no printer.
// Qt's own diagnostics (no runtime folder, fonts) mean nothing to a user of
// the tool, whose errors are its own one-line messages.
void DropQtDiagnostics(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) std::cerr << "milvastrin-cli: " << text.toStdString() << '\n';
}

std::unique_ptr<QGuiApplication> StartPainting(int& argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(DropQtDiagnostics);
  return std::make_unique<QGuiApplication>(argc, argv);
}

size_t AllCores() { return std::max(1u, std::thread::hardware_concurrency()); }

int RunPlates(int argc, char** argv, const milvastrin::CliOptions& options) {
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
  const bool keepRun = !options.ReportFile.empty() || !options.GraphsDir.empty();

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

  if (anyUnusable) return kExitBadInput;
  if (anyStopped) return kExitStopped;
  // --report and --graphs take one plate file (checked with the options).
  if (keepRun) {
    try {
      const auto application = StartPainting(argc, argv);
      WriteReportFiles(options, *kept->Kept->Run, kept->Info, kept->ModificationTime);
    } catch (const std::exception& e) {
      PrintError(e.what());
      return kExitBadInput;
    }
  }
  return kExitCompleted;
}

int Main(int argc, char** argv, const std::vector<std::string>& args) {
  using namespace milvastrin;
  CliOptions options;
  try {
    options = ParseCommandLine(args);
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
    return RunPlates(argc, argv, options);
  } catch (const OutputError& e) {
    PrintError(e.what());
    return kExitBadInput;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv, std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    PrintError(std::string("internal error: ") + e.what());
  } catch (...) {
    PrintError("internal error");
  }
  return kExitStopped;
}
