// "Save analysis", opening an analysis file, the question about unsaved
// changes, and files dropped onto the window.

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/number_format.h"
#include "output/analysis_file_json.h"
#include "runs/analysis_audit.h"
#include "ui/error_report.h"
#include "ui/main_form.h"
#include "ui/plate_grid_widget.h"
#include "ui/results_copy.h"
#include "ui/test_date.h"

namespace milvastrin {
namespace {

void SetComboText(QComboBox* combo, const std::string& text) {
  const QString value = QString::fromStdString(text);
  if (combo->isEditable()) {
    combo->setEditText(value);
    return;
  }
  int index = combo->findText(value);
  // A dose sequence typed on the command line need not be one of the list's.
  if (index < 0 && !value.isEmpty()) {
    combo->addItem(value);
    index = combo->count() - 1;
  }
  combo->setCurrentIndex(index);
}

// The first differences, one a line, and the question.
QString ResultsDifferText(const std::string& path, const std::vector<std::string>& differences) {
  constexpr size_t kShown = 5;
  QString text = QStringLiteral("The results saved in %1 differ from those its inputs give now:\n")
                     .arg(QFileInfo(QString::fromStdString(path)).fileName());
  for (size_t i = 0; i < std::min(kShown, differences.size()); ++i)
    text += QStringLiteral("\n") + QString::fromStdString(differences[i]);
  if (differences.size() > kShown)
    text += QStringLiteral("\n(%1 more)").arg(differences.size() - kShown);
  return text + QStringLiteral(
                    "\n\nRecalculate the results? No shows the saved values as they were saved.");
}

}  // namespace

AnalysisFile TMainForm::CurrentAnalysisFile() const {
  AssayState state = state_;
  state.settings = SettingsFromControls();
  const bool resultsCurrent = lastRun_ && ResultInputsText() == lastRunInputs_;
  TestInfo info = TestInfoFromControls();
  info.TestDate = IsoDateText(TestDateEdit->date()).toStdString();
  AnalysisFile file = MakeAnalysisFile(source_, asRead_, state, info,
                                       resultsCurrent ? &*lastRun_ : nullptr, lastMessages_);
  if (file.Layout) file.LayoutName = mapName_;
  AddTimeZeroTo(file);
  return file;
}

std::string TMainForm::ResultInputsText() const {
  AssayState state = state_;
  state.settings = SettingsFromControls();
  // A view switch, not an input of the results.
  state.settings.QuickAbsorbanceColors = false;
  AnalysisFile file = MakeAnalysisFile(source_, asRead_, state, TestInfo{}, nullptr, {});
  if (file.Layout) file.LayoutName = mapName_;
  AddTimeZeroTo(file);
  return AnalysisFileToJson(file);
}

std::string TMainForm::SavedContentText() const {
  AnalysisFile file = CurrentAnalysisFile();
  // The records are the run's; the seed tells one run from another.
  const std::string seed = file.Results ? std::to_string(file.Results->Seed) : std::string();
  file.Results.reset();
  return AnalysisFileToJson(file) + seed;
}

bool TMainForm::SaveAnalysisButtonClick() {
  if (!plateLoaded_ || running_) return false;
  QString suggested = analysisPath_;
  if (suggested.isEmpty()) {
    const QFileInfo plate(QString::fromStdString(state_.plate.LoadedFileName));
    suggested = plate.dir().filePath(plate.completeBaseName() + QStringLiteral(".mva"));
  }
  QString chosen = dialogs_.GetSaveFileName(this, QStringLiteral("Save analysis"), suggested,
                                            QStringLiteral("Analysis files (*.mva)"));
  if (chosen.isEmpty()) return false;
  if (!IsAnalysisFileName(chosen.toStdString())) chosen += QStringLiteral(".mva");
  try {
    WriteAnalysisFile(chosen.toStdString(), CurrentAnalysisFile());
  } catch (const std::exception& e) {
    presenter_.ShowMessage(MessageKind::Error, QString::fromStdString(e.what()));
    return false;
  }
  analysisPath_ = chosen;
  savedContent_ = SavedContentText();
  DropAutosave();
  UpdateTitle();
  return true;
}

bool TMainForm::MaybeSaveChanges() {
  if (!plateLoaded_ || SavedContentText() == savedContent_) return true;
  switch (presenter_.AskSaveChanges()) {
    case MessagePresenter::SaveAnswer::Save:
      return SaveAnalysisButtonClick();
    case MessagePresenter::SaveAnswer::Discard:
      return true;
    case MessagePresenter::SaveAnswer::Cancel:
      break;
  }
  return false;
}

void TMainForm::OpenAnalysisFile(const std::string& path) {
  AnalysisFile file;
  try {
    file = ReadAnalysisFile(path);
  } catch (const AnalysisFileError& e) {
    // Refused before anything in the window changes.
    presenter_.ShowMessage(MessageKind::Error, QString::fromStdString(e.what()));
    return;
  }
  // A plate file that changed, or that no longer gives the saved plate, and
  // a format version its map does not call for: the saved values are used.
  for (const std::string& line : FileDifferences(file))
    presenter_.ShowMessage(MessageKind::Warning,
                           QString::fromStdString(line + "; the saved values are used."));
  // The tool's audit: results edited in the file, or no longer given by
  // this program, must not pass for a calculation.
  const std::vector<std::string> differences = SavedResultDifferences(file);
  ShowAnalysisFile(file, path);
  savedContent_ = SavedContentText();
  if (differences.empty()) return;
  UpdateTitle();
  if (!presenter_.AskRecalculate(ResultsDifferText(path, differences))) return;
  // A completed run replaces the opened results; the file still holds those
  // that did not reproduce, so the window has unsaved changes.
  std::optional<RunOutput> opened = std::exchange(lastRun_, std::nullopt);
  try {
    CountButtonClick();
  } catch (...) {
    if (!lastRun_) lastRun_ = std::move(opened);
    throw;
  }
  if (lastRun_) {
    savedContent_.clear();
  } else {
    lastRun_ = std::move(opened);
  }
}

void TMainForm::ShowAnalysisFile(const AnalysisFile& file, const std::string& path) {
  const bool hadMap = state_.layout.has_value();
  ResetForLoad();
  // The file's design, set before the plate so that the grid takes its size
  // and the saved results are shown as a map's.
  state_.layout = file.Layout;
  mapName_ = file.Layout ? file.LayoutName : std::string();
  model_ = file.Settings.Model;
  ShowCurveModel();
  CompletePlateLoad(ImportFromAnalysisFile(file), file.Source.FileName,
                    file.Source.ModificationTime,
                    file.Source.Kind == ImportKind::DelimitedText ? 350 : 340);
  source_ = file.Source;
  RestoreTimeZero(file);
  const AssayState state = StateFromAnalysisFile(file);
  state_.plate = state.plate;
  for (const WellEditRecord& edit : file.Edits) {
    PlateGrid->SetCell(edit.Well.Column, edit.Well.Row,
                       QString::fromStdString(FormatFixed(edit.After, 3)));
  }

  // Options first: the X scale refills the dose lists, the method sets the Y scale.
  const CalcSettings& settings = file.Settings;
  CalculationMethodComboBox->setCurrentIndex(static_cast<int>(settings.Method) - 1);
  YScaleComboBox->setCurrentIndex(static_cast<int>(settings.YScale) - 1);
  XScaleComboBox->setCurrentIndex(static_cast<int>(settings.XScale) - 1);
  XScaleComboBoxChange();
  ICTypeButtons[settings.ICType == 1 ? 1 : 0]->setChecked(true);
  UpperSpinEdit->setValue(settings.UpperPercent);
  LowerSpinEdit->setValue(settings.LowerPercent);
  OutlierComboBox->setCurrentIndex(settings.OutlierSDs - 1);
  OutlierCheckBox->setChecked(settings.DiscardOutliers);
  SetComboText(MeasureUnitsCombo, settings.Units);
  MeasureUnitsComboChange();
  IC50DigitsSpinEdit->setValue(settings.IC50Digits);
  AbsorbColorBox->setCurrentText(settings.AbsorbanceColor == AssessmentColor::Yellow
                                     ? QStringLiteral("Yellow")
                                     : QStringLiteral("Fuchsia"));
  AbsorbancesPrintCheckBox->setChecked(settings.PrintAbsorbanceColors);
  IndividualValuesCheckBox->setChecked(settings.ShowIndividualValues);

  ControlComboBox->setCurrentIndex(settings.ControlRow - 1);
  for (int i = 0; i < kPlateRows; ++i) {
    const CompoundRow& row = settings.CompoundRows[i];
    CompoundEdits[i]->setText(QString::fromStdString(row.Name));
    SetComboText(ConcentrationComboBoxes[i], row.Doses);
    if (settings.ControlRow != i + 1) CheckBoxes[i]->setEnabled(settings.ControlRow >= 1);
    CheckBoxes[i]->setChecked(row.Enabled);
  }
  if (hadMap || state_.layout) ShowPlateDesign();

  const TestInfo& info = file.Info;
  TestNameEdit->setText(QString::fromStdString(info.TestName));
  CellLineCombo->setEditText(QString::fromStdString(info.CellLine));
  ResearcherComboBox->setEditText(QString::fromStdString(info.Researcher));
  ConcentrationComboBox->setEditText(QString::fromStdString(info.CellConcentration));
  WaveComboBox->setEditText(QString::fromStdString(info.WaveLength));
  CommentsEdit->setText(QString::fromStdString(info.Comments));
  const QString dateText = QString::fromStdString(info.TestDate);
  if (const std::optional<QDate> date = SavedTestDate(dateText, TestDateEdit->displayFormat())) {
    TestDateEdit->setDate(*date);
  } else if (!dateText.isEmpty()) {
    presenter_.ShowMessage(MessageKind::Warning,
                           QStringLiteral("The test date \"%1\" of the analysis file could not be "
                                          "read; the date shown is not the saved one.")
                               .arg(dateText));
  }

  state_.settings = SettingsFromControls();
  if (file.Results) {
    state_.controls = state.controls;
    state_.results = state.results;
    const RunOutput output = RunOutputFromAnalysisFile(file);
    lastRun_ = output;
    KeepShownGrids(output);
    lastMessages_ = file.Results->Messages;
    resultsText_ = ResultsClipboardText(state_, output, lastMessages_, growth_);
    ShowRunOutput(output, state_.settings);
    savedSeed_ = file.Results->Seed;
  }
  ColorAssessCheckBox->setChecked(settings.QuickAbsorbanceColors);
  state_.settings = SettingsFromControls();
  if (file.Results) lastRunInputs_ = ResultInputsText();
  PlateGrid->update();
  analysisPath_ = QString::fromStdString(path);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!running_ && !urls.isEmpty() && urls.front().isLocalFile()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  const QString path = urls.front().toLocalFile();
  // Out of the drop's own event handling, so that a modal question or dialog
  // does not run inside the drag.
  QTimer::singleShot(0, this,
                     [this, path] { RunGuarded(presenter_, [this, path] { OpenFile(path); }); });
}

}  // namespace milvastrin
