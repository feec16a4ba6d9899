/*
 * Small helpers over plate layouts: the one row a set of wells shares, the letter name of a row,
 * and a compound's wells flattened dose by dose.
 */
#include "model/plate_layout.h"

#include <algorithm>

namespace milvastrin {

std::optional<int> SingleRow(std::span<const WellPosition> wells) {
  if (wells.empty()) return std::nullopt;
  const int row = wells.front().Row;
  if (!std::all_of(wells.begin(), wells.end(),
                   [row](const WellPosition& well) { return well.Row == row; }))
    return std::nullopt;
  return row;
}

std::string PlateRowName(int row) {
  const auto letter = [](int index) { return static_cast<char>('A' + index); };
  if (row <= 26) return std::string(1, letter(row - 1));
  // Row 32 gives 31/26 − 1 = 0 for 'A' and 31 % 26 = 5 for 'F', so "AF"; row 27 gives "AA".
  return std::string{letter((row - 1) / 26 - 1), letter((row - 1) % 26)};
}

std::vector<WellPosition> CompoundWells(const CompoundLayout& compound) {
  std::vector<WellPosition> wells;
  for (const DoseGroup& group : compound.Doses)
    wells.insert(wells.end(), group.Wells.begin(), group.Wells.end());
  return wells;
}

}  // namespace milvastrin
