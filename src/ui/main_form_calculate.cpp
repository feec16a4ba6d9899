// "Calculate": one copy of the settings, the run, and its texts copied into
// the results and graphs pages.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/calculation_run.h"
#include "analysis/result_texts.h"
#include "import/text_helpers.h"
#include "output/report_text.h"
#include "output/title_fit.h"
#include "ui/fitted_labels.h"
#include "ui/main_form.h"
#include "ui/plate_grid_widget.h"
#include "ui/plate_quality_label.h"
#include "ui/results_copy.h"

namespace milvastrin {
namespace {

bool OnGuiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

}  // namespace

void TMainForm::CountButtonClick() {
  if (running_) return;
  const CalcSettings settings = SettingsFromControls();
  state_.settings = settings;
  if (!ReadTimeZeroBeforeRun(settings)) return;
  // A run that never ends (or ends the program) must not cost the work.
  KeepAutosave();

  // Whatever way the run ends, the progress goes away and the window is
  // usable again; a close asked for meanwhile happens now. A run that stops
  // (its checks, or a trap half-way) leaves Print as it was.
  struct RunScope {
    TMainForm& form;
    bool printAfter = false;
    explicit RunScope(TMainForm& f) : form(f) { form.SetRunning(true); }
    ~RunScope() {
      form.CalcProgressBar->hide();
      form.ProgressLabel->hide();
      form.SetRunning(false);
      form.PrintButton->setEnabled(printAfter);
      if (form.closeRequested_) QTimer::singleShot(0, &form, &QWidget::close);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
  };
  const bool printBefore = PrintButton->isEnabled();
  RunScope scope(*this);
  scope.printAfter = printBefore;

  CalcProgressBar->setValue(0);
  ProgressLabel->clear();
  CalcProgressBar->show();
  ProgressLabel->show();

  std::vector<ReportedMessage> messages;
  AnalysisContext context;
  context.ReportMessage = [this, &messages](MessageKind kind, const std::string& text) {
    messages.push_back({kind, text});
    presenter_.ShowMessage(kind, QString::fromStdString(text));
  };
  context.ReportProgress = [this](int position) {
    QMetaObject::invokeMethod(
        CalcProgressBar, [bar = CalcProgressBar, position] { bar->setValue(position); },
        OnGuiThread() ? Qt::DirectConnection : Qt::QueuedConnection);
  };
  context.SetProgressLabel = [this](const std::string& text) {
    const QString label = QString::fromStdString(text);
    QMetaObject::invokeMethod(
        ProgressLabel, [target = ProgressLabel, label] { target->setText(label); },
        OnGuiThread() ? Qt::DirectConnection : Qt::QueuedConnection);
  };
  context.ProcessPendingEvents = [] {
    if (OnGuiThread()) QCoreApplication::processEvents();
  };
  // Opened results are reproduced by the first Calculate after the opening.
  context.Seed = BootstrapSeed ? BootstrapSeed : savedSeed_;
  savedSeed_.reset();

  // The tool's run on the window's state: its layout is the plate map, if any.
  shownGrids_.clear();
  shownControls_ = {};
  RunOutput output = RunCalculation(state_, context);
  // An error that ended the run reaches the general error report like any
  // other escaping the handler; what the run wrote into the model stays.
  if (!output.StopError.empty()) throw std::runtime_error(output.StopError);
  // A run stopped by its checks changes nothing else.
  scope.printAfter = output.Completed || printBefore;
  if (!output.Completed) return;
  AddGrowthOfRun(output, messages);
  resultsText_ = ResultsClipboardText(state_, output, messages, growth_);
  lastRun_ = output;
  KeepShownGrids(output);
  lastMessages_ = messages;
  lastRunInputs_ = ResultInputsText();
  ShowRunOutput(output, settings);
  UpdateTitle();
}

void TMainForm::KeepShownGrids(const RunOutput& output) {
  shownGrids_.clear();
  shownControls_ = {};
  if (state_.layout) return;
  for (const RowTexts& row : output.Rows) shownGrids_.push_back(row.Grid);
  // The labels' "mean ± SD", after their caption.
  const auto after = [](const std::string& label, const std::string& caption) {
    if (!label.starts_with(caption)) return std::string();
    const size_t start = label.find_first_not_of(' ', caption.size());
    return start == std::string::npos ? std::string() : label.substr(start);
  };
  shownControls_ = {after(output.CellsLabel, "Control of cells:"),
                    after(output.MediumLabel, "Control of medium:")};
}

void TMainForm::ShowCurveModel() {
  CurveModelComboBox->setCurrentIndex(model_ == CurveModel::Hill4 ? 1 : 0);
}

void TMainForm::ShowRunOutput(const RunOutput& output, const CalcSettings& settings) {
  if (state_.layout) {
    ShowMapRunOutput(output, settings);
    PrintButton->setEnabled(true);
    ColorAssessCheckBox->setChecked(false);
    return;
  }
  MapResultsArea->hide();
  MapGraphsArea->hide();
  for (QFrame* bevel : Bevels) bevel->show();
  const int results = MainPageControl->indexOf(ResultsSheet);
  MainPageControl->setTabVisible(results, true);
  MainPageControl->setCurrentIndex(results);
  SetLabel(CC1Label, output.CellsLabel);
  SetLabel(CMLabel, output.MediumLabel);
  ShowPlateQuality(CC2Label, state_);

  for (int i = 0; i < kPlateRows; ++i) {
    const RowTexts& row = output.Rows[i];
    GroupBoxes[i]->setVisible(row.Visible);
    if (!row.Visible) continue;
    const CompoundResult& record = state_.results[i];
    const std::vector<std::string> ic50Texts = WindowIC50Texts(row, record, settings);
    // The frame's title starts a few pixels in and stops as far before the end.
    // A four-parameter fit's bottom joins the results of the title, where
    // the name gives way to it.
    const std::string bottom = BottomText(record, settings);
    const std::string title = bottom.empty() ? row.Title : row.Title + "; " + bottom;
    GroupBoxes[i]->setTitle(
        FittedTitle(GroupBoxes[i]->font(), GroupBoxes[i]->width() - 16, title, record.Name));
    GroupBoxes[i]->setToolTip(QString::fromStdString(record.Name));
    SetFittingLabel(IC50Labels[i], IC50Labels[i]->parentWidget()->width() - IC50Labels[i]->x(),
                    ic50Texts);
    SetLabel(CalcMethodLabels[i], row.IntervalText);
    QTableWidget* grid = ResultGrids[i];
    grid->setColumnWidth(0, 40);
    grid->setColumnWidth(1, 80);
    grid->setColumnWidth(2, 38);
    // The window's grids hold the fixed design's four doses.
    for (int r = 0; r < grid->rowCount(); ++r) {
      grid->setRowHeight(r, 19);
      const auto gridRow = static_cast<size_t>(r);
      for (int c = 0; c < 3; ++c) {
        const std::string text =
            gridRow < row.Grid.size() ? row.Grid[gridRow][static_cast<size_t>(c)] : std::string();
        grid->setItem(r, c, new QTableWidgetItem(QString::fromStdString(text)));
      }
    }
  }
  SetLabel(CalcMethodLabel, output.MethodLabel);

  const int graphs = MainPageControl->indexOf(GraphsSheet);
  MainPageControl->setTabVisible(graphs, true);
  MainPageControl->setCurrentIndex(graphs);
  for (int i = 0; i < kPlateRows; ++i) {
    const RowTexts& row = output.Rows[i];
    for (QWidget* widget : std::initializer_list<QWidget*>{GraphImages[i], GraphLabels[i],
                                                           CILabels[i], GraphTitleLabels[i]}) {
      widget->setVisible(row.Visible);
    }
    if (!row.Visible) continue;
    const CompoundResult& record = state_.results[i];
    QLabel* title = GraphTitleLabels[i];
    title->setText(FittedTitle(title->font(), title->width(), row.Title, record.Name));
    title->setToolTip(QString::fromStdString(record.Name));
    SetLabel(CILabels[i], row.IntervalText);
    // Up to the frame around the graph.
    SetFittingLabel(GraphLabels[i], Bevels[i]->geometry().right() - GraphLabels[i]->x(),
                    WindowIC50Texts(row, record, settings));
  }
  DrawGraphs(output, settings);
  ShowGrowthResults(settings);

  PlateGrid->update();
  MainPageControl->setCurrentWidget(InfoSheet);
  PrintButton->setEnabled(true);
  ColorAssessCheckBox->setChecked(false);
}

}  // namespace milvastrin
