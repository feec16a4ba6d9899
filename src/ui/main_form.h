#pragma once
// The main window: button bar, the plate and test information page, options,
// results and graphs. It owns the model of the loaded plate and the three
// dialogs; its handlers call the core and copy the results into the controls.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/calculation_run.h"
#include "analysis/growth_metrics.h"
#include "import/plate_import.h"
#include "model/plate_layout.h"
#include "output/analysis_file.h"
#include "output/canvas.h"
#include "qtcanvas/report_export.h"
#include "runs/plate_loading.h"
#include "ui/message_presenter.h"
#include "ui/print_queue.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPrinter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class QTableWidget;

namespace milvastrin {

class AutosaveStore;
class PlateGridWidget;
class TAboutForm;
class TCSVImportForm;
class TEditForm;

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  TMainForm(MessagePresenter& presenter, DialogHost& dialogs, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Handlers, named after control and event.
  void FormCreate();
  void LoadButtonClick();
  // Opens a plate file or an analysis file (.mva), after the question about
  // unsaved changes; used by "Open data file", the command line and drops.
  void OpenFile(const QString& path);
  // "Save analysis": false when nothing was saved (cancelled or failed).
  bool SaveAnalysisButtonClick();
  void CompletePlateLoad(const PlateImport& import, const std::string& path,
                         const std::string& modificationTime, int labelWidth);
  void CountButtonClick();
  void PrintButtonClick();
  void BitBtn1Click();
  void AboutButtonClick();
  void PlateGridDrawCell(QPainter& painter, int column, int row, const QRect& rect);
  void PlateGridClick();
  void ColorAssessCheckBoxChange();
  void CheckBox1Click(QObject* sender);
  void ControlComboBoxChange();
  void XScaleComboBoxChange();
  void MeasureUnitsComboChange();
  void CalculationMethodComboBoxChange();
  void OutlierComboBoxChange();
  void ShowCurveModel();
  void BadEliminateCheckBoxChange();
  // The plate read when the drug was added: chosen, cleared, and which graph
  // the Graphs page shows with its growth numbers.
  void TimeZeroButtonClick();
  void ClearTimeZeroButtonClick();
  void GraphKindComboBoxChange();

  // The settings of the controls, as a run takes them.
  CalcSettings SettingsFromControls() const;
  TestInfo TestInfoFromControls() const;

  const AssayState& State() const { return state_; }
  // The growth numbers of the last run, one per compound slot; empty without
  // a time-zero plate.
  const std::vector<std::optional<GrowthMetrics>>& Growth() const { return growth_; }
  AssayState& State() { return state_; }
  bool Running() const { return running_; }
  // Bootstrap seed of the next runs; the clock when empty.
  std::optional<uint64_t> BootstrapSeed;
  // How long Print and Printer setup wait for the print system.
  int PrintSystemTimeoutMs = 5000;
  // How long Print waits for the print system to take the report.
  int PrintHandOverTimeoutMs = 30000;

  TEditForm* EditForm = nullptr;
  TAboutForm* AboutForm = nullptr;
  TCSVImportForm* CSVImportForm = nullptr;

  // Button bar.
  QWidget* MainPanel;
  QPushButton* LoadButton;
  QPushButton* SaveAnalysisButton;
  QAction* SaveAnalysisAction;
  QLabel* ProgressLabel;
  QProgressBar* CalcProgressBar;
  QPushButton* CountButton;
  QPushButton* PrintButton;
  QPushButton* PrinterSetupBtn;
  QPushButton* AboutButton;

  QTabWidget* MainPageControl;
  QWidget* InfoSheet;
  QWidget* OptionsSheet;
  QWidget* ResultsSheet;
  QWidget* GraphsSheet;

  // Test data and information.
  QLineEdit* TestNameEdit;
  QDateEdit* TestDateEdit;
  QComboBox* CellLineCombo;
  QComboBox* ResearcherComboBox;
  QComboBox* WaveComboBox;
  QComboBox* ConcentrationComboBox;
  QLineEdit* CommentsEdit;
  QLabel* FileNameLabel;
  QComboBox* ControlComboBox;
  QCheckBox* ColorAssessCheckBox;
  QComboBox* CalculationMethodComboBox;
  QComboBox* YScaleComboBox;
  QComboBox* XScaleComboBox;
  QLabel* Label4;
  QLabel* DoseLabel;
  std::array<QCheckBox*, kPlateRows> CheckBoxes{};
  std::array<QLineEdit*, kPlateRows> CompoundEdits{};
  std::array<QComboBox*, kPlateRows> ConcentrationComboBoxes{};
  PlateGridWidget* PlateGrid;
  QPushButton* TimeZeroButton = nullptr;
  QToolButton* ClearTimeZeroButton = nullptr;

  // Options.
  QComboBox* MeasureUnitsCombo;
  QComboBox* OutlierComboBox;
  QCheckBox* OutlierCheckBox;
  QSpinBox* UpperSpinEdit;
  QSpinBox* LowerSpinEdit;
  QGroupBox* ICTypeRadioGroup;
  std::array<QRadioButton*, 2> ICTypeButtons{};
  QSpinBox* IC50DigitsSpinEdit;
  QComboBox* AbsorbColorBox;
  QCheckBox* AbsorbancesPrintCheckBox;
  QCheckBox* IndividualValuesCheckBox;
  // Under nonlinear regression: "3 parameters (bottom 0)" or "4 parameters
  // (fitted bottom)".
  QComboBox* CurveModelComboBox = nullptr;

  // Results.
  std::array<QGroupBox*, kPlateRows> GroupBoxes{};
  std::array<QTableWidget*, kPlateRows> ResultGrids{};
  std::array<QLabel*, kPlateRows> IC50Labels{};
  std::array<QLabel*, kPlateRows> CalcMethodLabels{};
  QLabel* CC1Label;
  QLabel* CC2Label;
  QLabel* CC3Label;
  QLabel* CMLabel;
  QLabel* CalcMethodLabel;
  QAction* CopyResultsAction;
  std::array<QLabel*, kPlateRows> GrowthLabels{};

  // Graphs.
  std::array<QFrame*, kPlateRows> Bevels{};
  std::array<QLabel*, kPlateRows> GraphTitleLabels{};
  std::array<QLabel*, kPlateRows> GraphImages{};
  std::array<QLabel*, kPlateRows> GraphLabels{};
  std::array<QLabel*, kPlateRows> CILabels{};
  QLabel* Label18;
  // Inhibition, percentage growth or GR values; shown with growth numbers.
  QComboBox* GraphKindComboBox = nullptr;

  // Plate map: "Fixed design" or "Plate map" on the button bar; with a map
  // its compound list and control wells stand in for the rows and the
  // control row, and the results and graphs scroll.
  QComboBox* PlateDesignComboBox = nullptr;
  QTableWidget* MapCompoundList = nullptr;
  QLabel* MapControlsLabel = nullptr;
  QPushButton* OpenMapButton = nullptr;
  QPushButton* DrawMapButton = nullptr;
  QScrollArea* MapResultsArea = nullptr;
  QScrollArea* MapGraphsArea = nullptr;
  // Reads a map file, at the opened plate's size when a plate is open; a
  // fault is shown with the reader's one-line message and changes nothing.
  bool OpenPlateMap(const std::string& path);
  // The one way to set or replace the current map (none: the fixed design).
  // The map must fit the opened plate; the results of another map go.
  void SetPlateMap(std::optional<PlateLayout> layout, const std::string& name);
  const std::optional<PlateLayout>& PlateMap() const { return state_.layout; }
  // The map editor on the current map or an empty plate; each edit that
  // gives a usable map becomes the window's map. False when the drawn map
  // is left unusable.
  bool DrawPlateMap();

  QPrinter& Printer() { return *printer_; }

  // Where the copy of unsaved work is kept (a per-user folder unless set).
  void UseAutosaveFolder(const QString& folder);
  // Offers back the work a window that did not close left in the folder.
  void OfferRecovery();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildLayout();
  void BuildButtonBar();
  void BuildInfoSheet();
  void BuildOptionsSheet();
  void BuildResultsSheet();
  void BuildGraphsSheet();
  void BuildMapControls();
  void BuildMapDrawing();
  void PlateDesignComboBoxChange();
  // Shows the rows or the map's compounds and controls, as the design is.
  void ShowPlateDesign();
  // The window, plate data box and plate grid at the size of a plate.
  void ApplyPlateSize(int rows, int columns);
  void DrawMapCell(QPainter& painter, int column, int row, const QRect& rect);
  void ShowMapRunOutput(const RunOutput& output, const CalcSettings& settings);
  void ConnectHandlers();
  void BuildGrowthControls();
  void ShowTimeZeroName();
  // The time-zero plate an analysis file keeps, and its growth numbers.
  void RestoreTimeZero(const AnalysisFile& file);
  void AddTimeZeroTo(AnalysisFile& file) const;
  // Tz of the chosen time-zero plate for the run about to start; false when
  // the plate is refused (its message shown).
  bool ReadTimeZeroBeforeRun(const CalcSettings& settings);
  // The growth numbers of a completed run; their messages join the run's.
  void AddGrowthOfRun(RunOutput& output, std::vector<ReportedMessage>& messages);
  void ShowGrowthResults(const CalcSettings& settings);
  // Fits the results page to the growth lines' height (0 hides them).
  void GrowResultBoxes(int extra);
  // The graph of slot i on the Graphs page's choice; none for inhibition.
  std::optional<QImage> GrowthGraphImage(int i, const CalcSettings& settings, Rgb background) const;
  void ResetForLoad();
  // False when the file was not opened: the window is as it was.
  bool OpenPlateFile(const std::string& path);
  void OpenAnalysisFile(const std::string& path);
  // Names the open file in the title bar and marks unsaved changes.
  void UpdateTitle();
  void WatchForChanges();
  void ShowAnalysisFile(const AnalysisFile& file, const std::string& path);
  // The file "Save analysis" would write now; with results only when they
  // belong to the current inputs.
  AnalysisFile CurrentAnalysisFile() const;
  // The inputs the results depend on, as text, to tell whether they changed.
  std::string ResultInputsText() const;
  // Everything a save keeps, as text, to tell whether anything is unsaved.
  std::string SavedContentText() const;
  // Asks "Save changes to the analysis?" when something is unsaved; false
  // when the user cancels (or the save fails).
  bool MaybeSaveChanges();
  void SetRunning(bool running);
  void StartAutosave();
  // Keeps a copy of unsaved work; a failure is said once.
  void KeepAutosave();
  // The work was saved or closed cleanly.
  void DropAutosave();
  void ShowRunOutput(const RunOutput& output, const CalcSettings& settings);
  void DrawGraphs(const RunOutput& output, const CalcSettings& settings);
  void PrepareAssessment();
  // Where "Save report as PDF" writes; empty when the user cancels.
  QString AskReportPdfPath();
  // The report of what the window shows.
  ReportData ReportOfWindow() const;
  // The printer's paper for the report; when it is too small for the
  // drawing, as the user then chose (none: cancelled).
  std::optional<ReportPaper> ReportPaperFor(const QPrinter& printer);
  // Hands the painted report to the print system off the window's thread;
  // false when nothing more is to happen (the user cancelled).
  bool HandOverReport(const PrintServer& server, const QByteArray& pdf, ReportData& report,
                      const AnalysisContext& context);
  // Runs a handler with its uncaught errors going to the general error report.
  template <class Handler>
  void Guarded(Handler&& handler);

  MessagePresenter& presenter_;
  DialogHost& dialogs_;
  AssayState state_;
  std::unique_ptr<QPrinter> printer_;
  // The paper was chosen in Printer setup; else each queue's own is used.
  bool paperChosen_ = false;
  // The fixed design's result grids as shown, while they belong to the
  // results in state_ (a run that stops leaves none).
  std::vector<std::vector<std::array<std::string, 3>>> shownGrids_;
  std::array<std::string, 2> shownControls_;
  void KeepShownGrids(const RunOutput& output);
  std::unique_ptr<AutosaveStore> autosave_;
  bool autosaveFailed_ = false;
  bool running_ = false;
  bool closeRequested_ = false;
  // Control means for the assessment colours of the paint in progress.
  std::optional<ControlStats> assessment_;
  // The shown results as "Copy results" puts them on the clipboard.
  QString resultsText_;
  // The loaded plate as its file gave it, and where it came from.
  PlateSource source_;
  PlateAsRead asRead_;
  bool plateLoaded_ = false;
  // The last completed run (or the saved results opened) and the inputs it
  // belongs to.
  std::optional<RunOutput> lastRun_;
  std::vector<ReportedMessage> lastMessages_;
  std::string lastRunInputs_;
  // The content at the last save or load, and the analysis file's name.
  std::string savedContent_;
  QString analysisPath_;
  // The seed of opened results: the next Calculate reproduces them with it.
  std::optional<uint64_t> savedSeed_;
  // The window has no model control: an opened analysis keeps its file's
  // model, a loaded plate gets the three-parameter one.
  CurveModel model_ = CurveModel::Hill3;
  // The map's file name as messages give it.
  std::string mapName_;
  QLabel* controlRowLabel_ = nullptr;
  // The 96-well places of what a larger plate moves.
  struct FixedPlaces {
    QSize window, pageControl, plateData, plateGrid, compounds;
    QFont gridFont;
  };
  FixedPlaces fixedPlaces_;
  // Coalesces the title updates of a burst of control changes.
  QTimer* titleTimer_ = nullptr;
  // The time-zero plate as read, its reading for the last run, and the
  // growth numbers of that run.
  std::optional<LoadedPlate> timeZero_;
  std::optional<double> tz_;
  std::vector<std::optional<GrowthMetrics>> growth_;
  int growthExtra_ = 0;
};

}  // namespace milvastrin
