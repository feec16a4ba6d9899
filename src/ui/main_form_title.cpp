// The title bar: the open analysis (or plate) and whether it has unsaved
// changes, as desktop programs show them.

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <functional>

#include "ui/main_form.h"
#include "ui/plate_grid_widget.h"

namespace milvastrin {

void TMainForm::UpdateTitle() {
  const QString file = !analysisPath_.isEmpty() ? analysisPath_
                       : plateLoaded_ ? QString::fromStdString(state_.plate.LoadedFileName)
                                      : QString();
  setWindowFilePath(file);
  setWindowTitle(file.isEmpty() ? QStringLiteral("Milvastrin")
                                : QFileInfo(file).fileName() + QStringLiteral("[*] - Milvastrin"));
  setWindowModified(plateLoaded_ && SavedContentText() != savedContent_);
}

void TMainForm::WatchForChanges() {
  titleTimer_ = new QTimer(this);
  titleTimer_->setSingleShot(true);
  titleTimer_->setInterval(0);
  // Not inside a run: its threads are writing the results the check reads;
  // the run updates the title when it ends.
  connect(titleTimer_, &QTimer::timeout, this, [this] {
    if (!running_) UpdateTitle();
  });
  const auto changed = [this] { titleTimer_->start(); };
  for (QLineEdit* edit : findChildren<QLineEdit*>())
    connect(edit, &QLineEdit::textChanged, this, changed);
  for (QComboBox* combo : findChildren<QComboBox*>())
    connect(combo, &QComboBox::currentTextChanged, this, changed);
  for (QAbstractButton* button : findChildren<QAbstractButton*>())
    if (button->isCheckable()) connect(button, &QAbstractButton::toggled, this, changed);
  for (QSpinBox* spin : findChildren<QSpinBox*>())
    connect(spin, &QSpinBox::valueChanged, this, changed);
  for (QDateEdit* date : findChildren<QDateEdit*>())
    connect(date, &QDateEdit::dateChanged, this, changed);
  // A well typed or discarded on the grid.
  const std::function<void()> click = PlateGrid->Click;
  PlateGrid->Click = [click, changed] {
    click();
    changed();
  };
}

}  // namespace milvastrin
