#pragma once
// "milvastrin-cli pool RESULTS...": the compounds of plates run earlier, read
// from their saved JSON or JSON Lines, pooled as --pool pools them.

#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/pooling.h"
#include "import/json_value.h"

namespace milvastrin {

// A results file that cannot be used (exit status 2).
class ResultsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SavedResults {
  std::vector<std::vector<PoolEntry>> Plates;  // completed plates only
  std::string Units;                           // of the IC50s
  int Digits = 2;                              // of the IC50 texts
};

// Adds every plate of one file's text (one plate object, an array of them,
// {"plates": [...]}, or JSON Lines of either) to results. Throws
// ResultsError naming file.
void ReadSavedResults(const std::string& file, std::string_view text, SavedResults& results);

// Reads the files of options.ResultFiles and prints the pooled compounds.
// Returns the exit status.
int RunPoolCommand(const CliOptions& options, std::string& output);

}  // namespace milvastrin
