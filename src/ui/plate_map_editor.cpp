/*
 * Builds the page for drawing a plate map: the plate picture, the "Mark as" form, undo and redo as
 * buttons and as shortcuts, saving, and a legend that scrolls. Every change to the map goes
 * through history_. MarkSelection records the draft that Marked computes from the form and the
 * selection, UndoEdit and RedoEdit step through the history, and SetMap starts a new one. Each of
 * these then calls ShowMap, which repaints the drawing and legend, refreshes which controls are
 * enabled and calls MapChanged. Marked reports bad input by throwing runtime_error, and
 * MarkSelection turns that into an error message without touching the history.
 */
#include "ui/plate_map_editor.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <stdexcept>
#include <variant>
#include <vector>

#include "import/dilution_series.h"
#include "output/plate_map_file.h"
#include "ui/map_legend_widget.h"
#include "ui/map_role_colors.h"
#include "ui/message_presenter.h"
#include "ui/plate_map_drawing.h"

namespace milvastrin {
namespace {

// The "Mark as" choices, in the box's order.
constexpr MapRole kRoles[] = {MapRole::Cells, MapRole::Medium, MapRole::Empty, MapRole::Compound};

// Unwraps the doses, or throws the error text as runtime_error, so a bad dose and a bad factor
// reach MarkSelection's catch the same way.
std::vector<Extended> DosesOrThrow(std::variant<std::vector<Extended>, std::string> doses) {
  if (const auto* fault = std::get_if<std::string>(&doses)) throw std::runtime_error(*fault);
  return std::get<std::vector<Extended>>(std::move(doses));
}

}  // namespace

// history_ starts from an empty plate of kPlateRows by kPlateColumns, so Map() has a valid draft
// before any SetMap.
PlateMapEditor::PlateMapEditor(MessagePresenter& messages, DialogHost& dialogs, QWidget* parent)
    : QWidget(parent),
      Drawing(new PlateMapDrawing(this)),
      Legend(new MapLegendWidget(this)),
      RoleBox(new QComboBox(this)),
      NameEdit(new QLineEdit(this)),
      SeriesRadio(new QRadioButton(QStringLiteral("Dilution series"), this)),
      ListRadio(new QRadioButton(QStringLiteral("Doses"), this)),
      HighestEdit(new QLineEdit(QStringLiteral("100"), this)),
      FactorBox(new QComboBox(this)),
      DoseListEdit(new QLineEdit(this)),
      ReplicatesBox(new QComboBox(this)),
      MarkButton(new QPushButton(QStringLiteral("Mark"), this)),
      UndoButton(new QPushButton(QStringLiteral("Undo"), this)),
      RedoButton(new QPushButton(QStringLiteral("Redo"), this)),
      SaveButton(new QPushButton(QStringLiteral("Save map..."), this)),
      UndoAction(new QAction(QStringLiteral("Undo map edit"), this)),
      RedoAction(new QAction(QStringLiteral("Redo map edit"), this)),
      messages_(messages),
      dialogs_(dialogs),
      history_(StartHistory(EmptyPlateMap({kPlateRows, kPlateColumns}))) {
  setObjectName(QStringLiteral("PlateMapEditor"));
  // These labels must stay in the order of kRoles, because Marked and UpdateControls both look up
  // kRoles by the box's current index.
  RoleBox->addItems({QStringLiteral("Control of cells"), QStringLiteral("Control of medium"),
                     QStringLiteral("Empty"), QStringLiteral("Compound")});
  // Editable, so a factor not in the list can be typed; ParseDilutionFactor decides in Marked
  // whether it is acceptable.
  FactorBox->setEditable(true);
  FactorBox->addItems(
      {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("\u221A10"), QStringLiteral("10")});
  ReplicatesBox->addItems(
      {QStringLiteral("Replicates down each column"), QStringLiteral("Replicates along each row")});
  DoseListEdit->setPlaceholderText(QStringLiteral("100; 30; 10; 3; 1"));
  SeriesRadio->setChecked(true);
  UndoAction->setShortcut(QKeySequence::Undo);
  RedoAction->setShortcut(QKeySequence::Redo);
  // Adding the actions to the widget lets their shortcuts work without any menu or toolbar holding
  // them.
  addAction(UndoAction);
  addAction(RedoAction);

  auto* mark = new QGroupBox(QStringLiteral("Mark as"), this);
  auto* form = new QFormLayout(mark);
  form->addRow(RoleBox);
  form->addRow(QStringLiteral("Name"), NameEdit);
  form->addRow(SeriesRadio);
  form->addRow(QStringLiteral("Highest dose"), HighestEdit);
  form->addRow(QStringLiteral("Dilution factor"), FactorBox);
  form->addRow(ListRadio, DoseListEdit);
  form->addRow(ReplicatesBox);
  form->addRow(MarkButton);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(UndoButton);
  buttons->addWidget(RedoButton);
  buttons->addWidget(SaveButton);
  auto* side = new QVBoxLayout;
  side->addWidget(mark);
  side->addLayout(buttons);
  // A map of many compounds scrolls its legend rather than grow the window.
  auto* legendArea = new QScrollArea(this);
  legendArea->setWidget(Legend);
  legendArea->setWidgetResizable(true);
  legendArea->setFrameShape(QFrame::NoFrame);
  // At least about eight text lines tall, each line being the font height plus 4 pixels.
  legendArea->setMinimumHeight(8 * (fontMetrics().height() + 4));
  // A stretch of 1 gives the legend the spare height of the side column.
  side->addWidget(legendArea, 1);
  auto* layout = new QHBoxLayout(this);
  // Aligned to the top, the plate keeps its own height instead of being stretched to the window's.
  layout->addWidget(Drawing, 0, Qt::AlignTop);
  layout->addLayout(side);

  connect(MarkButton, &QPushButton::clicked, this, [this] { MarkSelection(); });
  connect(UndoButton, &QPushButton::clicked, this, [this] { UndoEdit(); });
  connect(RedoButton, &QPushButton::clicked, this, [this] { RedoEdit(); });
  connect(UndoAction, &QAction::triggered, this, [this] { UndoEdit(); });
  connect(RedoAction, &QAction::triggered, this, [this] { RedoEdit(); });
  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveMap(); });
  connect(RoleBox, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
  // Only SeriesRadio is connected: both radios sit in the same group box and are auto-exclusive,
  // so a change of ListRadio always toggles SeriesRadio too.
  connect(SeriesRadio, &QRadioButton::toggled, this, [this] { UpdateControls(); });
  // The Mark button's enabled state follows the selection.
  Drawing->SelectionChanged = [this] { UpdateControls(); };
  // MapChanged is not yet set here, so this call only fills the drawing, legend and controls.
  ShowMap();
}

