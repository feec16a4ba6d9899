#pragma once
// Replicate plates of a batch: each compound's IC50s pooled over the plates
// it is on, as a geometric mean with a t-based 95 % confidence interval.

#include <optional>
#include <string>
#include <vector>

#include "cli/cli_run.h"

namespace milvastrin {

struct PooledCompound {
  std::string Name;
  int Plates = 0;       // completed plates with a row of this name
  int K = 0;            // rows of this name with an IC50
  int Unavailable = 0;  // rows without one (unavailable, or not positive)
  // 10^m, m the mean of log10 IC50; set when K ≥ 1.
  std::optional<Extended> IC50;
  // s, the SD of log10 IC50, and 10^(m ± t·s/√K) with t the 0.975 quantile
  // of Student's t with K − 1 degrees of freedom; set when K ≥ 2.
  std::optional<Extended> SDLog10;
  std::optional<Extended> CILow, CIHigh;
};

// Compounds found on two or more completed plates, in the order they first
// appear. Every row of the name counts, should a plate hold it twice.
std::vector<PooledCompound> PoolPlates(const std::vector<PlateOutcome>& plates);

}  // namespace milvastrin
