#include "ui/map_compound_list.h"

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>
#include <vector>

#include "model/number_format.h"

namespace milvastrin {
namespace {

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
    const std::string cells[3] = {compound.Name, DosesText(compound), WellsPerDoseText(compound)};
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(cells[c]));
      item->setToolTip(item->text());
      list.setItem(static_cast<int>(i), c, item);
    }
  }
}

std::string WellsText(std::span<const WellPosition> wells) {
  if (wells.empty()) return {};
  const auto label = [](const WellPosition& w) {
    return PlateRowName(w.Row) + std::to_string(w.Column);
  };
  bool down = wells.size() > 1;
  bool along = wells.size() > 1;
  for (size_t i = 1; i < wells.size(); ++i) {
    down = down && wells[i].Column == wells[0].Column && wells[i].Row == wells[i - 1].Row + 1;
    along = along && wells[i].Row == wells[0].Row && wells[i].Column == wells[i - 1].Column + 1;
  }
  if (down || along) return label(wells.front()) + ".." + label(wells.back());
  std::string text;
  for (const WellPosition& well : wells) text += (text.empty() ? "" : ",") + label(well);
  return text;
}

std::string MapControlsText(const PlateLayout& layout) {
  return "Cells: " + WellsText(layout.CellsWells) + "   Medium: " + WellsText(layout.MediumWells);
}

MapRole MapRoleOf(const PlateLayout& layout, const WellPosition& well) {
  if (Contains(layout.CellsWells, well)) return MapRole::Cells;
  if (Contains(layout.MediumWells, well)) return MapRole::Medium;
  for (const CompoundLayout& compound : layout.Compounds)
    for (const DoseGroup& dose : compound.Doses)
      if (Contains(dose.Wells, well)) return MapRole::Compound;
  return MapRole::None;
}

}  // namespace milvastrin
