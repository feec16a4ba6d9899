#pragma once
// What milvastrin-cli prints about one run: a JSON object or readable text.

#include <string>

#include "cli/cli_options.h"
#include "cli/cli_run.h"

namespace milvastrin {

std::string RunToJson(const CliOptions& options, const CliRun& run);
std::string RunToText(const CliOptions& options, const CliRun& run);

}  // namespace milvastrin
