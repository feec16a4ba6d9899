#pragma once
// What pooling takes of one compound of a completed plate: its name and its
// IC50 as the plate's results give it.

#include <array>
#include <optional>
#include <string>

namespace milvastrin {

// A growth number of one plate: a dose, or beyond the tested doses (counted
// apart), or undefined (neither).
struct PoolDose {
  std::optional<double> Dose;
  bool Beyond = false;
};

// The growth numbers pooled like the IC50, in this order.
inline constexpr std::array<const char*, 4> kPooledGrowthKeys{"gi50", "tgi", "lc50", "gr50"};

// One compound of a completed plate, as its JSON says it.
struct PoolEntry {
  std::string Name;
  std::optional<double> IC50;  // none when unavailable (or beyond a double)
  bool Extrapolated = false;   // outside the doses of its row
  // With a time-zero plate: GI50, TGI, LC50 and GR50.
  std::optional<std::array<PoolDose, kPooledGrowthKeys.size()>> Growth;
};

}  // namespace milvastrin
