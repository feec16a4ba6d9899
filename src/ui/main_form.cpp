/*
 * Sets up the main window and routes its events. The constructor runs its steps in a fixed order:
 * layout, drops, default values, handler connections, change watching, dialogs, autosave. Every
 * user handler runs through Guarded, so an escaping error reaches the general error report.
 * SettingsFromControls and TestInfoFromControls copy the controls into the model's structs.
 * SetRunning locks the controls while a run's event loop turns. closeEvent either postpones the
 * close during a run or asks about unsaved changes.
 */
#include "ui/main_form.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "import/text_helpers.h"
#include "runs/autosave.h"
#include "ui/about_form.h"
#include "ui/csv_import_form.h"
#include "ui/edit_form.h"
#include "ui/error_report.h"
#include "ui/number_locale.h"
#include "ui/plate_grid_widget.h"

namespace milvastrin {

TMainForm::TMainForm(MessagePresenter& presenter, DialogHost& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      presenter_(presenter),
      dialogs_(dialogs) {
  // FormCreate and ConnectHandlers use the widgets this creates, so it must come first.
  BuildLayout();
  setAcceptDrops(true);
  // Runs before ConnectHandlers, so the values FormCreate sets do not pass through the guarded
  // slots; it calls the handlers it needs directly.
  FormCreate();
  ConnectHandlers();
  WatchForChanges();
  // The dialogs are made once, after the window, and reused.
  EditForm = new TEditForm(this);
  AboutForm = new TAboutForm(this);
  CSVImportForm = new TCSVImportForm(this);
  StartAutosave();
}

// The autosave is dropped here as well as in closeEvent, so a window destroyed without a close
// event also drops it.
TMainForm::~TMainForm() { DropAutosave(); }

template <class Handler>
void TMainForm::Guarded(Handler&& handler) {
  RunGuarded(presenter_, std::forward<Handler>(handler));
}

void TMainForm::FormCreate() {
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer_->setPageSize(QPageSize(QPageSize::A4));
  printer_->setPageOrientation(QPageLayout::Portrait);
  UseDecimalPoint();
  TestDateEdit->setDisplayFormat(UserShortDateFormat());
  MainPageControl->hide();
  state_.settings.DiscardOutliers = OutlierCheckBox->isChecked();
  TestDateEdit->setDate(QDate::currentDate());
  state_.settings.Units = MeasureUnitsCombo->currentText().toStdString();
  // Takes the first space-separated word of the chosen item and converts it, e.g. "3 SD" gives 3.
  // Text that is not a number gives 0.
  state_.settings.OutlierSDs = static_cast<int32_t>(
      QString::fromStdString(NthWord(OutlierComboBox->currentText().toStdString(), 1, " "))
          .toInt());
  DoseLabel->setText(QStringLiteral("Dose used (") + QString::fromStdString(state_.settings.Units) +
                     QStringLiteral(")"));
  // Direct calls set the controls that depend on the initial scale and method.
  XScaleComboBoxChange();
  CalculationMethodComboBoxChange();
  // The colour list keeps only the two assessment colours.
  int index = 0;
  // Removing an item shifts the next one into the same index, so index moves on only past a kept
  // item. The loop ends once two items remain. For [Black, Yellow, Red, Fuchsia, Blue]: Black is
  // removed, Yellow kept, Red removed, Fuchsia kept, Blue removed, and the count of 2 ends the
  // loop.
  while (AbsorbColorBox->count() > 2 && index < AbsorbColorBox->count()) {
    const QString text = AbsorbColorBox->itemText(index);
    if (text == QStringLiteral("Yellow") || text == QStringLiteral("Fuchsia")) {
      ++index;
    } else {
      AbsorbColorBox->removeItem(index);
    }
  }
  AbsorbColorBox->setCurrentText(QStringLiteral("Yellow"));
}

void TMainForm::ConnectHandlers() {
  connect(LoadButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { LoadButtonClick(); }); });
  connect(SaveAnalysisButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { SaveAnalysisButtonClick(); }); });
  connect(SaveAnalysisAction, &QAction::triggered, this,
          [this] { Guarded([this] { SaveAnalysisButtonClick(); }); });
  connect(CountButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { CountButtonClick(); }); });
  connect(PrintButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { PrintButtonClick(); }); });
  connect(PrinterSetupBtn, &QPushButton::clicked, this,
          [this] { Guarded([this] { BitBtn1Click(); }); });
  connect(AboutButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { AboutButtonClick(); }); });

  // DrawCell and BeforePaint run unguarded inside painting; only Click goes through Guarded.
  PlateGrid->DrawCell = [this](QPainter& painter, int column, int row, const QRect& rect) {
    PlateGridDrawCell(painter, column, row, rect);
  };
  PlateGrid->BeforePaint = [this] { PrepareAssessment(); };
  PlateGrid->Click = [this] { Guarded([this] { PlateGridClick(); }); };
  connect(ColorAssessCheckBox, &QCheckBox::toggled, this,
          [this] { Guarded([this] { ColorAssessCheckBoxChange(); }); });

  // A check box's handler runs on every change of its state, also one made by
  // the program (the control row's choice relies on it).
  for (QCheckBox* box : CheckBoxes) {
    // Capturing box lets one handler serve every row and know which row changed.
    connect(box, &QCheckBox::toggled, this,
            [this, box] { Guarded([this, box] { CheckBox1Click(box); }); });
  }
  // Lists run their handlers when their choice changes (choosing the same
  // item again changes nothing); the load clears the control row silently.
  connect(ControlComboBox, &QComboBox::currentIndexChanged, this,
          [this] { Guarded([this] { ControlComboBoxChange(); }); });
  connect(XScaleComboBox, &QComboBox::currentIndexChanged, this,
          [this] { Guarded([this] { XScaleComboBoxChange(); }); });
  connect(MeasureUnitsCombo, &QComboBox::currentIndexChanged, this,
          [this] { Guarded([this] { MeasureUnitsComboChange(); }); });
  connect(CalculationMethodComboBox, &QComboBox::currentIndexChanged, this,
          [this] { Guarded([this] { CalculationMethodComboBoxChange(); }); });
  connect(OutlierComboBox, &QComboBox::currentIndexChanged, this,
          [this] { Guarded([this] { OutlierComboBoxChange(); }); });
  connect(CurveModelComboBox, &QComboBox::currentIndexChanged, this,
          [this](int index) { model_ = index == 1 ? CurveModel::Hill4 : CurveModel::Hill3; });
  connect(OutlierCheckBox, &QCheckBox::toggled, this,
          [this] { Guarded([this] { BadEliminateCheckBoxChange(); }); });
}

