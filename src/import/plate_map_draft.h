#pragma once
// A plate map being drawn: each well's role on a plate of a fixed size, edited
// a set of wells at a time. An edit that breaks a rule of the map file is
// refused with the reader's text, so that a drawn map always saves as a file
// the reader takes back to the same map.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/plate_import.h"
#include "model/assay_model.h"
#include "model/extended.h"
#include "model/plate_layout.h"

namespace milvastrin {

enum class MapRole { Empty, Cells, Medium, Compound };

struct MapWell {
  MapRole Role = MapRole::Empty;
  std::string Compound;  // a compound well's name, trimmed
  Extended Dose = 0;     // a compound well's dose
  bool operator==(const MapWell&) const = default;
};

struct PlateMapDraft {
  PlateSize Size;
  std::vector<MapWell> Wells;          // Size.Rows × Size.Columns, row-major
  std::vector<std::string> Compounds;  // in the order they were first drawn
  bool operator==(const PlateMapDraft&) const = default;
};

struct CompoundDose {
  WellPosition Well;
  Extended Dose = 0;
};

// size: 8 × 12, 16 × 24 or 32 × 48; every well empty.
PlateMapDraft EmptyPlateMap(PlateSize size);

// A map read from a file, to draw on; the plate is the layout's.
PlateMapDraft DraftOfLayout(const PlateLayout& layout);

const MapWell& WellOf(const PlateMapDraft& draft, WellPosition well);

// "B3".
std::string MapWellName(WellPosition well);

// The text a map file gives a dose: the shortest that reads back as it.
std::string MapDoseText(Extended dose);

// The edits give the edited map; a refused one throws std::runtime_error
// "well W: <the reader's text>", W the first well that breaks the rule.

// role: cells, medium or empty.
PlateMapDraft MarkWells(const PlateMapDraft& draft, std::span<const WellPosition> wells,
                        MapRole role);

// name is trimmed. A well drawn twice keeps its last dose.
PlateMapDraft MarkCompound(const PlateMapDraft& draft, std::string_view name,
                           std::span<const CompoundDose> doses);

// The map's lines as a file holds them (well, type, name, dose), after the
// header: controls, then each compound dose by dose, highest first, each
// group in row-major order; and an empty well in the plate's last corner when
// the used wells alone would make the plate smaller.
std::vector<std::vector<std::string>> PlateMapLines(const PlateMapDraft& draft);

// The map the engine runs, by the reader's own rules on PlateMapLines; name is
// what the messages call the map. Throws std::runtime_error with the
// reader's text (a map without cells, a compound of one dose), or for a name
// holding a line break, which no line of a file could keep.
PlateLayout LayoutOfDraft(const PlateMapDraft& draft, const std::string& name);

}  // namespace milvastrin