void PlateMapEditor::SetMap(const PlateMapDraft& draft) {
  // The old history is replaced, so undo cannot step back into the previous map.
  history_ = StartHistory(draft);
  ShowMap();
}

// Computes the map a Mark would produce without recording it. Non-compound roles only relabel the
// wells. A compound gets its doses from a dilution series, whose length SeriesLength derives from
// the selection and the replicate direction, or from the typed list; FillSeries then lays the
// doses over the wells.
PlateMapDraft PlateMapEditor::Marked() const {
  const WellSet& wells = Drawing->Selection();
  const MapRole role = kRoles[RoleBox->currentIndex()];
  if (role != MapRole::Compound) return MarkWells(Map(), wells, role);
  const Replicates replicates =
      ReplicatesBox->currentIndex() == 0 ? Replicates::AlongColumns : Replicates::AlongRows;
  std::vector<Extended> doses;
  if (SeriesRadio->isChecked()) {
    const std::optional<Extended> factor =
        ParseDilutionFactor(FactorBox->currentText().toStdString());
    if (!factor)
      throw std::runtime_error(
          "the dilution factor must be a number above 1, such as 2, 3, "
          "\u221A10 or 10");
    doses = DosesOrThrow(
        DilutionDoses(HighestEdit->text().toStdString(), *factor, SeriesLength(wells, replicates)));
  } else {
    doses = DosesOrThrow(DoseList(DoseListEdit->text().toStdString()));
    if (doses.empty()) throw std::runtime_error("a compound well needs a dose");
  }
  return MarkCompound(Map(), NameEdit->text().toStdString(), FillSeries(wells, replicates, doses));
}

bool PlateMapEditor::MarkSelection() {
  // An empty selection is refused silently; the Mark button is disabled then anyway.
  if (Drawing->Selection().empty()) return false;
  try {
    // Marked runs fully before Record, so a throw leaves the history as it was.
    Record(history_, Marked());
  } catch (const std::runtime_error& e) {
    messages_.ShowMessage(MessageKind::Error, QString::fromStdString(e.what()));
    return false;
  }
  ShowMap();
  return true;
}

bool PlateMapEditor::SaveMap() {
  const QString path =
      dialogs_.GetSaveFileName(this, QStringLiteral("Save map"), QStringLiteral("plate.map.csv"),
                               QStringLiteral("Plate maps (*.map.csv *.csv);;All files (*)"));
  // An empty path means the dialog was cancelled.
  if (path.isEmpty()) return false;
  try {
    // Saving does not change the map, so no ShowMap follows.
    WritePlateMapFile(path.toStdString(), Map());
  } catch (const std::runtime_error& e) {
    messages_.ShowMessage(MessageKind::Error, QString::fromStdString(e.what()));
    return false;
  }
  return true;
}

void PlateMapEditor::UndoEdit() {
  // The buttons and actions are disabled whenever CanUndo or CanRedo is false.
  Undo(history_);
  ShowMap();
}

void PlateMapEditor::RedoEdit() {
  Redo(history_);
  ShowMap();
}

void PlateMapEditor::ShowMap() {
  Drawing->SetMap(Map());
  Legend->SetEntries(MapLegend(Map()));
  UpdateControls();
  // The callback is optional; without it the page still refreshes itself.
  if (MapChanged) MapChanged();
}

void PlateMapEditor::UpdateControls() {
  const bool compound = kRoles[RoleBox->currentIndex()] == MapRole::Compound;
  // The name, mode and replicate fields only mean anything for a compound.
  for (QWidget* field : {static_cast<QWidget*>(NameEdit), static_cast<QWidget*>(SeriesRadio),
                         static_cast<QWidget*>(ListRadio), static_cast<QWidget*>(ReplicatesBox)})
    field->setEnabled(compound);
  // The series fields and the dose list are exclusive: each is enabled only in its own mode, and
  // only for a compound.
  HighestEdit->setEnabled(compound && SeriesRadio->isChecked());
  FactorBox->setEnabled(compound && SeriesRadio->isChecked());
  DoseListEdit->setEnabled(compound && ListRadio->isChecked());
  MarkButton->setEnabled(!Drawing->Selection().empty());
  // Button and shortcut are enabled together, so a disabled button cannot be bypassed by its
  // shortcut.
  UndoButton->setEnabled(CanUndo(history_));
  UndoAction->setEnabled(CanUndo(history_));
  RedoButton->setEnabled(CanRedo(history_));
  RedoAction->setEnabled(CanRedo(history_));
}

}  // namespace milvastrin
