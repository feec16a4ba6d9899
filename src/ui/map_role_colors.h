#pragma once
// The colours of a drawn plate map: one for each control, one tint for each
// compound, darker for its higher doses.

#include <QColor>
#include <QString>
#include <vector>

#include "import/plate_map_draft.h"

namespace milvastrin {

inline const QColor kMapCellsColor(150, 190, 255);
inline const QColor kMapMediumColor(160, 220, 160);
inline const QColor kMapEmptyColor(255, 255, 255);

// The compound's hue, by its place in the map's list.
int CompoundHue(size_t compoundIndex);

// A well's fill: its role's colour, or its compound's tint at its dose.
QColor MapWellColor(const PlateMapDraft& draft, const MapWell& well);

// Black on light fills, white on dark ones.
QColor TextColorOn(const QColor& fill);

struct LegendEntry {
  QColor Color;
  QString Text;
};

// The controls, then each compound (its tint at its middle dose, its name
// and number of doses).
std::vector<LegendEntry> MapLegend(const PlateMapDraft& draft);

}  // namespace milvastrin
