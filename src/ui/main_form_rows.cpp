// Compound rows, control row, dose sequences and the option handlers.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "import/text_helpers.h"
#include "ui/dose_sequence_tables.h"
#include "ui/main_form.h"
#include "ui/plate_grid_widget.h"

namespace milvastrin {

// The row number is the last character of the sender's object name read as a digit, so "CheckBox3"
// gives row 3 and index 2 in the zero-based widget arrays. A name ending in a non-digit gives -1,
// and an empty name gives 0; both fall outside 1..kPlateRows and leave the handler.
void TMainForm::CheckBox1Click(QObject* sender) {
  const QString name = sender->objectName();
  const int row = name.isEmpty() ? 0 : name.back().digitValue();
  if (row < 1 || row > kPlateRows) return;
  const bool checked = CheckBoxes[row - 1]->isChecked();
  // Hidden rows keep their name and dose sequence.
  CompoundEdits[row - 1]->setVisible(checked);
  CompoundEdits[row - 1]->setEnabled(checked);
  ConcentrationComboBoxes[row - 1]->setVisible(checked);
  ConcentrationComboBoxes[row - 1]->setEnabled(checked);
  // The setting follows the checkbox, and the grid is repainted so that it shows the row's new
  // state at once.
  state_.settings.CompoundRows[row - 1].Enabled = checked;
  PlateGrid->update();
}

// A combo with no current item has index -1, which stores 0 as the control row and returns before
// any checkbox is touched; index 2 selects row 3.
void TMainForm::ControlComboBoxChange() {
  const int control = ControlComboBox->currentIndex() + 1;
  state_.settings.ControlRow = control;
  if (control < 1) return;
  for (int i = 1; i <= kPlateRows; ++i) {
    QCheckBox* box = CheckBoxes[i - 1];
    // The control row's checkbox is unchecked and locked, and every other row's box is enabled and
    // checked again, including a row the user had switched off earlier.
    if (i == control) {
      box->setChecked(false);
      box->setEnabled(false);
    } else {
      box->setEnabled(true);
      box->setChecked(true);
    }
  }
  ColorAssessCheckBox->setChecked(true);
  PlateGrid->update();
}

void TMainForm::XScaleComboBoxChange() {
  // The combo index is one below the DoseScale value. Every concentration list is refilled with
  // that scale's sequences and left with no selection, so a sequence from the previous scale is
  // not kept.
  const auto scale = static_cast<DoseScale>(XScaleComboBox->currentIndex() + 1);
  QStringList items;
  for (const char* sequence : DoseSequencesFor(scale)) items << QString::fromLatin1(sequence);
  for (QComboBox* list : ConcentrationComboBoxes) {
    list->clear();
    list->addItems(items);
    list->setCurrentIndex(-1);
  }
  state_.settings.XScale = scale;
}

void TMainForm::MeasureUnitsComboChange() {
  state_.settings.Units = MeasureUnitsCombo->currentText().toStdString();
  DoseLabel->setText(QStringLiteral("Dose used (") + MeasureUnitsCombo->currentText() +
                     QStringLiteral(")"));
  DoseLabel->adjustSize();
}

void TMainForm::CalculationMethodComboBoxChange() {
  // Nonlinear regression forces the linear response scale and locks the Y combo (enum value minus
  // one gives its index). Other methods unlock the combo but keep whatever scale it holds.
  const bool nonlinear = CalculationMethodComboBox->currentIndex() + 1 ==
                         static_cast<int>(CalcMethod::NonlinearRegression);
  if (nonlinear) {
    YScaleComboBox->setCurrentIndex(static_cast<int>(ResponseScale::Linear) - 1);
    YScaleComboBox->setEnabled(false);
  } else {
    YScaleComboBox->setEnabled(true);
  }
}

void TMainForm::OutlierComboBoxChange() {
  // The SD count is the word NthWord returns at position 1 of the space-split text; QString::toInt
  // gives 0 when that word is not a number.
  const std::string word = NthWord(OutlierComboBox->currentText().toStdString(), 1, " ");
  state_.settings.OutlierSDs = QString::fromStdString(word).toInt();
}

void TMainForm::BadEliminateCheckBoxChange() {
  state_.settings.DiscardOutliers = OutlierCheckBox->isChecked();
}

}  // namespace milvastrin
