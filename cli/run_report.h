#pragma once
// What milvastrin-cli prints: readable text, JSON or CSV, of one run or of a
// batch of plates.

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "cli/json_writer.h"
#include "cli/pooling.h"

namespace milvastrin {

std::string RunToJson(const CliOptions& options, const CliRun& run);
std::string RunToText(const CliOptions& options, const CliRun& run);

// The object of one plate, and of a file that could not be used (the same
// keys, nothing calculated).
void WriteRunJson(JsonWriter& json, const CliOptions& options, const CliRun& run);
void WriteUnusableFileJson(JsonWriter& json, const CliOptions& options, const std::string& error);

// What a whole command prints in its format: every plate in order and, with
// --pool, the pooled compounds. One plate without --pool prints as RunToJson
// and RunToText do; several plates in JSON are an array of the plate objects,
// and with --pool an object {"plates": [...], "pooled": [...]}.
std::string CommandOutput(const CliOptions& options, const std::vector<PlateOutcome>& plates);

}  // namespace milvastrin
