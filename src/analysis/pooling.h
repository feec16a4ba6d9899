#pragma once
// Replicate plates: each compound's IC50s pooled over the plates it is on,
// as a geometric mean with a t-based 95 % confidence interval. Plates are
// added one at a time, from a run or from its saved JSON, so both give the
// same figures.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/extended.h"
#include "model/pool_entry.h"

namespace milvastrin {

// One growth number over the plates whose run had a time-zero plate.
struct PooledGrowth {
  const char* Key = "";  // "gi50", "tgi", "lc50", "gr50"
  int K = 0;             // doses in the mean
  int Beyond = 0;        // beyond the tested doses: counted apart
  int Undefined = 0;
  std::optional<Extended> Value;  // geometric mean, K ≥ 1
  std::optional<Extended> SDLog10;
  std::optional<Extended> CILow, CIHigh;  // K ≥ 2
};

struct PooledCompound {
  std::string Name;
  int Plates = 0;        // completed plates with a row of this name
  int K = 0;             // IC50s in the mean
  int Unavailable = 0;   // rows without one (unavailable, or not positive)
  int Extrapolated = 0;  // IC50s left out as extrapolated
  // 10^m, m the mean of log10 IC50; set when K ≥ 1.
  std::optional<Extended> IC50;
  // s, the SD of log10 IC50, and 10^(m ± t·s/√K) with t the 0.975 quantile
  // of Student's t with K − 1 degrees of freedom; set when K ≥ 2.
  std::optional<Extended> SDLog10;
  std::optional<Extended> CILow, CIHigh;
  // With time-zero plates: one per kPooledGrowthKeys; empty when no plate of
  // the compound had one.
  std::vector<PooledGrowth> Growth;
};

class PlatePool {
 public:
  explicit PlatePool(bool includeExtrapolated) : includeExtrapolated_(includeExtrapolated) {}
  // The compounds of one completed plate. Every row of a name counts, should
  // a plate hold it twice.
  void AddPlate(const std::vector<PoolEntry>& compounds);
  // Compounds found on two or more plates, in the order they first appear.
  std::vector<PooledCompound> Pooled() const;

 private:
  struct Replicates {
    int plates = 0;
    int unavailable = 0;
    int extrapolated = 0;
    std::vector<Extended> logs;
    struct GrowthCounts {
      int beyond = 0;
      int undefined = 0;
      std::vector<Extended> logs;
    };
    std::vector<GrowthCounts> growth;  // kPooledGrowthKeys, once a plate has them
  };
  bool includeExtrapolated_;
  std::vector<std::string> order_;
  std::map<std::string, Replicates> byName_;
};

}  // namespace milvastrin
