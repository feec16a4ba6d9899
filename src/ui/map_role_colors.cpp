/*
 * Chooses colours for map wells. Controls and empty wells have fixed colours, and each compound
 * gets its own hue, shaded from darkest at its highest dose to lightest at its lowest. The legend
 * lists the three fixed roles, then each compound at its middle-dose shade.
 */
#include "ui/map_role_colors.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace milvastrin {
namespace {

constexpr int kSaturation = 170;
constexpr int kLightest = 215;  // the lowest dose
constexpr int kDarkest = 80;    // the highest dose

// Returns the compound's distinct doses, highest first.
std::vector<Extended> DosesOf(const PlateMapDraft& draft, const std::string& name) {
  std::vector<Extended> doses;
  for (const MapWell& well : draft.Wells)
    if (well.Role == MapRole::Compound && well.Compound == name) doses.push_back(well.Dose);
  std::sort(doses.begin(), doses.end(), std::greater<>());
  doses.erase(std::unique(doses.begin(), doses.end()), doses.end());
  return doses;
}

QColor Tint(size_t compoundIndex, size_t doseIndex, size_t doses) {
  const int span = kLightest - kDarkest;
  // Rank 0, the highest dose, gets lightness 80 and the last rank gets 215. With 3 doses, rank 1
  // gets 80 + 135 * 1 / 2 = 147, and a single dose also gets 147.
  const int lightness =
      doses <= 1 ? (kLightest + kDarkest) / 2
                 : kDarkest + static_cast<int>(static_cast<size_t>(span) * doseIndex / (doses - 1));
  return QColor::fromHsl(CompoundHue(compoundIndex), kSaturation, lightness);
}

}  // namespace

int CompoundHue(size_t compoundIndex) {
  // Golden-angle steps keep neighbours in the list far apart on the wheel;
  // hues near the controls' blue and green are left to them.
  const auto nearControl = [](int hue) {
    return std::abs(hue - kMapCellsColor.hslHue()) < 20 ||
           std::abs(hue - kMapMediumColor.hslHue()) < 25;
  };
  size_t found = 0;
  for (int step = 0;; ++step) {
    // The hues run 30, 167, 304, 81, 218 and so on. Skipped hues do not count, so index n is the
    // n-th allowed hue.
    const int hue = (30 + step * 137) % 360;
    if (nearControl(hue)) continue;
    if (found++ == compoundIndex) return hue;
  }
}

QColor MapWellColor(const PlateMapDraft& draft, const MapWell& well) {
  switch (well.Role) {
    case MapRole::Cells:
      return kMapCellsColor;
    case MapRole::Medium:
      return kMapMediumColor;
    case MapRole::Empty:
      return kMapEmptyColor;
    case MapRole::Compound:
      break;
  }
  // A compound's index in the draft's list picks its hue.
  const auto named = std::find(draft.Compounds.begin(), draft.Compounds.end(), well.Compound);
  const size_t index = static_cast<size_t>(named - draft.Compounds.begin());
  const std::vector<Extended> doses = DosesOf(draft, well.Compound);
  // The dose's rank is its position in the descending list.
  const size_t rank =
      static_cast<size_t>(std::find(doses.begin(), doses.end(), well.Dose) - doses.begin());
  return Tint(index, rank, doses.size());
}

QColor TextColorOn(const QColor& fill) {
  // Fills with lightness below 128 get white text; all others get black.
  return fill.lightness() < 128 ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

std::vector<LegendEntry> MapLegend(const PlateMapDraft& draft) {
  std::vector<LegendEntry> entries{{kMapCellsColor, QStringLiteral("Control of cells")},
                                   {kMapMediumColor, QStringLiteral("Control of medium")},
                                   {kMapEmptyColor, QStringLiteral("Empty")}};
  for (size_t i = 0; i < draft.Compounds.size(); ++i) {
    const size_t doses = DosesOf(draft, draft.Compounds[i]).size();
    entries.push_back(
        {Tint(i, doses / 2, doses),
         QString::fromStdString(draft.Compounds[i]) +
             QStringLiteral(" (%1 %2)").arg(doses).arg(doses == 1 ? "dose" : "doses")});
  }
  return entries;
}

}  // namespace milvastrin
