// The plate grid: drawing of one cell and the well editor.

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "analysis/group_stats.h"
#include "import/text_helpers.h"
#include "import/well_reading.h"
#include "model/number_format.h"
#include "ui/assessment_colors.h"
#include "ui/edit_form.h"
#include "ui/main_form.h"
#include "ui/plate_grid_widget.h"

namespace milvastrin {
namespace {

const QColor kHeaderGrey(128, 128, 128);
const QColor kChangedRed(255, 204, 204);
const QColor kLightBand(238, 238, 238);
const QColor kDarkBand(221, 221, 221);

// Columns 1–3 and 7–9 get the light band and all other columns the dark one, so the plate reads in
// blocks of three; for example, column 5 is dark and column 8 is light.
QColor BandColor(int column) {
  const bool light = (column >= 1 && column <= 3) || (column >= 7 && column <= 9);
  return light ? kLightBand : kDarkBand;
}

// The text whole, at the usual place when it fits there; a longer one (a
// four-decimal reading) moves left, then gets smaller, rather than lose digits.
void DrawWholeText(QPainter& painter, const QRect& rect, const QString& text) {
  // The width test leaves kIndent pixels on the left. Only when the text is too wide does the
  // indent drop to 1 and the font shrink one pixel at a time until the text fits within the width
  // minus 2, or until the size reaches 6. The smaller font stays set on the painter after the
  // call, but the cell's text is the last thing drawn.
  constexpr int kIndent = 5;
  int indent = kIndent;
  if (QFontMetrics(painter.font()).horizontalAdvance(text) > rect.width() - kIndent) {
    indent = 1;
    QFont font = painter.font();
    int pixels = QFontInfo(font).pixelSize();
    while (pixels > 6 && QFontMetrics(font).horizontalAdvance(text) > rect.width() - 2 * indent)
      font.setPixelSize(--pixels);
    painter.setFont(font);
  }
  // The top offset stays at kIndent even when the left indent shrinks, so shrunk and normal texts
  // share one baseline row.
  painter.drawText(rect.adjusted(indent, kIndent, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
}

// Decimals as typed: "0.1394" keeps its fourth.
int TypedDecimals(const QString& text) {
  // Only the first point counts, and counting stops at the first non-digit after it: "12" gives 0,
  // "0.1394" gives 4 and "1.5e3" gives 1.
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  if (point < 0) return 0;
  int decimals = 0;
  for (qsizetype i = point + 1; i < text.size() && text[i].isDigit(); ++i) ++decimals;
  return decimals;
}

}  // namespace

// The assessment is cleared first, so any early return leaves the grid without assessment colours.
// currentIndex is -1 when no control row is chosen, which makes control 0 and returns.
void TMainForm::PrepareAssessment() {
  assessment_.reset();
  const int control = ControlComboBox->currentIndex() + 1;
  if (!ColorAssessCheckBox->isChecked() || control < 1 || state_.layout) return;
  CalcSettings settings = SettingsFromControls();
  // The statistics use the control row picked in the combo box, not the one stored in the
  // settings.
  settings.ControlRow = control;
  try {
    // Drawing shows no messages and must not fail.
    assessment_ = ComputeControlStats(state_.plate, settings, false, AnalysisContext{});
  } catch (const std::exception&) {
    // A failed computation leaves the assessment empty, and PlateGridDrawCell then falls back to
    // the band colours.
    assessment_.reset();
  }
}

// Row and column 0 are the headers, so data cells use 1-based plate coordinates, and CheckBoxes is
// indexed by row - 1.
void TMainForm::PlateGridDrawCell(QPainter& painter, int column, int row, const QRect& rect) {
  if (state_.layout) {
    DrawMapCell(painter, column, row, rect);
    return;
  }
  const QString text = PlateGrid->Cell(column, row);
  const int control = ControlComboBox->currentIndex() + 1;
  if (row == 0 || column == 0) {
    painter.fillRect(rect, kHeaderGrey);
    painter.setPen(QColor(0, 0, 0));
    painter.drawText(rect.adjusted(5, 5, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    return;
  }

  const Well& well = state_.plate.At(row, column);
  QColor textColor(0, 0, 0);
  // In the control row, columns up to 9 are blue and the rest green. Outliers in the control row
  // and in checked rows turn red, and unchecked rows are grey.
  if (row == control) {
    textColor = column <= 9 ? QColor(0, 0, 255) : QColor(0, 128, 0);
    if (well.Outlier) textColor = QColor(255, 0, 0);
  } else if (CheckBoxes[row - 1]->isChecked()) {
    textColor = well.Outlier ? QColor(255, 0, 0) : QColor(0, 0, 0);
  } else {
    textColor = QColor(128, 128, 128);
  }

  QColor background = BandColor(column);
  // While the assessment is on, it takes precedence over the red mark of a manually changed well,
  // so edited wells show no red then.
  if (ColorAssessCheckBox->isChecked() && control >= 1) {
    const std::optional<Extended> value = ParseNumber(text.toStdString());
    // The assessment can be empty here, for example when PrepareAssessment caught an exception,
    // and then the band colour stays.
    if (assessment_ && value) {
      const int level = AssessmentLevel(*value, assessment_->CellsMean, assessment_->MediumMean);
      // Only the text "Yellow" selects the yellow scale; every other colour chosen in
      // AbsorbColorBox gives Fuchsia.
      const AssessmentColor color = AbsorbColorBox->currentText() == QStringLiteral("Yellow")
                                        ? AssessmentColor::Yellow
                                        : AssessmentColor::Fuchsia;
      background = AssessmentBackground(level, color);
    }
    // A text that is not a number keeps the neutral band colour.
  } else if (well.ChangedManually) {
    background = kChangedRed;
  }
  painter.fillRect(rect, background);

  // The diagonal is drawn before the text so the value stays readable over it. QRect::bottomRight
  // lies one pixel inside the right and bottom edges, so the offset of (1, 1) carries the line to
  // the cell's outer corner.
  if (well.Discarded) {
    painter.setPen(QColor(0, 0, 0));
    painter.drawLine(rect.topLeft(), rect.bottomRight() + QPoint(1, 1));
  }
  painter.setPen(textColor);
  DrawWholeText(painter, rect, text);
}

void TMainForm::ColorAssessCheckBoxChange() {
  // The choice is stored in the settings and the whole grid is repainted, since every data cell's
  // background may change.
  state_.settings.QuickAbsorbanceColors = ColorAssessCheckBox->isChecked();
  PlateGrid->update();
}

void TMainForm::PlateGridClick() {
  const int column = PlateGrid->Col();
  const int row = PlateGrid->Row();
  // Clicks on headers are ignored, and so are clicks while a calculation runs, so a well cannot
  // change during a run.
  if (column == 0 || row == 0 || running_) return;
  Well& well = state_.plate.At(row, column);
  EditForm->SetWell(QString::fromStdString(WellLabel({row, column})));
  EditForm->SetValueText(PlateGrid->Cell(column, row));
  EditForm->DiscardCheckBox->setChecked(well.Discarded);
  // Cancelling the dialog leaves both the value and the discard flag untouched.
  if (dialogs_.Exec(*EditForm) != QDialog::Accepted) return;

  const std::optional<Extended> value = ParseNumber(EditForm->ValueText().toStdString());
  // A value that does not parse returns before anything is written, so a discard change made in
  // the same dialog is also dropped.
  if (!value) {
    presenter_.ShowMessage(MessageKind::Error, QStringLiteral("Error format"));
    return;
  }
  if (*value != well.Absorbance) {
    // The reading before the edit is saved only on the first manual change, so repeated edits keep
    // the original value. The cell text keeps at least 3 decimals: "0.5" shows as "0.500" and
    // "0.13945" keeps 5.
    if (!well.ChangedManually) well.AbsorbanceBeforeEdit = well.Absorbance;
    well.Absorbance = *value;
    well.ChangedManually = true;
    const int decimals = std::max(3, TypedDecimals(EditForm->ValueText()));
    PlateGrid->SetCell(column, row, QString::fromStdString(FormatFixed(*value, decimals)));
  }
  // The discard flag is applied even when the value is unchanged, and only this cell is repainted.
  well.Discarded = EditForm->DiscardCheckBox->isChecked();
  PlateGrid->update(PlateGrid->CellRect(column, row));
}

}  // namespace milvastrin
