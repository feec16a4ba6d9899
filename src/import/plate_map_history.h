#pragma once
// Undo and redo of a map being drawn: the maps before and after each edit.

#include <cstddef>
#include <vector>

#include "import/plate_map_draft.h"

namespace milvastrin {

// The oldest maps are dropped past this many edits.
inline constexpr size_t kMapUndoSteps = 200;

struct PlateMapHistory {
  std::vector<PlateMapDraft> States;  // never empty
  size_t Current = 0;
};

PlateMapHistory StartHistory(PlateMapDraft draft);
const PlateMapDraft& CurrentMap(const PlateMapHistory& history);
// The edit's result becomes the current map; the maps undone before it are
// gone. An edit that changed nothing is no step.
void Record(PlateMapHistory& history, PlateMapDraft edited);
bool CanUndo(const PlateMapHistory& history);
bool CanRedo(const PlateMapHistory& history);
// Nothing when there is nothing to undo or redo.
void Undo(PlateMapHistory& history);
void Redo(PlateMapHistory& history);

}  // namespace milvastrin
