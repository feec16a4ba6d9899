// Drawing the plate map from the window: the map editor on the opened plate
// (or an empty one), each edit that makes a usable map becoming the window's
// map at once.

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "import/plate_map_draft.h"
#include "ui/error_report.h"
#include "ui/main_form.h"
#include "ui/plate_grid_widget.h"
#include "ui/plate_map_drawing.h"
#include "ui/plate_map_editor.h"

namespace milvastrin {
namespace {

// What messages call a map drawn in the window and not opened from a file.
const std::string kDrawnMapName = "drawn map";

}  // namespace

void TMainForm::BuildMapDrawing() {
  DrawMapButton = new QPushButton(QStringLiteral("Draw map..."), OpenMapButton->parentWidget());
  DrawMapButton->setObjectName(QStringLiteral("DrawMapButton"));
  DrawMapButton->setGeometry(OpenMapButton->geometry().right() + 6, OpenMapButton->y(), 100,
                             OpenMapButton->height());
  DrawMapButton->setToolTip(QStringLiteral("Draw the plate map on the plate picture"));
  DrawMapButton->hide();
  connect(DrawMapButton, &QPushButton::clicked, this,
          [this] { RunGuarded(presenter_, [this] { DrawPlateMap(); }); });
}

bool TMainForm::DrawPlateMap() {
  if (running_) return false;
  const PlateSize size = state_.layout  ? PlateSize{state_.layout->Rows, state_.layout->Columns}
                         : plateLoaded_ ? PlateSize{state_.plate.Rows, state_.plate.Columns}
                                        : PlateSize{kPlateRows, kPlateColumns};
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("DrawMapDialog"));
  dialog.setWindowTitle(QStringLiteral("Draw plate map"));
  auto* editor = new PlateMapEditor(presenter_, dialogs_, &dialog);
  editor->setObjectName(QStringLiteral("PlateMapEditor"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(editor);
  layout->addWidget(buttons);
  editor->SetMap(state_.layout ? DraftOfLayout(*state_.layout) : EmptyPlateMap(size));
  if (plateLoaded_) {
    editor->Drawing->Marks = [this](WellPosition position) {
      const Well& well = state_.plate.At(position.Row, position.Column);
      return WellMarks{PlateGrid->Cell(position.Column, position.Row), well.ChangedManually,
                       well.Outlier, well.Discarded};
    };
  }
  const std::string name = state_.layout ? mapName_ : kDrawnMapName;
  // A map still being drawn (no cells yet, a compound of one dose) is not
  // usable: the window keeps the last usable one.
  editor->MapChanged = [this, editor, name] {
    try {
      SetPlateMap(LayoutOfDraft(editor->Map(), name), name);
    } catch (const std::exception&) {
    }
  };
  dialogs_.Exec(dialog);
  const std::vector<MapWell>& wells = editor->Map().Wells;
  const bool drawn = std::any_of(wells.begin(), wells.end(),
                                 [](const MapWell& well) { return well.Role != MapRole::Empty; });
  if (!drawn) return false;
  try {
    (void)LayoutOfDraft(editor->Map(), name);
  } catch (const std::exception& e) {
    presenter_.ShowMessage(
        MessageKind::Warning,
        QStringLiteral(
            "The drawn map cannot be used yet (%1); the window keeps its last usable map.")
            .arg(QString::fromStdString(e.what())));
    ShowPlateDesign();
    return false;
  }
  return true;
}

}  // namespace milvastrin
