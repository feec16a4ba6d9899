#pragma once
// What the window shows of a plate map in place of the fixed design's rows:
// one line per compound (name, doses, wells per dose) and the control wells.

#include <span>
#include <string>

#include "model/plate_layout.h"

class QTableWidget;

namespace milvastrin {

// The compounds in the map's order; each cell's whole text is its tooltip.
void FillMapCompoundList(QTableWidget& list, const PlateLayout& layout);

// The wells as runs down columns ("A1..P1, A24..P24") or along rows
// ("H1..H9"), whichever takes fewer; a well alone by its name.
std::string WellsText(std::span<const WellPosition> wells);

// "Cells: A1..H1   Medium: A12..H12".
std::string MapControlsText(const PlateLayout& layout);

// What a well holds on the map.
enum class MapRole { None, Cells, Medium, Compound };
MapRole MapRoleOf(const PlateLayout& layout, const WellPosition& well);

}  // namespace milvastrin
