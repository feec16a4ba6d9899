/*
 * Turns the calc settings into the fixed plate layout: the control row is split into cells wells
 * (columns 1-9) and medium wells (column 10 to the last), and each plate row becomes one compound
 * slot whose parsed doses each get a run of three consecutive wells in that row.
 */
#include "analysis/fixed_design.h"

#include "model/dose_sequence.h"

namespace milvastrin {

namespace {

std::vector<WellPosition> RowWells(int row, int firstColumn, int lastColumn) {
  std::vector<WellPosition> wells;
  // A row outside 1..kPlateRows yields an empty list, so a bad control row gives no control wells
  // instead of off-plate positions.
  if (row < 1 || row > kPlateRows) return wells;
  for (int c = firstColumn; c <= lastColumn; ++c) wells.push_back({row, c});
  return wells;
}

}  // namespace

std::vector<WellPosition> FixedCellsWells(int controlRow) { return RowWells(controlRow, 1, 9); }

std::vector<WellPosition> FixedMediumWells(int controlRow) {
  return RowWells(controlRow, 10, kPlateColumns);
}

PlateLayout FixedDesignLayout(const CalcSettings& settings) {
  PlateLayout layout;
  layout.CellsWells = FixedCellsWells(settings.ControlRow);
  layout.MediumWells = FixedMediumWells(settings.ControlRow);
  for (int row = 1; row <= kPlateRows; ++row) {
    const CompoundRow& source = settings.CompoundRows[static_cast<size_t>(row - 1)];
    CompoundLayout& compound = layout.Compounds.emplace_back();
    compound.Name = source.Name;
    compound.Enabled = source.Enabled;
    // Disabled rows still get a slot with name and flag, which keeps Compounds indexed by plate
    // row, but no doses.
    if (!source.Enabled) continue;
    const ParsedDoses doses = ParseDoseSequence(source.Doses);
    if (doses.BadWord) {
      compound.DoseError = "\"" + *doses.BadWord + "\" is an invalid float";
      continue;
    }
    // Dose d starts at column kWellsPerTriplet·(d−1)+1 and takes three wells; with triplets of 3,
    // d = 2 covers columns 4-6. Reads the first kDosesPerRow parsed doses.
    for (int d = 1; d <= kDosesPerRow; ++d) {
      const int first = kWellsPerTriplet * (d - 1) + 1;
      compound.Doses.push_back(
          {doses.Doses[static_cast<size_t>(d - 1)], RowWells(row, first, first + 2)});
    }
  }
  return layout;
}

}  // namespace milvastrin
