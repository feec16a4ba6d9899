#include "analysis/pooling.h"

#include <cmath>
#include <set>

#include "numeric/special_functions.h"

namespace milvastrin {

void PlatePool::AddPlate(const std::vector<PoolEntry>& compounds) {
  std::set<std::string> counted;
  for (const PoolEntry& compound : compounds) {
    auto [entry, added] = byName_.try_emplace(compound.Name);
    if (added) order_.push_back(compound.Name);
    Replicates& replicates = entry->second;
    if (counted.insert(compound.Name).second) ++replicates.plates;
    // An IC50 outside the doses is no measurement to average; a geometric
    // mean needs positive values, and a linear dose scale can extrapolate
    // below zero.
    if (compound.Extrapolated && !includeExtrapolated_)
      ++replicates.extrapolated;
    else if (compound.IC50 && *compound.IC50 > 0)
      replicates.logs.push_back(std::log10(static_cast<Extended>(*compound.IC50)));
    else
      ++replicates.unavailable;
  }
}

std::vector<PooledCompound> PlatePool::Pooled() const {
  std::vector<PooledCompound> pooled;
  for (const std::string& name : order_) {
    const Replicates& replicates = byName_.at(name);
    if (replicates.plates < 2) continue;
    PooledCompound compound;
    compound.Name = name;
    compound.Plates = replicates.plates;
    compound.K = static_cast<int>(replicates.logs.size());
    compound.Unavailable = replicates.unavailable;
    compound.Extrapolated = replicates.extrapolated;
    if (compound.K >= 1) {
      Extended sum = 0;
      for (const Extended value : replicates.logs) sum += value;
      const Extended mean = sum / compound.K;
      compound.IC50 = std::pow(10.0L, mean);
      if (compound.K >= 2) {
        Extended squares = 0;
        for (const Extended value : replicates.logs) squares += (value - mean) * (value - mean);
        const Extended sd = std::sqrt(squares / (compound.K - 1));
        const Extended t = StudentQuantile(compound.K - 1, 0.975);
        const Extended half = t * sd / std::sqrt(static_cast<Extended>(compound.K));
        compound.SDLog10 = sd;
        compound.CILow = std::pow(10.0L, mean - half);
        compound.CIHigh = std::pow(10.0L, mean + half);
      }
    }
    pooled.push_back(compound);
  }
  return pooled;
}

}  // namespace milvastrin
