/*
 * Turns a plate map into display text and looks up roles. The compound table gets one row per
 * compound with its doses joined by "; " and its well count per dose, shown as one number or a
 * range. Well lists are packed into runs, and a well's role is found by searching the controls and
 * then every dose group.
 */
#include "ui/map_compound_list.h"

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "model/number_format.h"

namespace milvastrin {
namespace {

// A compound with no doses gives an empty string.
std::string DosesText(const CompoundLayout& compound) {
  std::string text;
  for (const DoseGroup& dose : compound.Doses) {
    if (!text.empty()) text += "; ";
    // Enough digits for a two-fold series run down to 0.1953125.
    text += FormatGeneral(dose.Concentration, 10);
  }
  return text;
}

std::string WellsPerDoseText(const CompoundLayout& compound) {
  size_t fewest = 0;
  size_t most = 0;
  for (const DoseGroup& dose : compound.Doses) {
    // A fewest of 0 means no dose has been counted yet. Doses with 3, 3 and 4 wells give "3-4",
    // all with 3 give "3", and no doses give "0".
    fewest = fewest == 0 ? dose.Wells.size() : std::min(fewest, dose.Wells.size());
    most = std::max(most, dose.Wells.size());
  }
  return fewest == most ? std::to_string(most)
                        : std::to_string(fewest) + "-" + std::to_string(most);
}

bool Contains(const std::vector<WellPosition>& wells, const WellPosition& well) {
  return std::any_of(wells.begin(), wells.end(), [&well](const WellPosition& w) {
    return w.Row == well.Row && w.Column == well.Column;
  });
}

}  // namespace

void FillMapCompoundList(QTableWidget& list, const PlateLayout& layout) {
  list.setRowCount(static_cast<int>(layout.Compounds.size()));
  for (size_t i = 0; i < layout.Compounds.size(); ++i) {
    const CompoundLayout& compound = layout.Compounds[i];
    // The three columns are name, doses and wells per dose.
    const std::string cells[3] = {compound.Name, DosesText(compound), WellsPerDoseText(compound)};
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(cells[c]));
      item->setToolTip(item->text());
      list.setItem(static_cast<int>(i), c, item);
    }
  }
}

std::string WellsText(std::span<const WellPosition> wells) {
  const auto label = [](const WellPosition& w) {
    return PlateRowName(w.Row) + std::to_string(w.Column);
  };
  // Runs down columns or along rows, whichever needs fewer pieces.
  const auto pieces = [&label, wells](bool down) {
    std::vector<WellPosition> sorted(wells.begin(), wells.end());
    std::sort(sorted.begin(), sorted.end(), [down](const WellPosition& a, const WellPosition& b) {
      return down ? std::pair(a.Column, a.Row) < std::pair(b.Column, b.Row)
                  : std::pair(a.Row, a.Column) < std::pair(b.Row, b.Column);
    });
    std::vector<std::string> texts;
    for (size_t first = 0; first < sorted.size();) {
      size_t last = first;
      // A run grows while the next well lies in the same column one row lower, or in the same row
      // one column further. A duplicate well breaks the run and becomes a piece of its own.
      while (last + 1 < sorted.size() &&
             (down ? sorted[last + 1].Column == sorted[first].Column &&
                         sorted[last + 1].Row == sorted[last].Row + 1
                   : sorted[last + 1].Row == sorted[first].Row &&
                         sorted[last + 1].Column == sorted[last].Column + 1))
        ++last;
      texts.push_back(last == first ? label(sorted[first])
                                    : label(sorted[first]) + ".." + label(sorted[last]));
      first = last + 1;
    }
    return texts;
  };
  // For A1, B1, C1 and A2, down gives "A1..C1" and "A2", two pieces, while along gives "A1..A2",
  // "B1" and "C1", three pieces; so the down form is used.
  const std::vector<std::string> down = pieces(true);
  const std::vector<std::string> along = pieces(false);
  std::string text;
  // On a tie the down form wins.
  for (const std::string& piece : down.size() <= along.size() ? down : along)
    text += (text.empty() ? "" : ", ") + piece;
  return text;
}

std::string MapControlsText(const PlateLayout& layout) {
  return "Cells: " + WellsText(layout.CellsWells) + "   Medium: " + WellsText(layout.MediumWells);
}

// Cells are checked first, then medium, then each compound's dose groups, so the first match
// decides the role of a well listed twice.
MapRole MapRoleOf(const PlateLayout& layout, const WellPosition& well) {
  if (Contains(layout.CellsWells, well)) return MapRole::Cells;
  if (Contains(layout.MediumWells, well)) return MapRole::Medium;
  for (const CompoundLayout& compound : layout.Compounds)
    for (const DoseGroup& dose : compound.Doses)
      if (Contains(dose.Wells, well)) return MapRole::Compound;
  return MapRole::None;
}

}  // namespace milvastrin
