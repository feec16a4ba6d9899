// "Open data file": reset, recognition, the two exports, the CSV dialog and
// the completion of a load.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <optional>

#include "import/plate_file.h"
#include "import/plate_import.h"
#include "output/analysis_file_json.h"
#include "runs/plate_loading.h"
#include "runs/plate_source.h"
#include "ui/csv_import_form.h"
#include "ui/main_form.h"
#include "ui/number_locale.h"
#include "ui/plate_grid_widget.h"

namespace milvastrin {

// Asks the dialog service for a path starting in the current directory; an empty result means the
// dialog was cancelled, and nothing changes.
void TMainForm::LoadButtonClick() {
  const QString chosen = dialogs_.GetOpenFileName(this, QDir::currentPath());
  if (chosen.isEmpty()) return;
  OpenFile(chosen);
}

void TMainForm::OpenFile(const QString& path) {
  // Nothing opens while a run is in progress, or when MaybeSaveChanges returns false because the
  // user declined the unsaved-changes prompt.
  if (running_ || !MaybeSaveChanges()) return;
  const std::string file = path.toStdString();
  // Analysis files take their own path; any other name is read as a plate reading file.
  if (IsAnalysisFileName(file)) {
    OpenAnalysisFile(file);
  } else if (OpenPlateFile(file)) {
    // The saved baseline is taken only after a plate load succeeds, so a freshly opened plate
    // counts as unchanged; a failed or cancelled load leaves savedContent_ as it was.
    savedContent_ = SavedContentText();
  }
  // The title is refreshed in every case, including a failed open.
  UpdateTitle();
}

bool TMainForm::OpenPlateFile(const std::string& path) {
  // The same loading as the tool's, keeping unreadable wells to list them.
  // Everything is read before the window changes: a file that cannot be
  // used, or a cancelled import, leaves the plate, rows and results shown.
  PlateFileText file;
  try {
    file = ReadPlateText(path);
  } catch (const InputError& e) {
    presenter_.ShowMessage(MessageKind::Error, QString::fromStdString(e.what()));
    return false;
  }
  // The import kind is decided from the file's first line alone.
  const ImportKind kind = DetectImportKind(file.Lines.front());
  PlateReading reading;
  // Wells that cannot be read are kept as failures instead of stopping the read, so they can be
  // listed in the warning at the end.
  reading.Failures = WellFailures::Keep;
  // A plate map decides the plate's size.
  if (state_.layout) reading.Size = {state_.layout->Rows, state_.layout->Columns};
  reading.Mapped = state_.layout.has_value();
  // Delimited text needs the CSV dialog, which gets the plate's row count and every line;
  // cancelling it returns before the window has been touched.
  if (kind == ImportKind::DelimitedText) {
    CSVImportForm->SetPlateRows(reading.Size.Rows);
    CSVImportForm->FillLines(file.Lines);
    if (dialogs_.Exec(*CSVImportForm) != QDialog::Accepted) return false;
    // CsvLine is the dialog's FirstRow plus one: a first row of 0 becomes CsvLine 1.
    reading.CsvLine = CSVImportForm->FirstRow() + 1;
    reading.CsvStart = CSVImportForm->StartPosition();
    reading.CsvDelimiter = CSVImportForm->Delimiter();
    reading.ReferenceStart = CSVImportForm->ReferenceStart();
  }
  LoadedPlate loaded;
  try {
    loaded = ReadPlate(path, file, reading);
  } catch (const InputError& e) {
    presenter_.ShowMessage(MessageKind::Error, QString::fromStdString(e.what()));
    return false;
  }
  // Even with failures kept, KeptPlateFailure can reject the whole plate, given the loaded result
  // and the file's line count; its message is shown and the window stays unchanged.
  if (const std::optional<std::string> failure = KeptPlateFailure(loaded, file.Lines.size())) {
    presenter_.ShowMessage(MessageKind::Error, QString::fromStdString(*failure));
    return false;
  }

  // From here on the window changes; the reset comes first so that no row, result or saved state
  // from the previous plate survives into this one.
  ResetForLoad();
  const PlateImport& import = loaded.import;
  // These are set only when the import carries them; ResetForLoad clears the comments, but the
  // wavelength and test name otherwise keep their earlier text.
  if (import.WaveLength) WaveComboBox->setEditText(QString::fromStdString(*import.WaveLength));
  if (import.Comments) CommentsEdit->setText(QString::fromStdString(*import.Comments));
  if (import.TestName) TestNameEdit->setText(QString::fromStdString(*import.TestName));
  // The width given to FileLabelText is 350 for delimited text and 340 for other imports.
  CompletePlateLoad(import, path, file.ModificationTime,
                    kind == ImportKind::DelimitedText ? 350 : 340);
  source_ = SourceOf(loaded);
  ShowPlateDesign();
  // Failed wells do not stop the load; they are reported as a warning only after the plate and its
  // design are shown.
  if (!import.FailedWells.empty()) {
    presenter_.ShowMessage(MessageKind::Warning,
                           QString::fromStdString(DiscardedWellsText(import.FailedWells)));
  }
  return true;
}

// Returns the window to its no-plate state: results, saved state, seed and time-zero data are
// dropped, the curve model goes back to Hill3, and the page control is hidden.
void TMainForm::ResetForLoad() {
  plateLoaded_ = false;
  lastRun_.reset();
  shownGrids_.clear();
  shownControls_ = {};
  lastMessages_.clear();
  lastRunInputs_.clear();
  savedContent_.clear();
  analysisPath_.clear();
  savedSeed_.reset();
  timeZero_.reset();
  tz_.reset();
  growth_.clear();
  model_ = CurveModel::Hill3;
  ShowCurveModel();
  SaveAnalysisButton->setEnabled(false);
  SaveAnalysisAction->setEnabled(false);
  MainPageControl->hide();
  PrintButton->setEnabled(false);
  CountButton->setEnabled(false);
  {
    // Signals are blocked so that clearing the selection does not run the combo's change handling.
    const QSignalBlocker silent(ControlComboBox);
    ControlComboBox->setCurrentIndex(-1);
  }
  CommentsEdit->clear();
  // The row letters A to H and control row 0 belong to the fixed 96-well design.
  state_.plate.RowLetters = {"A", "B", "C", "D", "E", "F", "G", "H"};
  state_.settings.ControlRow = 0;
  // Every fixed-design row is hidden, disabled and unchecked, in both the widgets and the
  // settings, so no compound row stays enabled from the previous plate.
  for (int i = 0; i < kPlateRows; ++i) {
    CompoundEdits[i]->hide();
    CompoundEdits[i]->setEnabled(false);
    ConcentrationComboBoxes[i]->hide();
    ConcentrationComboBoxes[i]->setEnabled(false);
    CheckBoxes[i]->setChecked(false);
    CheckBoxes[i]->setEnabled(false);
    state_.settings.CompoundRows[i].Enabled = false;
  }
}

void TMainForm::CompletePlateLoad(const PlateImport& import, const std::string& path,
                                  const std::string& modificationTime, int labelWidth) {
  // The grid has one header row and one header column more than the plate, and it is rebuilt only
  // when that differs: a 16×24 import on the 9×13 grid of a 96-well plate needs 17×25.
  if (PlateGrid->ColumnCount() != import.Columns + 1 || PlateGrid->RowCount() != import.Rows + 1)
    ApplyPlateSize(import.Rows, import.Columns);
  for (int c = 1; c <= import.Columns; ++c) {
    // SetCell takes the column first; index 0 is the header, so caption c-1 lands in column c.
    PlateGrid->SetCell(c, 0, QString::fromStdString(import.ColumnCaptions[c - 1]));
  }
  for (int r = 1; r <= import.Rows; ++r) {
    PlateGrid->SetCell(0, r, QString::fromStdString(import.RowCaptions[r - 1]));
    for (int c = 1; c <= import.Columns; ++c) {
      PlateGrid->SetCell(c, r, QString::fromStdString(import.WellTexts[r - 1][c - 1]));
    }
  }
  // The grid only shows the texts; ApplyPlateImport fills the plate model in state_.
  ApplyPlateImport(import, state_.plate);
  CountButton->setEnabled(true);

  const QFontMetrics metrics(FileNameLabel->font());
  // Measures text in pixels with the label's own font, so FileLabelText can fit the path and the
  // time into labelWidth.
  const TextWidthMeasure measure = [&metrics](const std::string& text) {
    return metrics.horizontalAdvance(QString::fromStdString(text));
  };
  FileNameLabel->setText(QString::fromStdString(
      FileLabelText(path, labelWidth, measure, WithLocaleSeparators(modificationTime))));
  FileNameLabel->adjustSize();

  // Results and graphs are hidden because no run exists for this plate yet; the window opens on
  // the info sheet.
  MainPageControl->setTabVisible(MainPageControl->indexOf(ResultsSheet), false);
  MainPageControl->setTabVisible(MainPageControl->indexOf(GraphsSheet), false);
  MainPageControl->setCurrentWidget(InfoSheet);
  MainPageControl->show();
  state_.plate.LoadedFileName = path;

  // asRead_ is rebuilt from nothing as a copy of the plate exactly as imported, kept apart from
  // state_.plate.
  asRead_ = PlateAsRead{};
  asRead_.ColumnCaptions = import.ColumnCaptions;
  asRead_.RowCaptions = import.RowCaptions;
  asRead_.WellTexts = import.WellTexts;
  asRead_.Absorbances = import.Absorbances;
  asRead_.FailedWells = import.FailedWells;
  asRead_.Rows = import.Rows;
  asRead_.Columns = import.Columns;
  // plateLoaded_ is set only after everything has been filled, together with enabling the analysis
  // save.
  plateLoaded_ = true;
  SaveAnalysisButton->setEnabled(true);
  SaveAnalysisAction->setEnabled(true);
  ShowTimeZeroName();
}

}  // namespace milvastrin
