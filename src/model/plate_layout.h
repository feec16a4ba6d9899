#pragma once
// Which wells of a plate hold what: the controls and, for each compound, the
// wells of each dose. The fixed design is one such layout; a plate map file
// gives any other.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/assay_model.h"
#include "model/extended.h"

namespace milvastrin {

// The wells of one dose of one compound, in row-major order (A1, A2, ...).
struct DoseGroup {
  Extended Concentration = 0;
  std::vector<WellPosition> Wells;
};

struct CompoundLayout {
  std::string Name;
  // Highest dose first on a plate map; the dose sequence's order in the
  // fixed design.
  std::vector<DoseGroup> Doses;
  // The fixed design keeps a slot for every plate row; a disabled row is not
  // calculated.
  bool Enabled = true;
  // A dose word that is not a number ends the run when this compound's turn
  // comes, with this error ("\"x\" is an invalid float").
  std::optional<std::string> DoseError;
};

// One line of a plate map as the reader took it: its line number and its
// four fields as written, so that a saved map reads back through the reader.
struct MapRow {
  size_t Line = 0;
  std::vector<std::string> Fields;  // well, type, name, dose
};

struct PlateLayout {
  int Rows = kPlateRows;  // 8 × 12 or 16 × 24
  int Columns = kPlateColumns;
  // Row-major order.
  std::vector<WellPosition> CellsWells;
  std::vector<WellPosition> MediumWells;
  // Result slot i belongs to compound i.
  std::vector<CompoundLayout> Compounds;
  // What the map's reader noticed without refusing it, one line each; a run
  // gives them as warnings.
  std::vector<std::string> Notes;
  // The map's lines as given; empty for the fixed design.
  std::vector<MapRow> SourceRows;
};

// The row every one of wells lies in; none for wells across rows or no wells.
std::optional<int> SingleRow(std::span<const WellPosition> wells);

// "B", "AF": rows 1..26 are A..Z, rows 27..32 of a 1536-well plate AA..AF.
std::string PlateRowName(int row);

// Every well of a compound, dose by dose.
std::vector<WellPosition> CompoundWells(const CompoundLayout& compound);

}  // namespace milvastrin
