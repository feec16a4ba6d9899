// The plate map in the window: the design choice, opening a map, the map's
// compounds and controls in place of the rows, the plate at the map's size
// and the results of a run on the map.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <exception>

#include "import/plate_layout_file.h"
#include "import/well_reading.h"
#include "ui/error_report.h"
#include "ui/fitted_labels.h"
#include "ui/main_form.h"
#include "ui/map_compound_list.h"
#include "ui/plate_grid_widget.h"
#include "ui/plate_quality_label.h"
#include "ui/results_copy.h"
#include "ui/results_for_layout.h"

namespace milvastrin {
namespace {

// The 384-well grid: 25 × 17 cells that show a reading in a smaller font.
constexpr int kSmallColumnWidth = 30;
constexpr int kSmallRowHeight = 16;
constexpr int kSmallFontPixels = 9;

// Cell fills for DrawMapCell: grey headers, a pale red for wells changed by hand, and two greys
// alternating in bands of columns.
const QColor kHeaderGrey(128, 128, 128);
const QColor kChangedRed(255, 204, 204);
const QColor kLightBand(238, 238, 238);
const QColor kDarkBand(221, 221, 221);

// Bands of three columns, as on the 96-well grid.
QColor BandColor(int column) { return (column - 1) / 3 % 2 == 0 ? kLightBand : kDarkBand; }

// Builds a frameless, hidden scroll area on a sheet that scrolls only vertically; ShowMapRunOutput
// fills it and shows it after a run.
QScrollArea* ScrollingPage(QWidget* sheet, const QString& name) {
  auto* area = new QScrollArea(sheet);
  area->setObjectName(name);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->hide();
  return area;
}

}  // namespace

// Adds the map widgets to the window: the design combo, the compound list and open button in the
// plate data box, the controls label, the draw button and the two scroll areas.
void TMainForm::BuildMapControls() {
  PlateDesignComboBox = new QComboBox(MainPanel);
  PlateDesignComboBox->setObjectName(QStringLiteral("PlateDesignComboBox"));
  // PlateDesignComboBoxChange works by index: 0 is the fixed design, 1 opens a map file, 2 draws a
  // map.
  PlateDesignComboBox->addItems(
      {QStringLiteral("Fixed design"), QStringLiteral("Plate map"), QStringLiteral("Draw map...")});
  PlateDesignComboBox->setGeometry(240, 12, 112, 22);
  PlateDesignComboBox->setToolTip(
      QStringLiteral("The plate's design: the fixed design's rows, "
                     "or a plate map file (well,type,name,dose)"));

  // Both group boxes and the box's client widget are found by object name.
  auto* plateData = findChild<QGroupBox*>(QStringLiteral("PlateDataGroupBox"));
  QWidget* client = plateData->findChild<QWidget*>(QStringLiteral("PlateDataGroupBoxClient"));
  MapCompoundList = new QTableWidget(0, 3, client);
  MapCompoundList->setObjectName(QStringLiteral("MapCompoundList"));
  MapCompoundList->setGeometry(8, 20, 274, 172);
  MapCompoundList->setHorizontalHeaderLabels(
      {QStringLiteral("Compound"), QStringLiteral("Doses"), QStringLiteral("Wells/dose")});
  MapCompoundList->verticalHeader()->hide();
  MapCompoundList->verticalHeader()->setDefaultSectionSize(20);
  MapCompoundList->setColumnWidth(0, 100);
  MapCompoundList->setColumnWidth(1, 78);
  MapCompoundList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MapCompoundList->horizontalHeader()->setStretchLastSection(true);
  MapCompoundList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MapCompoundList->setSelectionBehavior(QAbstractItemView::SelectRows);
  MapCompoundList->hide();
  OpenMapButton = new QPushButton(QStringLiteral("Open plate map..."), client);
  OpenMapButton->setObjectName(QStringLiteral("OpenMapButton"));
  OpenMapButton->setGeometry(8, 195, 130, 24);
  OpenMapButton->hide();

  auto* plateOptions = findChild<QGroupBox*>(QStringLiteral("PlateOptionsGroupBox"));
  // The control row label is found by its text; ShowPlateDesign hides it only if it was found.
  for (auto* label : plateOptions->findChildren<QLabel*>())
    if (label->text() == QStringLiteral("Control row:")) controlRowLabel_ = label;
  // The label sits in the control combo's parent, taking the place of the control row widgets that
  // a map hides.
  MapControlsLabel = new QLabel(ControlComboBox->parentWidget());
  MapControlsLabel->setObjectName(QStringLiteral("MapControlsLabel"));
  MapControlsLabel->setGeometry(8, 23, plateOptions->width() - 14, 18);
  MapControlsLabel->hide();

  BuildMapDrawing();
  MapResultsArea = ScrollingPage(ResultsSheet, QStringLiteral("MapResultsArea"));
  MapGraphsArea = ScrollingPage(GraphsSheet, QStringLiteral("MapGraphsArea"));

  // These are the sizes at the fixed 96-well design; ApplyPlateSize adds its growth to them, so
  // they must be recorded before any resize.
  fixedPlaces_.window = size();
  fixedPlaces_.pageControl = MainPageControl->size();
  fixedPlaces_.plateData = plateData->size();
  fixedPlaces_.plateGrid = PlateGrid->size();
  fixedPlaces_.compounds = MapCompoundList->size();
  fixedPlaces_.gridFont = PlateGrid->font();

  // Both handlers run inside RunGuarded with presenter_; activated is emitted only for a choice
  // the user makes, not for setCurrentIndex.
  connect(PlateDesignComboBox, &QComboBox::activated, this,
          [this] { RunGuarded(presenter_, [this] { PlateDesignComboBoxChange(); }); });
  connect(OpenMapButton, &QPushButton::clicked, this, [this] {
    RunGuarded(presenter_, [this] {
      const QString chosen = dialogs_.GetOpenFileName(this, QDir::currentPath());
      if (!chosen.isEmpty()) OpenPlateMap(chosen.toStdString());
    });
  });
}

void TMainForm::PlateDesignComboBoxChange() {
  if (running_) return;
  if (PlateDesignComboBox->currentIndex() == 0) {
    // Choosing the fixed design when no map is set changes nothing.
    if (state_.layout) SetPlateMap(std::nullopt, {});
    return;
  }
  if (PlateDesignComboBox->currentIndex() == 2) {
    DrawPlateMap();
    // The drawing may leave no usable map, so the combo is synced again with the design actually
    // in force.
    ShowPlateDesign();
    return;
  }
  const QString chosen = dialogs_.GetOpenFileName(this, QDir::currentPath());
  // On cancel or a failed read, the combo, which already shows the map item, is put back to match
  // the current design.
  if (chosen.isEmpty() || !OpenPlateMap(chosen.toStdString())) ShowPlateDesign();
}

bool TMainForm::OpenPlateMap(const std::string& path) {
  if (running_) return false;
  std::optional<PlateSize> size;
  // With a plate loaded, the map is read against the plate's size; without one the size stays
  // empty.
  if (plateLoaded_) size = PlateSize{state_.plate.Rows, state_.plate.Columns};
  PlateLayout layout;
  try {
    layout = ReadPlateLayoutFile(path, size);
  } catch (const std::exception& e) {
    presenter_.ShowMessage(MessageKind::Error, QString::fromStdString(e.what()));
    ShowPlateDesign();
    return false;
  }
  SetPlateMap(std::move(layout), path);
  return true;
}

// Installs a map, or returns to the fixed design with nullopt; the name is kept only while a map
// is set.
void TMainForm::SetPlateMap(std::optional<PlateLayout> layout, const std::string& name) {
  state_.layout = std::move(layout);
  mapName_ = state_.layout ? name : std::string();
  // The results belong to the design they were calculated on.
  lastRun_.reset();
  shownGrids_.clear();
  shownControls_ = {};
  lastMessages_.clear();
  lastRunInputs_.clear();
  resultsText_.clear();
  MainPageControl->setTabVisible(MainPageControl->indexOf(ResultsSheet), false);
  MainPageControl->setTabVisible(MainPageControl->indexOf(GraphsSheet), false);
  PrintButton->setEnabled(false);
  // The size wanted is the map's, or the fixed 8×12 plate without a map.
  const PlateSize size = state_.layout ? PlateSize{state_.layout->Rows, state_.layout->Columns}
                                       : PlateSize{kPlateRows, kPlateColumns};
  // The fixed design reads only 96-well plates: a larger one is closed.
  if (plateLoaded_ && (state_.plate.Rows != size.Rows || state_.plate.Columns != size.Columns)) {
    ResetForLoad();
    FileNameLabel->clear();
    state_.plate = Plate{};
  }
  // A loaded plate already has its grid at this size, so only an empty window is resized.
  if (!plateLoaded_) ApplyPlateSize(size.Rows, size.Columns);
  ShowPlateDesign();
  PlateGrid->update();
  UpdateTitle();
}

// Syncs every design widget with state_.layout: the fixed rows and control row show without a map,
// the compound list, controls label and map buttons with one.
void TMainForm::ShowPlateDesign() {
  const bool map = state_.layout.has_value();
  {
    const QSignalBlocker silent(PlateDesignComboBox);
    // Signals are blocked so that this programmatic change emits none.
    PlateDesignComboBox->setCurrentIndex(map ? 1 : 0);
  }
  PlateDesignComboBox->setToolTip(map ? QString::fromStdString(mapName_)
                                      : QStringLiteral("The fixed design's rows"));
  Label4->setVisible(!map);
  DoseLabel->setVisible(!map);
  for (int i = 0; i < kPlateRows; ++i) {
    CheckBoxes[i]->setVisible(!map);
    // In the fixed design only checked rows show their compound and concentration.
    CompoundEdits[i]->setVisible(!map && CheckBoxes[i]->isChecked());
    ConcentrationComboBoxes[i]->setVisible(!map && CheckBoxes[i]->isChecked());
  }
  if (controlRowLabel_) controlRowLabel_->setVisible(!map);
  ControlComboBox->setVisible(!map);
  MapControlsLabel->setVisible(map);
  MapCompoundList->setVisible(map);
  OpenMapButton->setVisible(map);
  DrawMapButton->setVisible(map);
  ColorAssessCheckBox->setEnabled(!map);
  if (!map) return;
  FillMapCompoundList(*MapCompoundList, *state_.layout);
  const QString controls = QString::fromStdString(MapControlsText(*state_.layout));
  // The controls text is cut to the label's width with an ellipsis; the tooltip holds the full
  // text.
  MapControlsLabel->setText(QFontMetrics(MapControlsLabel->font())
                                .elidedText(controls, Qt::ElideRight, MapControlsLabel->width()));
  MapControlsLabel->setToolTip(controls);
}

// Non-fixed sizes use the small cells, font and well tooltips; e.g. 16×24 gives a 751×273 grid
// (25×30+1 by 17×16+1), and its growth over the fixed grid enlarges the data box, the window, the
// page control and the list's height.
void TMainForm::ApplyPlateSize(int rows, int columns) {
  const bool fixed = rows == kPlateRows && columns == kPlateColumns;
  const int columnWidth = fixed ? PlateGridWidget::kColumnWidth : kSmallColumnWidth;
  const int rowHeight = fixed ? PlateGridWidget::kRowHeight : kSmallRowHeight;
  PlateGrid->SetGridSize(columns + 1, rows + 1, columnWidth, rowHeight);
  PlateGrid->WellToolTips = !fixed;
  QFont font = fixedPlaces_.gridFont;
  if (!fixed) font.setPixelSize(kSmallFontPixels);
  PlateGrid->setFont(font);
  const QSize grid = fixed ? fixedPlaces_.plateGrid
                           : QSize((columns + 1) * columnWidth + 1, (rows + 1) * rowHeight + 1);
  const QSize grow = grid - fixedPlaces_.plateGrid;
  PlateGrid->resize(grid);
  auto* plateData = findChild<QGroupBox*>(QStringLiteral("PlateDataGroupBox"));
  plateData->resize(fixedPlaces_.plateData + grow);
  plateData->findChild<QWidget*>(QStringLiteral("PlateDataGroupBoxClient"))
      ->resize(plateData->size());
  MapCompoundList->resize(fixedPlaces_.compounds + QSize(0, grow.height()));
  // The open button stays 3 pixels below the list's bottom edge.
  OpenMapButton->move(OpenMapButton->x(), MapCompoundList->geometry().bottom() + 3);
  // Its neighbour follows, or the taller list of a 384-well map runs under it.
  if (DrawMapButton) DrawMapButton->move(DrawMapButton->x(), OpenMapButton->y());
  // The window is fixed at its built size plus the growth; MainPanel takes the new width and keeps
  // its height.
  setFixedSize(fixedPlaces_.window + grow);
  MainPanel->resize(width(), MainPanel->height());
  MainPageControl->resize(fixedPlaces_.pageControl + grow);
  // Headers are renumbered after resizing; CompletePlateLoad overwrites them with the file's
  // captions.
  for (int c = 1; c <= columns; ++c) PlateGrid->SetCell(c, 0, QString::number(c));
  for (int r = 1; r <= rows; ++r) PlateGrid->SetCell(0, r, QString::fromStdString(PlateRowName(r)));
}

// Paints one grid cell in map mode: headers in grey, wells coloured by their map role and state.
void TMainForm::DrawMapCell(QPainter& painter, int column, int row, const QRect& rect) {
  const QString text = PlateGrid->Cell(column, row);
  // Any row count other than eight uses the small layout: a 2-pixel indent and a 1-pixel top
  // offset instead of 5 and 5.
  const bool small = PlateGrid->RowCount() - 1 != kPlateRows;
  const int indent = small ? 2 : 5;
  if (row == 0 || column == 0) {
    painter.fillRect(rect, kHeaderGrey);
    painter.setPen(QColor(0, 0, 0));
    painter.drawText(rect.adjusted(indent, small ? 1 : 5, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                     text);
    return;
  }
  const Well& well = state_.plate.At(row, column);
  QColor textColor(128, 128, 128);
  // Cells are blue, medium green, compounds black and anything else grey; an outlier is red
  // whatever its role.
  switch (MapRoleOf(*state_.layout, {row, column})) {
    case MapRole::Cells:
      textColor = QColor(0, 0, 255);
      break;
    case MapRole::Medium:
      textColor = QColor(0, 128, 0);
      break;
    case MapRole::Compound:
      textColor = QColor(0, 0, 0);
      break;
    case MapRole::None:
      break;
  }
  if (well.Outlier) textColor = QColor(255, 0, 0);
  painter.fillRect(rect, well.ChangedManually ? kChangedRed : BandColor(column));
  // A discarded well is struck through from top-left to bottom-right.
  if (well.Discarded) {
    painter.setPen(QColor(0, 0, 0));
    painter.drawLine(rect.topLeft(), rect.bottomRight() + QPoint(1, 1));
  }
  painter.setPen(textColor);
  // A longer reading gets smaller rather than lose digits.
  QFont font = painter.font();
  // The font shrinks one pixel at a time until the text fits the cell width less the indent and
  // one pixel, stopping at 6 pixels.
  for (int pixels = QFontInfo(font).pixelSize();
       pixels > 6 && QFontMetrics(font).horizontalAdvance(text) > rect.width() - indent - 1;)
    font.setPixelSize(--pixels);
  painter.setFont(font);
  painter.drawText(rect.adjusted(indent, small ? 1 : 5, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
}

// Shows a run on a map design: the fixed design's group boxes and per-row graph widgets are
// hidden, and pages built from state_ and the output fill the two scroll areas.
void TMainForm::ShowMapRunOutput(const RunOutput& output, const CalcSettings& settings) {
  for (QGroupBox* box : GroupBoxes) box->hide();
  for (int i = 0; i < kPlateRows; ++i) {
    for (QWidget* widget : std::initializer_list<QWidget*>{
             Bevels[i], GraphImages[i], GraphLabels[i], CILabels[i], GraphTitleLabels[i]}) {
      widget->hide();
    }
  }
  const int results = MainPageControl->indexOf(ResultsSheet);
  MainPageControl->setTabVisible(results, true);
  MainPageControl->setCurrentIndex(results);
  SetLabel(CC1Label, output.CellsLabel);
  SetLabel(CMLabel, output.MediumLabel);
  ShowPlateQuality(CC2Label, state_);
  SetLabel(CalcMethodLabel, output.MethodLabel);
  // The results area spans the sheet's width and ends 4 pixels above CC1Label, keeping the summary
  // labels beneath it visible.
  MapResultsArea->setGeometry(0, 0, ResultsSheet->width(), CC1Label->y() - 4);
  MapResultsArea->setWidget(
      LayoutResultsPage(state_, output, settings, MapResultsArea->width() - 16));
  MapResultsArea->show();

  const int graphs = MainPageControl->indexOf(GraphsSheet);
  MainPageControl->setTabVisible(graphs, true);
  MainPageControl->setCurrentIndex(graphs);
  // The graphs area ends 2 pixels above Label18.
  MapGraphsArea->setGeometry(0, 0, GraphsSheet->width(), Label18->y() - 2);
  MapGraphsArea->setWidget(LayoutGraphsPage(
      state_, output, settings, palette().color(QPalette::Button), MapGraphsArea->width() - 16));
  MapGraphsArea->show();

  // Repaints the grid and returns to the info sheet, although both tabs are now visible.
  PlateGrid->update();
  MainPageControl->setCurrentWidget(InfoSheet);
}

}  // namespace milvastrin
