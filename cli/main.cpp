// milvastrin-cli: the calculation of one plate file without a window.

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "cli/plate_input.h"
#include "cli/report_files.h"
#include "cli/run_report.h"

namespace {

constexpr int kExitCompleted = 0;
constexpr int kExitStopped = 1;
constexpr int kExitBadInput = 2;

void PrintError(const std::string& text) { std::cerr << "milvastrin-cli: " << text << '\n'; }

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
    std::cout << kVersionText << '\n';
    return kExitCompleted;
  }

  LoadedPlate loaded;
  try {
    loaded = LoadPlateFile(options);
  } catch (const InputError& e) {
    PrintError(e.what());
    return kExitBadInput;
  }

  const milvastrin::TestInfo testInfo = ReportTestInfo(options, loaded);
  const std::string modificationTime = loaded.modificationTime;
  const CliRun run = ExecuteRun(options, std::move(loaded));
  std::cout << (options.Format == OutputFormat::Json ? RunToJson(options, run)
                                                     : RunToText(options, run));
  std::cout.flush();
  if (run.Error) {
    PrintError("calculation stopped: " + *run.Error);
    return kExitStopped;
  }
  if (!run.Completed()) {
    PrintError("calculation stopped at the row checks (see the messages)");
    return kExitStopped;
  }
  if (!options.ReportFile.empty() || !options.GraphsDir.empty()) {
    try {
      const auto application = StartPainting(argc, argv);
      WriteReportFiles(options, run, testInfo, modificationTime);
    } catch (const std::exception& e) {
      PrintError(e.what());
      return kExitBadInput;
    }
  }
  return kExitCompleted;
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