CalcSettings TMainForm::SettingsFromControls() const {
  CalcSettings settings = state_.settings;
  // ControlRow is 1-based: index 0 gives 1, and an empty list (-1) gives 0.
  settings.ControlRow = ControlComboBox->currentIndex() + 1;
  for (int i = 0; i < kPlateRows; ++i) {
    CompoundRow& row = settings.CompoundRows[i];
    row.Enabled = CheckBoxes[i]->isChecked();
    row.Name = CompoundEdits[i]->text().toStdString();
    // With no item chosen (-1) the doses are empty and not the edit text.
    row.Doses = ConcentrationComboBoxes[i]->currentIndex() < 0
                    ? std::string()
                    : ConcentrationComboBoxes[i]->currentText().toStdString();
  }
  // These casts add 1 to the list index, so each list's order must match its enum's values counted
  // from 1.
  settings.Method = static_cast<CalcMethod>(CalculationMethodComboBox->currentIndex() + 1);
  settings.YScale = static_cast<ResponseScale>(YScaleComboBox->currentIndex() + 1);
  settings.XScale = static_cast<DoseScale>(XScaleComboBox->currentIndex() + 1);
  // ICType is 1 only when the second button is checked, and 0 otherwise.
  settings.ICType = ICTypeButtons[1]->isChecked() ? 1 : 0;
  settings.UpperPercent = UpperSpinEdit->value();
  settings.LowerPercent = LowerSpinEdit->value();
  settings.IC50Digits = IC50DigitsSpinEdit->value();
  // Any text other than "Yellow" gives Fuchsia.
  settings.AbsorbanceColor = AbsorbColorBox->currentText() == QStringLiteral("Yellow")
                                 ? AssessmentColor::Yellow
                                 : AssessmentColor::Fuchsia;
  settings.PrintAbsorbanceColors = AbsorbancesPrintCheckBox->isChecked();
  settings.ShowIndividualValues = IndividualValuesCheckBox->isChecked();
  settings.QuickAbsorbanceColors = ColorAssessCheckBox->isChecked();
  settings.Model = model_;
  return settings;
}

TestInfo TMainForm::TestInfoFromControls() const {
  TestInfo info;
  info.TestName = TestNameEdit->text().toStdString();
  info.CellLine = CellLineCombo->currentText().toStdString();
  info.Researcher = ResearcherComboBox->currentText().toStdString();
  info.CellConcentration = ConcentrationComboBox->currentText().toStdString();
  info.WaveLength = WaveComboBox->currentText().toStdString();
  // The date is stored as displayed, in the user's short format set in FormCreate.
  info.TestDate = TestDateEdit->text().toStdString();
  info.Comments = CommentsEdit->text().toStdString();
  return info;
}

void TMainForm::AboutButtonClick() { dialogs_.Exec(*AboutForm); }

void TMainForm::SetRunning(bool running) {
  running_ = running;
  // Nothing may start a second run or change the plate, rows or options
  // while the event loop runs inside the calculation.
  for (QWidget* widget : std::initializer_list<QWidget*>{LoadButton, CountButton, PrinterSetupBtn,
                                                         AboutButton, InfoSheet, OptionsSheet}) {
    // Disabling a sheet also disables every control on it.
    widget->setEnabled(!running);
  }
  // Saving also needs a loaded plate, whatever the run state.
  SaveAnalysisButton->setEnabled(!running && plateLoaded_);
  SaveAnalysisAction->setEnabled(!running && plateLoaded_);
  // Printing is only switched off here; when running is false, the print button keeps whatever
  // state it has.
  if (running) PrintButton->setEnabled(false);
  // The progress takes its place on the bar.
  PlateDesignComboBox->setVisible(!running);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The run holds the model; the window closes as soon as it has ended.
    closeRequested_ = true;
    event->ignore();
    return;
  }
  bool close = true;
  // If MaybeSaveChanges throws, close stays true, so the window closes after the error report.
  Guarded([this, &close] { close = MaybeSaveChanges(); });
  if (close) {
    // The autosave is dropped only when the close really goes ahead.
    DropAutosave();
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace milvastrin
