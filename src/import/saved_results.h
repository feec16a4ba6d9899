#pragma once
// The results of earlier runs, saved as --format json or jsonl: what pooling
// takes of each completed plate.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "import/json_value.h"
#include "model/pool_entry.h"

namespace milvastrin {

// A results file that cannot be used (exit status 2).
class ResultsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SavedResults {
  std::vector<std::vector<PoolEntry>> Plates;  // completed plates only
  size_t PlatesRead = 0;                       // completed or not
  std::string Units;                           // of the IC50s
  int Digits = 2;                              // of the IC50 texts
};

// Adds every plate of one file's text (one plate object, an array of them,
// {"plates": [...]}, or JSON Lines of either) to results. Throws
// ResultsError naming file.
void ReadSavedResults(const std::string& file, std::string_view text, SavedResults& results);

}  // namespace milvastrin

namespace milvastrin {

// The bytes of a results file, which must be a regular file of at most
// kResultsFileLimit bytes. Throws ResultsError naming file.
std::string ReadResultsFileText(const std::string& file);

}  // namespace milvastrin
