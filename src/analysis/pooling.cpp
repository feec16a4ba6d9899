/*
 * Collects each compound's IC50s and growth doses plate by plate as log10 values, with counts of
 * what was left out. For compounds seen on at least two plates, these become geometric means with
 * t-based intervals.
 */
#include "analysis/pooling.h"

#include <cmath>
#include <set>

#include "numeric/special_functions.h"

namespace milvastrin {

namespace {

struct GeometricMean {
  std::optional<Extended> Value, SDLog10, CILow, CIHigh;
};

// Value needs one log, SD and interval need two. Example: logs −6, −5, −4 give mean −5, so IC50
// 1e-5, SD 1 and t ≈ 4.30 with 2 degrees. The half width is ≈ 2.48, for an interval of about
// 10^−7.48 to 10^−2.52.
GeometricMean OfLogs(const std::vector<Extended>& logs) {
  GeometricMean result;
  const int k = static_cast<int>(logs.size());
  if (k < 1) return result;
  Extended sum = 0;
  for (const Extended value : logs) sum += value;
  const Extended mean = sum / k;
  result.Value = std::pow(10.0L, mean);
  if (k >= 2) {
    Extended squares = 0;
    for (const Extended value : logs) squares += (value - mean) * (value - mean);
    const Extended sd = std::sqrt(squares / (k - 1));
    const Extended t = StudentQuantile(k - 1, 0.975);
    const Extended half = t * sd / std::sqrt(static_cast<Extended>(k));
    result.SDLog10 = sd;
    result.CILow = std::pow(10.0L, mean - half);
    result.CIHigh = std::pow(10.0L, mean + half);
  }
  return result;
}

}  // namespace

void PlatePool::AddPlate(const std::vector<PoolEntry>& compounds) {
  std::set<std::string> counted;
  for (const PoolEntry& compound : compounds) {
    auto [entry, added] = byName_.try_emplace(compound.Name);
    // order_ records first appearance, which sets the order of Pooled.
    if (added) order_.push_back(compound.Name);
    Replicates& replicates = entry->second;
    // A name twice on one plate counts one plate, yet each row adds its IC50. When extrapolated
    // IC50s are included they join the mean like any other positive one.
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
    if (!compound.Growth) continue;
    // Sized on first use; compound.Growth must hold one entry per key.
    replicates.growth.resize(kPooledGrowthKeys.size());
    for (size_t g = 0; g < kPooledGrowthKeys.size(); ++g) {
      const PoolDose& dose = (*compound.Growth)[g];
      auto& counts = replicates.growth[g];
      if (dose.Beyond)
        ++counts.beyond;
      else if (dose.Dose && *dose.Dose > 0)
        counts.logs.push_back(std::log10(static_cast<Extended>(*dose.Dose)));
      else
        ++counts.undefined;
    }
  }
}

std::vector<PooledCompound> PlatePool::Pooled() const {
  std::vector<PooledCompound> pooled;
  for (const std::string& name : order_) {
    const Replicates& replicates = byName_.at(name);
    // Single-plate compounds are skipped here but stay recorded, so a later plate can bring them
    // to two.
    if (replicates.plates < 2) continue;
    PooledCompound compound;
    compound.Name = name;
    compound.Plates = replicates.plates;
    compound.K = static_cast<int>(replicates.logs.size());
    compound.Unavailable = replicates.unavailable;
    compound.Extrapolated = replicates.extrapolated;
    const GeometricMean ic50 = OfLogs(replicates.logs);
    compound.IC50 = ic50.Value;
    compound.SDLog10 = ic50.SDLog10;
    compound.CILow = ic50.CILow;
    compound.CIHigh = ic50.CIHigh;
    // Stays empty when no plate brought growth data, so Growth is empty too.
    for (size_t g = 0; g < replicates.growth.size(); ++g) {
      const auto& counts = replicates.growth[g];
      const GeometricMean mean = OfLogs(counts.logs);
      compound.Growth.push_back({kPooledGrowthKeys[g], static_cast<int>(counts.logs.size()),
                                 counts.beyond, counts.undefined, mean.Value, mean.SDLog10,
                                 mean.CILow, mean.CIHigh});
    }
    pooled.push_back(compound);
  }
  return pooled;
}

}  // namespace milvastrin
