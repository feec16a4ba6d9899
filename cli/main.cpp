// milvastrin-cli: the calculation of one plate file without a window.

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "cli/plate_input.h"
#include "cli/run_report.h"

namespace {

constexpr int kExitCompleted = 0;
constexpr int kExitStopped = 1;
constexpr int kExitBadInput = 2;

void PrintError(const std::string& text) { std::cerr << "milvastrin-cli: " << text << '\n'; }

int Main(const std::vector<std::string>& args) {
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
  return kExitCompleted;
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
