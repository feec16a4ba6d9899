/*
 * Pools the IC50s of replicate plates by compound name. The first pass walks the visible rows of
 * completed plates and gathers, per name, the log10 IC50s, the rows without a usable IC50, and the
 * number of distinct plates. The second pass keeps names in first-seen order, drops those on fewer
 * than two plates, and turns the logs into a geometric mean with a t-based 95 % interval.
 */
#include "cli/pooling.h"

#include <cmath>
#include <map>

#include "numeric/special_functions.h"

namespace milvastrin {

namespace {

// Per-name tally: plates counts distinct plates, lastPlate is the index of the last plate counted,
// and logs holds one log10 IC50 per usable row.
struct Replicates {
  int plates = 0;
  // Starting at -1 lets the first plate, index 0, be counted.
  int lastPlate = -1;
  int unavailable = 0;
  std::vector<Extended> logs;
};

}  // namespace

std::vector<PooledCompound> PoolPlates(const std::vector<PlateOutcome>& plates) {
  std::vector<std::string> order;
  std::map<std::string, Replicates> byName;
  for (size_t p = 0; p < plates.size(); ++p) {
    if (!plates[p].Run || !plates[p].Run->Completed()) continue;
    const CliRun& run = *plates[p].Run;
    for (size_t i = 0; i < kPlateRows; ++i) {
      if (!run.Output.Rows[i].Visible) continue;
      const CompoundResult& record = run.State.results[i];
      auto [entry, added] = byName.try_emplace(record.Name);
      if (added) order.push_back(record.Name);
      Replicates& replicates = entry->second;
      // A name repeated on one plate counts that plate once but adds a log for each row.
      if (replicates.lastPlate != static_cast<int>(p)) {
        ++replicates.plates;
        replicates.lastPlate = static_cast<int>(p);
      }
      // A geometric mean needs positive values; a linear dose scale can
      // extrapolate below zero.
      if (record.IC50 > 0 && std::isfinite(record.IC50))
        replicates.logs.push_back(std::log10(record.IC50));
      else
        ++replicates.unavailable;
    }
  }

  std::vector<PooledCompound> pooled;
  for (const std::string& name : order) {
    const Replicates& replicates = byName.at(name);
    // Two rows on a single plate are not enough to pool.
    if (replicates.plates < 2) continue;
    PooledCompound compound;
    compound.Name = name;
    compound.Plates = replicates.plates;
    compound.K = static_cast<int>(replicates.logs.size());
    compound.Unavailable = replicates.unavailable;
    if (compound.K >= 1) {
      Extended sum = 0;
      for (const Extended value : replicates.logs) sum += value;
      const Extended mean = sum / compound.K;
      // With IC50s of 1 and 100 the logs are 0 and 2, the mean is 1 and the pooled IC50 is 10.
      compound.IC50 = std::pow(10.0L, mean);
      if (compound.K >= 2) {
        Extended squares = 0;
        for (const Extended value : replicates.logs) squares += (value - mean) * (value - mean);
        const Extended sd = std::sqrt(squares / (compound.K - 1));
        const Extended t = StudentQuantile(compound.K - 1, 0.975);
        // Continuing the example: the sample SD is √2, t with one degree of freedom is about
        // 12.706, and half = 12.706·√2/√2 = 12.706, giving an interval from 10^−11.7 to 10^13.7.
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
