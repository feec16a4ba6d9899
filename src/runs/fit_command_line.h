#pragma once
// "milvastrin-cli fit TABLE [options]": the options of a dose-response table fit.

#include <string>
#include <vector>

#include "runs/run_options.h"

namespace milvastrin {

// args after "fit". Throws UsageError.
RunOptions ParseFitCommand(const std::vector<std::string>& args);

// "milvastrin-cli fit --help".
std::string FitCommandUsage();

}  // namespace milvastrin
