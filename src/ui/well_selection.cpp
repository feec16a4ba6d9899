/*
 * Keeps a well selection as a vector sorted by row, then by column. WellsBetween produces that
 * order through its loop nesting, and Joined and Contains rely on it through set_union and
 * binary_search.
 */
#include "ui/well_selection.h"

#include <algorithm>

namespace milvastrin {
namespace {

bool RowMajorBefore(const WellPosition& a, const WellPosition& b) {
  return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column;
}

}  // namespace

WellSet WellsBetween(WellPosition a, WellPosition b) {
  WellSet wells;
  // For example, (2,3) and (1,1) give rows 1–2 by columns 1–3: six wells, already in row-major
  // order.
  for (int row = std::min(a.Row, b.Row); row <= std::max(a.Row, b.Row); ++row)
    for (int column = std::min(a.Column, b.Column); column <= std::max(a.Column, b.Column);
         ++column)
      wells.push_back({row, column});
  return wells;
}

WellSet Joined(const WellSet& a, const WellSet& b) {
  WellSet joined;
  // Both inputs must already be sorted by RowMajorBefore; a well found in both is written once.
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(joined),
                 RowMajorBefore);
  return joined;
}

bool Contains(const WellSet& wells, WellPosition well) {
  return std::binary_search(wells.begin(), wells.end(), well, RowMajorBefore);
}

}  // namespace milvastrin
