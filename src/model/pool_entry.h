#pragma once
// What pooling takes of one compound of a completed plate: its name and its
// IC50 as the plate's results give it.

#include <optional>
#include <string>

namespace milvastrin {

// One compound of a completed plate, as its JSON says it.
struct PoolEntry {
  std::string Name;
  std::optional<double> IC50;  // none when unavailable (or beyond a double)
  bool Extrapolated = false;   // outside the doses of its row
};

}  // namespace milvastrin
