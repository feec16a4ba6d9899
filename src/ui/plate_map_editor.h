#pragma once
// Drawing a plate map: the plate picture to choose wells on, a "Mark as"
// box (control of cells, control of medium, empty, or a compound with its
// name and a dilution series or a list of doses), undo and redo, the legend,
// and saving the map as a map file.

#include <QWidget>
#include <functional>

#include "import/plate_map_draft.h"
#include "import/plate_map_history.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace milvastrin {

class DialogHost;
class MapLegendWidget;
class MessagePresenter;
class PlateMapDrawing;

class PlateMapEditor : public QWidget {
  Q_OBJECT

 public:
  PlateMapEditor(MessagePresenter& messages, DialogHost& dialogs, QWidget* parent = nullptr);

  // A new map to draw on (an opened file's, or an empty plate); its edits
  // start a new history.
  void SetMap(const PlateMapDraft& draft);
  const PlateMapDraft& Map() const { return CurrentMap(history_); }

  // Marks the chosen wells as the "Mark as" box says; false (with the reason
  // shown as an error) when the map refuses it.
  bool MarkSelection();
  // Asks for a file and writes the map to it; false when cancelled or refused.
  bool SaveMap();
  void UndoEdit();
  void RedoEdit();

  PlateMapDrawing* Drawing;
  MapLegendWidget* Legend;
  QComboBox* RoleBox;
  QLineEdit* NameEdit;
  QRadioButton* SeriesRadio;
  QRadioButton* ListRadio;
  QLineEdit* HighestEdit;
  QComboBox* FactorBox;
  QLineEdit* DoseListEdit;
  QComboBox* ReplicatesBox;
  QPushButton* MarkButton;
  QPushButton* UndoButton;
  QPushButton* RedoButton;
  QPushButton* SaveButton;
  QAction* UndoAction;
  QAction* RedoAction;

  // After every change of the map (an edit, undo, redo, SetMap).
  std::function<void()> MapChanged;

 private:
  void ShowMap();
  void UpdateControls();
  PlateMapDraft Marked() const;

  MessagePresenter& messages_;
  DialogHost& dialogs_;
  PlateMapHistory history_;
};

}  // namespace milvastrin
