/*
 * Keeps every map state in a vector, with Current marking the one shown. Undo and Redo only move
 * Current; Record cuts off the states past Current and then appends the new one.
 */
#include "import/plate_map_history.h"

#include <utility>

namespace milvastrin {

PlateMapHistory StartHistory(PlateMapDraft draft) {
  PlateMapHistory history;
  history.States.push_back(std::move(draft));
  return history;
}

const PlateMapDraft& CurrentMap(const PlateMapHistory& history) {
  return history.States[history.Current];
}

void Record(PlateMapHistory& history, PlateMapDraft edited) {
  if (edited == CurrentMap(history)) return;
  history.States.resize(history.Current + 1);
  history.States.push_back(std::move(edited));
  // At most kMapUndoSteps + 1 states stay, so the newest can be undone 200 times before the oldest
  // state is lost.
  if (history.States.size() > kMapUndoSteps + 1) history.States.erase(history.States.begin());
  history.Current = history.States.size() - 1;
}

bool CanUndo(const PlateMapHistory& history) { return history.Current > 0; }

bool CanRedo(const PlateMapHistory& history) { return history.Current + 1 < history.States.size(); }

void Undo(PlateMapHistory& history) {
  if (CanUndo(history)) --history.Current;
}

void Redo(PlateMapHistory& history) {
  if (CanRedo(history)) ++history.Current;
}

}  // namespace milvastrin
