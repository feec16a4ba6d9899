// milvastrin-cli: the calculation of plate files without a window.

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

int Main(int, char**, const std::vector<std::string>& args) {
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

  // Every file runs with the same options; one that cannot be used is
  // reported and the others still run.
  const bool batch = options.PlateFiles.size() > 1;
  const auto named = [batch](const std::string& file, const std::string& text) {
    return batch && text.find(file) == std::string::npos ? file + ": " + text : text;
  };
  std::vector<PlateOutcome> plates;
  milvastrin::TestInfo testInfo;
  std::string modificationTime;
  bool anyUnusable = false;
  for (const std::string& file : options.PlateFiles) {
    const CliOptions forFile = OptionsForFile(options, file);
    PlateOutcome& plate = plates.emplace_back();
    plate.File = file;
    LoadedPlate loaded;
    try {
      loaded = LoadPlateFile(forFile);
    } catch (const InputError& e) {
      PrintError(named(file, e.what()));
      if (!batch) return kExitBadInput;
      plate.InputError = e.what();
      anyUnusable = true;
      continue;
    }
    testInfo = ReportTestInfo(forFile, loaded);
    modificationTime = loaded.modificationTime;
    plate.Run = ExecuteRun(forFile, std::move(loaded));
  }

  std::cout << CommandOutput(options, plates);
  std::cout.flush();
  bool anyStopped = false;
  for (const PlateOutcome& plate : plates) {
    if (!plate.Run || plate.Run->Completed()) continue;
    anyStopped = true;
    if (plate.Run->Error)
      PrintError(named(plate.File, "calculation stopped: " + *plate.Run->Error));
    else
      PrintError(named(plate.File, "calculation stopped at the row checks (see the messages)"));
  }
  if (anyUnusable) return kExitBadInput;
  if (anyStopped) return kExitStopped;
  // --report and --graphs take one plate file (checked with the options).
  if (!options.ReportFile.empty() || !options.GraphsDir.empty()) {
    try {
      WriteReportFiles(options, *plates.front().Run, testInfo, modificationTime);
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
