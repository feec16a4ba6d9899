// The main window's layout: every control at its place, with its texts,
// items and defaults. Positions inside a group box are relative to the box's
// client area, below its caption (2 pixels in, 19 down).

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>

#include "ui/calendar_buttons.h"
#include "ui/main_form.h"
#include "ui/plate_grid_widget.h"
#include "ui/result_grid_delegate.h"
#include "ui/results_copy.h"

namespace milvastrin {
namespace {

// The client area's offset inside a group box: 2 pixels in from the left and 19 down, below the
// caption.
constexpr int kClientLeft = 2;
constexpr int kClientTop = 19;
// The common height of edits, combo boxes and spin boxes. Labels placed 4 pixels below a control's
// top line up with its text.
constexpr int kEditHeight = 22;

// The object name set here is what findChild lookups, such as the "Client" search, rely on.
template <class Widget>
Widget* Named(Widget* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

QString RowName(const char* stem, int row) {
  return QString::fromLatin1(stem) + QString::number(row);
}

// The area of a group box below its caption, where its controls are placed.
// It starts as a widget at the client area's place and is spread over the
// whole box by SpreadClientArea once filled.
QWidget* GroupBox(QWidget* parent, const QString& title, const QString& name, int left, int top,
                  int width, int height, QGroupBox** box = nullptr) {
  // The client is sized 2 pixels in from each side and 2 above the bottom, and its name is the
  // box's name plus "Client". BuildLayout and GrowResultBoxes find it by that name.
  auto* group = Named(new QGroupBox(title, parent), name);
  group->setGeometry(left, top, width, height);
  auto* client = Named(new QWidget(group), name + QStringLiteral("Client"));
  client->setGeometry(kClientLeft, kClientTop, width - 2 * kClientLeft, height - kClientTop - 2);
  if (box) *box = group;
  return client;
}

// Controls at the client area's coordinates may reach above it (a spin box
// at top -2): the area becomes the whole box and its controls move down by
// its offset, so that none is cut by the area's edge.
void SpreadClientArea(QWidget* client) {
  // offset is the client's position inside the box, normally (2, 19). A control placed at (292,
  // -2) therefore ends at (294, 17).
  const QPoint offset = client->pos();
  // The clip rectangle stops one pixel short of the right and bottom edges. A control crossing it
  // is cut down in size rather than moved back.
  const QRect inside = client->parentWidget()->rect().adjusted(0, 0, -1, -1);
  for (QWidget* control : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // A control sized to its text may reach a pixel past the box's frame.
    control->setGeometry(QRect(control->pos() + offset, control->size()).intersected(inside));
  }
  // The client then covers the whole box from (0, 0). Controls already moved by the offset keep
  // their place on screen.
  client->setGeometry(client->parentWidget()->rect());
}

QLabel* Label(QWidget* parent, const QString& text, int left, int top,
              const QString& name = QString()) {
  // The label is sized to its text when created, so a label whose text or font changes later needs
  // its own adjustSize.
  auto* label = new QLabel(text, parent);
  if (!name.isEmpty()) label->setObjectName(name);
  label->move(left, top);
  label->adjustSize();
  return label;
}

QComboBox* Combo(QWidget* parent, const QString& name, int left, int top, int width, bool editable,
                 const QStringList& items = {}) {
  auto* combo = Named(new QComboBox(parent), name);
  combo->setGeometry(left, top, width, kEditHeight);
  combo->setEditable(editable);
  combo->addItems(items);
  // Editable combo boxes start with no selection and empty edit text. Fixed ones start at their
  // first item, or at -1 when they have no items.
  combo->setCurrentIndex(editable ? -1 : (items.isEmpty() ? -1 : 0));
  if (editable) combo->setEditText(QString());
  return combo;
}

QLineEdit* Edit(QWidget* parent, const QString& name, int left, int top, int width) {
  auto* edit = Named(new QLineEdit(parent), name);
  edit->setGeometry(left, top, width, kEditHeight);
  return edit;
}

QCheckBox* Check(QWidget* parent, const QString& text, const QString& name, int left, int top,
                 bool checked) {
  auto* box = Named(new QCheckBox(text, parent), name);
  box->move(left, top);
  box->adjustSize();
  box->setChecked(checked);
  return box;
}

QSpinBox* Spin(QWidget* parent, const QString& name, int left, int top, int width, int minimum,
               int maximum, int value) {
  auto* spin = Named(new QSpinBox(parent), name);
  spin->setGeometry(left, top, width, kEditHeight);
  spin->setRange(minimum, maximum);
  spin->setValue(value);
  return spin;
}

QPushButton* Button(QWidget* parent, const QString& text, const QIcon& glyph, const QString& name,
                    int left, int top, int width, int height) {
  auto* button = Named(new QPushButton(glyph, text, parent), name);
  button->setGeometry(left, top, width, height);
  return button;
}

// A window-wide key that presses the button, and only when it could be
// pressed by hand.
void AddButtonShortcut(QWidget* window, QPushButton* button, const QKeySequence& keys) {
  // The action's text drops the '&' mnemonic markers of the button text.
  auto* action = new QAction(button->text().remove(QLatin1Char('&')), window);
  action->setObjectName(button->objectName() + QStringLiteral("Shortcut"));
  action->setShortcut(keys);
  // WindowShortcut makes the keys work anywhere in the window, not only when the button has focus.
  action->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(action, &QAction::triggered, button, [button] {
    // The check keeps the shortcut from firing a disabled or hidden button, so the key follows the
    // button's state without needing its own enabling.
    if (button->isEnabled() && button->isVisible()) button->click();
  });
  window->addAction(action);
}

QIcon Glyph(const QWidget* widget, const char* themeName, QStyle::StandardPixmap fallback) {
  // The theme icon is used when the desktop theme provides one; otherwise the style's standard
  // icon is used.
  return QIcon::fromTheme(QString::fromLatin1(themeName), widget->style()->standardIcon(fallback));
}

// A pixelSize of 0 keeps the widget's current size and only makes it bold.
void SetBold(QWidget* widget, int pixelSize = 0) {
  QFont font = widget->font();
  font.setBold(true);
  if (pixelSize > 0) font.setPixelSize(pixelSize);
  widget->setFont(font);
}

void SetTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  // Both roles are set: WindowText colours labels and Text colours editable and item text.
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  widget->setPalette(palette);
}

// The 16 standard colours, as a colour list shows them by name.
const std::array<std::pair<const char*, QColor>, 16> kStandardColors{{
    {"Black", QColor(0, 0, 0)},
    {"Maroon", QColor(128, 0, 0)},
    {"Green", QColor(0, 128, 0)},
    {"Olive", QColor(128, 128, 0)},
    {"Navy", QColor(0, 0, 128)},
    {"Purple", QColor(128, 0, 128)},
    {"Teal", QColor(0, 128, 128)},
    {"Gray", QColor(128, 128, 128)},
    {"Silver", QColor(192, 192, 192)},
    {"Red", QColor(255, 0, 0)},
    {"Lime", QColor(0, 255, 0)},
    {"Yellow", QColor(255, 255, 0)},
    {"Blue", QColor(0, 0, 255)},
    {"Fuchsia", QColor(255, 0, 255)},
    {"Aqua", QColor(0, 255, 255)},
    {"White", QColor(255, 255, 255)},
}};

// A solid 14 by 12 pixmap shows each colour next to its name in AbsorbColorBox.
QIcon ColorSwatch(const QColor& color) {
  QPixmap swatch(14, 12);
  swatch.fill(color);
  return QIcon(swatch);
}

}  // namespace

void TMainForm::BuildLayout() {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Milvastrin"));
  // The window is fixed at 786 by 467 pixels. The 46-pixel button bar sits on top and the tab
  // widget fills the rest; GrowResultBoxes later enlarges both.
  setFixedSize(786, 467);
  BuildButtonBar();

  MainPageControl = Named(new QTabWidget(this), QStringLiteral("MainPageControl"));
  MainPageControl->setGeometry(0, 46, 786, 467 - 46);
  MainPageControl->setDocumentMode(false);
  InfoSheet = Named(new QWidget, QStringLiteral("InfoSheet"));
  OptionsSheet = Named(new QWidget, QStringLiteral("OptionsSheet"));
  ResultsSheet = Named(new QWidget, QStringLiteral("ResultsSheet"));
  GraphsSheet = Named(new QWidget, QStringLiteral("GraphsSheet"));
  // The order of addTab sets the tab indexes: information 0, options 1, results 2 and graphs 3.
  MainPageControl->addTab(InfoSheet, QStringLiteral("Test data and information"));
  MainPageControl->addTab(OptionsSheet, QStringLiteral("Options"));
  MainPageControl->addTab(ResultsSheet, QStringLiteral("Results"));
  MainPageControl->addTab(GraphsSheet, QStringLiteral("Graphs"));

  BuildInfoSheet();
  BuildOptionsSheet();
  BuildResultsSheet();
  BuildGraphsSheet();
  // findChildren searches the whole tree, so nested boxes such as the two-point box inside the
  // calculation options are spread too. Boxes without a "Client" child, like ICTypeRadioGroup, are
  // skipped, and their controls stay where they were placed.
  for (QGroupBox* box : findChildren<QGroupBox*>()) {
    if (auto* client = box->findChild<QWidget*>(box->objectName() + QStringLiteral("Client"),
                                                Qt::FindDirectChildrenOnly))
      SpreadClientArea(client);
  }
  // The growth and map controls are built after the spreading, so the client offset is not applied
  // to them here.
  BuildGrowthControls();
  BuildMapControls();
  LoadButton->setFocus();
}

void TMainForm::BuildButtonBar() {
  MainPanel = Named(new QFrame(this), QStringLiteral("MainPanel"));
  static_cast<QFrame*>(MainPanel)->setFrameShape(QFrame::StyledPanel);
  MainPanel->setGeometry(0, 0, 786, 46);

  LoadButton = Button(MainPanel, QStringLiteral("&Open data file"),
                      Glyph(this, "document-open", QStyle::SP_DialogOpenButton),
                      QStringLiteral("LoadButton"), 8, 8, 112, 30);
  SaveAnalysisButton = Button(MainPanel, QStringLiteral("&Save analysis"),
                              Glyph(this, "document-save", QStyle::SP_DialogSaveButton),
                              QStringLiteral("SaveAnalysisButton"), 128, 8, 104, 30);
  SaveAnalysisButton->setEnabled(false);
  // Saving has a window-wide Save-key action of its own, separate from the button, and both start
  // disabled.
  SaveAnalysisAction = new QAction(QStringLiteral("Save analysis"), this);
  SaveAnalysisAction->setObjectName(QStringLiteral("SaveAnalysisAction"));
  SaveAnalysisAction->setShortcut(QKeySequence::Save);
  SaveAnalysisAction->setShortcutContext(Qt::WindowShortcut);
  SaveAnalysisAction->setEnabled(false);
  addAction(SaveAnalysisAction);
  // The progress takes the rest of the free part of the bar.
  ProgressLabel = Label(MainPanel, QString(), 240, 8, QStringLiteral("ProgressLabel"));
  // The progress label sits above the bar in the same 184-pixel column between the Save and
  // Calculate buttons. Both stay hidden here.
  ProgressLabel->setMinimumWidth(184);
  ProgressLabel->hide();
  CalcProgressBar = Named(new QProgressBar(MainPanel), QStringLiteral("CalcProgressBar"));
  CalcProgressBar->setGeometry(240, 25, 184, 13);
  // The bar works in percent, from 0 to 100.
  CalcProgressBar->setRange(0, 100);
  CalcProgressBar->setValue(0);
  CalcProgressBar->setTextVisible(true);
  CalcProgressBar->hide();
  CountButton = Button(MainPanel, QStringLiteral("&Calculate"),
                       Glyph(this, "system-run", QStyle::SP_MediaPlay),
                       QStringLiteral("CountButton"), 432, 8, 80, 30);
  CountButton->setEnabled(false);
  PrintButton = Button(MainPanel, QStringLiteral("&Print"),
                       Glyph(this, "document-print", QStyle::SP_FileDialogContentsView),
                       QStringLiteral("PrintButton"), 518, 8, 59, 30);
  PrintButton->setEnabled(false);
  PrinterSetupBtn = Button(MainPanel, QStringLiteral("Printer se&tup"),
                           Glyph(this, "printer", QStyle::SP_FileDialogDetailedView),
                           QStringLiteral("PrinterSetupBtn"), 584, 8, 110, 30);
  AboutButton = Button(MainPanel, QStringLiteral("&About"),
                       Glyph(this, "help-about", QStyle::SP_MessageBoxInformation),
                       QStringLiteral("AboutButton"), 702, 8, 75, 30);
  // Open, F5 and Print press their buttons only while those are enabled and visible, as
  // AddButtonShortcut checks.
  AddButtonShortcut(this, LoadButton, QKeySequence::Open);
  AddButtonShortcut(this, CountButton, QKeySequence(Qt::Key_F5));
  AddButtonShortcut(this, PrintButton, QKeySequence::Print);
}

void TMainForm::BuildInfoSheet() {
  QWidget* info = GroupBox(InfoSheet, QStringLiteral("Test information"),
                           QStringLiteral("TestInfoGroupBox"), 4, 4, 512, 160);
  // Each field label sits 4 pixels below its 22-pixel control in the same row, which lines up
  // their text.
  Label(info, QStringLiteral("Test name:"), 6, 4);
  TestNameEdit = Edit(info, QStringLiteral("TestNameEdit"), 81, 0, 221);
  Label(info, QStringLiteral("Date of the test:"), 318, 4);
  TestDateEdit = Named(new QDateEdit(info), QStringLiteral("TestDateEdit"));
  TestDateEdit->setGeometry(410, 0, 92, kEditHeight);
  TestDateEdit->setCalendarPopup(true);
  // AddCalendarButtons is applied to the date edit once its calendar popup is switched on.
  AddCalendarButtons(*TestDateEdit);
  Label(info, QStringLiteral("Cell line:"), 6, 36);
  CellLineCombo = Combo(info, QStringLiteral("CellLineCombo"), 81, 32, 105, true,
                        {"16/C",     "4T1",       "A549",
                         "B16-F0",   "C38",       "Caco-2",
                         "CCRF-CEM", "CEM/C2",    "CX-1",
                         "Du 145",   "EL4",       "FaDu",
                         "HCV294T",  "Hep G2",    "HEp-2",
                         "HL-60",    "HL-60/MX2", "Hs294T",
                         "HT-29",    "Hu 1703He", "Jurkat Clone E6-1",
                         "K-562",    "KB",        "KLN 205",
                         "L1210",    "LLC",       "LNCaP klon FGC",
                         "LoVo",     "LoVo/Dx",   "Ls 180",
                         "MCF-7",    "MES-SA",    "MES-SA/Dx5",
                         "MOLT-4",   "OAW-42",    "P388",
                         "SCC-25",   "SW707",     "T-47D",
                         "U-937",    "WEHI-3"});
  Label(info, QStringLiteral("Researcher:"), 292, 36);
  ResearcherComboBox = Combo(info, QStringLiteral("ResearcherComboBox"), 366, 32, 136, true);
  Label(info, QStringLiteral("Wave length:"), 6, 68);
  WaveComboBox = Combo(info, QStringLiteral("WaveComboBox"), 81, 64, 105, true,
                       {QStringLiteral("540nm"), QStringLiteral("570nm")});
  Label(info, QStringLiteral("Cell concentration:"), 254, 68);
  // The leading spaces in some items right-align the powers of ten in the drop-down list.
  ConcentrationComboBox = Combo(
      info, QStringLiteral("ConcentrationComboBox"), 366, 64, 136, true,
      {"0.2 x 10^4/ml", "0.5 x 10^4/ml", "         10^4/ml", "0.5 x 10^5/ml", "         10^5/ml",
       "1.5 x 10^5/ml", "   2 x 10^5/ml", "2.5 x 10^5/ml", "   3 x 10^5/ml", "   5 x 10^5/ml"});
  Label(info, QStringLiteral("Comments:"), 6, 100);
  CommentsEdit = Edit(info, QStringLiteral("CommentsEdit"), 81, 96, 421);
  FileNameLabel = Label(info, QString(), 10, 124, QStringLiteral("FileNameLabel"));
  FileNameLabel->setMinimumWidth(490);
  SetTextColor(FileNameLabel, QColor(0, 0, 128));

  QWidget* plate = GroupBox(InfoSheet, QStringLiteral("Plate options"),
                            QStringLiteral("PlateOptionsGroupBox"), 520, 4, 253, 64);
  Label(plate, QStringLiteral("Control row:"), 6, 4);
  ControlComboBox = Combo(plate, QStringLiteral("ControlComboBox"), 143, 0, 100, false,
                          {"A", "B", "C", "D", "E", "F", "G", "H"});
  // -1 overrides Combo's first-item default, so no control row is chosen at start.
  // PrepareAssessment and PlateGridDrawCell then see control 0.
  ControlComboBox->setCurrentIndex(-1);
  ColorAssessCheckBox = Check(plate, QStringLiteral("Quick absorbance assessment"),
                              QStringLiteral("ColorAssessCheckBox"), 6, 27, false);

  QWidget* method = GroupBox(InfoSheet, QStringLiteral("Calculation method and options"),
                             QStringLiteral("MethodGroupBox"), 520, 68, 253, 96);
  Label(method, QStringLiteral("Method:"), 6, 4);
  QStringList methods;
  // The item order follows the order of kMethodTexts, and index 2 (the third text) is the default
  // method.
  for (const char* text : kMethodTexts) methods << QString::fromLatin1(text);
  CalculationMethodComboBox =
      Combo(method, QStringLiteral("CalculationMethodComboBox"), 111, 0, 132, false, methods);
  CalculationMethodComboBox->setCurrentIndex(2);
  Label(method, QStringLiteral("Y axis (response):"), 6, 25);
  QStringList yScales;
  for (const char* text : kResponseScaleTexts) yScales << QString::fromLatin1(text);
  YScaleComboBox = Combo(method, QStringLiteral("YScaleComboBox"), 6, 48, 115, false, yScales);
  Label(method, QStringLiteral("X axis (dose):"), 130, 25);
  QStringList xScales;
  for (const char* text : kDoseScaleTexts) xScales << QString::fromLatin1(text);
  XScaleComboBox = Combo(method, QStringLiteral("XScaleComboBox"), 128, 48, 115, false, xScales);
  // The dose axis starts at the second entry of kDoseScaleTexts, while the response axis keeps the
  // first.
  XScaleComboBox->setCurrentIndex(1);

  // "&&" shows a single ampersand in a group box title, where one '&' would mark a mnemonic.
  QWidget* plateData = GroupBox(InfoSheet, QStringLiteral("Plate data && test settings"),
                                QStringLiteral("PlateDataGroupBox"), 4, 164, 769, 224);
  Label4 = Label(plateData, QStringLiteral("Agent name"), 34, 4, QStringLiteral("Label4"));
  DoseLabel = Label(plateData, QString(), 143, 4, QStringLiteral("DoseLabel"));
  DoseLabel->setMinimumWidth(135);
  for (int i = 1; i <= kPlateRows; ++i) {
    // Rows are 22 pixels apart from y 23, so row 1 is at 23 and row 8 at 177. The check box sits 3
    // pixels lower to line up with the 21-pixel edits.
    const int top = 23 + 22 * (i - 1);
    CheckBoxes[i - 1] = Check(plateData, QString(), RowName("CheckBox", i), 10, top + 3, false);
    CompoundEdits[i - 1] = Edit(plateData, RowName("CompoundEdit", i), 34, top, 100);
    CompoundEdits[i - 1]->setFixedHeight(21);
    ConcentrationComboBoxes[i - 1] =
        Combo(plateData, RowName("ConcentrationComboBox", i), 143, top, 135, false);
    ConcentrationComboBoxes[i - 1]->setFixedHeight(21);
  }
  PlateGrid = Named(new PlateGridWidget(plateData), QStringLiteral("PlateGrid"));
  // The grid lies to the right of the row controls, starting at x 286.
  PlateGrid->setGeometry(286, 1, 469, 199);
}

void TMainForm::BuildOptionsSheet() {
  QWidget* calc = GroupBox(OptionsSheet, QStringLiteral("Calculation options"),
                           QStringLiteral("CalcOptionsGroupBox"), 4, 4, 235, 264);
  Label(calc, QStringLiteral("Units of measurement:"), 6, 4);
  QStringList units;
  for (const char* text : kUnitTexts) units << QString::fromLatin1(text);
  MeasureUnitsCombo = Combo(calc, QStringLiteral("MeasureUnitsCombo"), 142, 0, 82, false, units);
  MeasureUnitsCombo->setCurrentIndex(1);
  Label(calc, QStringLiteral("Threshold for outliers:"), 6, 32);
  OutlierComboBox = Combo(calc, QStringLiteral("OutlierComboBox"), 142, 28, 82, false,
                          {QStringLiteral("1 SD"), QStringLiteral("2 SD"), QStringLiteral("3 SD")});
  OutlierComboBox->setCurrentIndex(1);
  OutlierCheckBox = Check(calc, QStringLiteral("Discard outliers"),
                          QStringLiteral("OutlierCheckBox"), 6, 56, false);

  QWidget* twoPoint = GroupBox(calc, QStringLiteral("Two point calculation options"),
                               QStringLiteral("TwoPointGroupBox"), 6, 80, 220, 81);
  Label(twoPoint, QStringLiteral("Thresholds for IC50 value counting:"), 6, 4);
  Label(twoPoint, QStringLiteral("Upper %:"), 8, 31);
  // The upper threshold ranges over 51–65 (default 52) and the lower over 35–49 (default 48). The
  // ranges do not overlap, so upper is always above lower.
  UpperSpinEdit = Spin(twoPoint, QStringLiteral("UpperSpinEdit"), 62, 27, 45, 51, 65, 52);
  Label(twoPoint, QStringLiteral("Lower %:"), 114, 31);
  LowerSpinEdit = Spin(twoPoint, QStringLiteral("LowerSpinEdit"), 166, 27, 45, 35, 49, 48);

  // A plain group box with no client area: its radio buttons use box coordinates, 22 pixels below
  // the caption, and spreading does not move them.
  ICTypeRadioGroup = Named(new QGroupBox(QStringLiteral("IC50 type in regression analysis"), calc),
                           QStringLiteral("ICTypeRadioGroup"));
  ICTypeRadioGroup->setGeometry(6, 165, 220, 73);
  // Radio buttons with the same parent exclude each other by default, so one IC50 type is always
  // chosen, with Absolute as the start.
  ICTypeButtons[0] = Named(
      new QRadioButton(QStringLiteral("Absolute (Exactly 50% of inhibition)"), ICTypeRadioGroup),
      QStringLiteral("ICTypeAbsoluteButton"));
  ICTypeButtons[0]->setGeometry(8, 22, 208, 20);
  ICTypeButtons[0]->setChecked(true);
  ICTypeButtons[1] =
      Named(new QRadioButton(QStringLiteral("Relative (Min%+(Max%-Min%)/2)"), ICTypeRadioGroup),
            QStringLiteral("ICTypeRelativeButton"));
  ICTypeButtons[1]->setGeometry(8, 45, 208, 20);

  QWidget* report = GroupBox(OptionsSheet, QStringLiteral("Data report options"),
                             QStringLiteral("ReportOptionsGroupBox"), 244, 4, 360, 124);
  Label(report, QStringLiteral("Digits after decimal separator in the IC50 values:"), 10, 2);
  // The spin box's top of -2 reaches above the client area, which SpreadClientArea corrects by
  // moving it down to y 17 inside the box.
  IC50DigitsSpinEdit = Spin(report, QStringLiteral("IC50DigitsSpinEdit"), 292, -2, 54, 0, 19, 2);
  Label(report, QStringLiteral("Color for absorbance assessment:"), 10, 30);
  AbsorbColorBox = Named(new QComboBox(report), QStringLiteral("AbsorbColorBox"));
  AbsorbColorBox->setGeometry(238, 26, 110, kEditHeight);
  for (const auto& [name, color] : kStandardColors) {
    // Each item also stores its colour as item data, though PlateGridDrawCell reads only the item
    // text.
    AbsorbColorBox->addItem(ColorSwatch(color), QString::fromLatin1(name), color);
  }
  // Yellow is the start colour, matching the "Yellow" text test in PlateGridDrawCell.
  AbsorbColorBox->setCurrentText(QStringLiteral("Yellow"));
  AbsorbancesPrintCheckBox =
      Check(report, QStringLiteral("Print approximate color for absorbance values in report"),
            QStringLiteral("AbsorbancesPrintCheckBox"), 10, 56, false);
  // Individual inhibition values in the graphs are the only report option checked by default.
  IndividualValuesCheckBox =
      Check(report, QStringLiteral("Show inhibition % for individual absorbance values in graph"),
            QStringLiteral("IndividualValuesCheckBox"), 10, 80, true);

  QWidget* nonlinear = GroupBox(OptionsSheet, QStringLiteral("Nonlinear regression"),
                                QStringLiteral("NonlinearGroupBox"), 244, 132, 360, 52);
  Label(nonlinear, QStringLiteral("Curve model:"), 10, 6);
  CurveModelComboBox = Combo(
      nonlinear, QStringLiteral("CurveModelComboBox"), 110, 2, 238, false,
      {QStringLiteral("3 parameters (bottom 0)"), QStringLiteral("4 parameters (fitted bottom)")});
}

void TMainForm::BuildResultsSheet() {
  // Boxes 1–4 form the top row at y 4 and boxes 5–8 the bottom row at y 172. (i - 1) % 4 picks the
  // column, so box 6 lands at x 196.
  constexpr std::array<int, 4> kLefts{4, 196, 388, 580};
  for (int i = 1; i <= kPlateRows; ++i) {
    QGroupBox* box = nullptr;
    QWidget* client = GroupBox(ResultsSheet, QString(), RowName("GroupBox", i), kLefts[(i - 1) % 4],
                               i <= 4 ? 4 : 172, 185, 165, &box);
    GroupBoxes[i - 1] = box;
    // Each box holds a read-only 5 by 3 table with no headers, scroll bars, selection or focus,
    // drawn by ResultGridDelegate.
    auto* grid = Named(new QTableWidget(5, 3, client), RowName("ResultGrid", i));
    grid->setGeometry(6, 2, 170, 102);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setItemDelegate(new ResultGridDelegate(grid));
    ResultGrids[i - 1] = grid;
    IC50Labels[i - 1] = Label(client, QString(), 6, 110, RowName("IC50Label", i));
    SetBold(IC50Labels[i - 1]);
    CalcMethodLabels[i - 1] = Label(client, QString(), 6, 128, RowName("CalcMethodLabel", i));
    SetBold(CalcMethodLabels[i - 1], 10);
    // Every box starts hidden, and ShowGrowthResults counts a growth label only while its box is
    // visible.
    box->hide();
  }
  // These labels sit under the boxes, and GrowResultBoxes moves them down by twice the growth
  // change.
  CC1Label = Label(ResultsSheet, QString(), 12, 348, QStringLiteral("CC1Label"));
  CC2Label = Label(ResultsSheet, QString(), 188, 348, QStringLiteral("CC2Label"));
  CC3Label = Label(ResultsSheet, QString(), 372, 348, QStringLiteral("CC3Label"));
  CMLabel = Label(ResultsSheet, QString(), 556, 348, QStringLiteral("CMLabel"));
  CalcMethodLabel = Label(ResultsSheet, QString(), 12, 370, QStringLiteral("CalcMethodLabel"));
  // The lambda reads resultsText_ each time the action runs, so it copies the latest results, not
  // those present at build time.
  CopyResultsAction = AddCopyResultsAction(ResultsSheet, [this] { return resultsText_; });
}

void TMainForm::BuildGraphsSheet() {
  // bevel is the raised frame around a graph. The title, the 180 by 126 image, the result label
  // and the interval label are placed inside it in absolute page coordinates.
  struct GraphPlace {
    QRect bevel;
    QPoint title;
    int titleWidth;
    QPoint image, label, interval;
  };
  // Entries follow row order: the first four form the upper row at y 4 and the last four the lower
  // row at y 191, each column about 193 pixels apart.
  const std::array<GraphPlace, kPlateRows> places{{
      {{1, 4, 192, 185}, {3, 8}, 188, {8, 30}, {8, 156}, {8, 171}},
      {{194, 4, 191, 185}, {195, 8}, 190, {200, 30}, {200, 156}, {200, 171}},
      {{387, 4, 191, 185}, {388, 8}, 190, {394, 30}, {394, 156}, {394, 171}},
      {{580, 4, 191, 185}, {581, 8}, 190, {586, 30}, {586, 156}, {586, 171}},
      {{1, 191, 192, 185}, {3, 195}, 190, {8, 217}, {7, 343}, {8, 358}},
      {{194, 191, 191, 185}, {195, 195}, 190, {200, 217}, {200, 343}, {200, 358}},
      {{387, 191, 191, 185}, {388, 195}, 190, {394, 217}, {394, 343}, {394, 358}},
      {{580, 191, 192, 185}, {581, 195}, 190, {586, 218}, {586, 343}, {586, 358}},
  }};
  for (int i = 1; i <= kPlateRows; ++i) {
    const GraphPlace& place = places[i - 1];
    auto* bevel = Named(new QFrame(GraphsSheet), RowName("Bevel", i));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setLineWidth(1);
    bevel->setGeometry(place.bevel);
    Bevels[i - 1] = bevel;

    auto* title = Named(new QLabel(GraphsSheet), RowName("GraphTitleLabel", i));
    title->setGeometry(place.title.x(), place.title.y(), place.titleWidth, 18);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Titles are bold, 13 pixels high and centred in their fixed width, so long names are cut
    // rather than widened.
    SetBold(title, 13);
    SetTextColor(title, QColor(0, 102, 204));
    GraphTitleLabels[i - 1] = title;

    auto* image = Named(new QLabel(GraphsSheet), RowName("GraphImage", i));
    image->setGeometry(place.image.x(), place.image.y(), 180, 126);
    GraphImages[i - 1] = image;

    GraphLabels[i - 1] =
        Label(GraphsSheet, QString(), place.label.x(), place.label.y(), RowName("GraphLabel", i));
    SetBold(GraphLabels[i - 1]);
    CILabels[i - 1] = Label(GraphsSheet, QString(), place.interval.x(), place.interval.y(),
                            RowName("CILabel", i));
    SetBold(CILabels[i - 1], 10);
  }
  // The start text equals GraphAxisText for kind 0, so ShowGrowthResults leaves it unchanged when
  // no growth graph is chosen.
  Label18 = Label(GraphsSheet,
                  QStringLiteral("Percents of inhibition are on the ordinate axis and drug "
                                 "concentrations are on the abscissa axis "),
                  4, 377, QStringLiteral("Label18"));
  SetBold(Label18);
  // Making the text bold widens it, so the label is resized again after SetBold.
  Label18->adjustSize();
}

}  // namespace milvastrin
