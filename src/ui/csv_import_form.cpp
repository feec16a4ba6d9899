/*
 * Builds the "Import CSV file" dialog at fixed pixel positions and turns its controls back into
 * import parameters through small getters. The constructor places a preview list, a start-position
 * box, a delimiter list, a reference-block check box with its spin box, and OK and Cancel. Before
 * showing the dialog, the caller uses FillLines to load a file's first lines and SetPlateRows to
 * set the instruction for the plate's row count. Afterwards FirstRow, StartPosition, Delimiter and
 * ReferenceStart read the chosen values. FillLines touches only the list, so the start position,
 * delimiter and reference choice stay as the user last left them.
 */
#include "ui/csv_import_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <algorithm>
#include <string_view>

#include "import/plate_import.h"

namespace milvastrin {
namespace {

// Places a label at (left, top) and sizes it to its text; bold works on a copy of the label's
// font, so only this label changes.
QLabel* PlacedLabel(const QString& text, const QString& name, int left, int top, bool bold,
                    QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  label->move(left, top);
  label->adjustSize();
  return label;
}

// Centres a window on its screen each time it is shown; a dialog would
// otherwise open over its parent.
class CentreOnScreen : public QObject {
 public:
  using QObject::QObject;
  // On every Show the frame, title bar included, is centred in the screen's available area, which
  // leaves out task bars. A window with no screen is left where it is. Returning false lets the
  // show event still reach the window.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && window != nullptr && window->screen() != nullptr) {
      QRect frame = window->frameGeometry();
      frame.moveCenter(window->screen()->availableGeometry().center());
      window->move(frame.topLeft());
    }
    return false;
  }
};

}  // namespace

TCSVImportForm::TCSVImportForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("CSVImportForm"));
  setWindowTitle(QStringLiteral("Import CSV file"));
  // One line below the buttons holds the reference block.
  setFixedSize(627, 409);
  // The filter is a child of the dialog, so it is deleted with it.
  installEventFilter(new CentreOnScreen(this));

  Label1 = PlacedLabel(QStringLiteral("Select first row of values from the data below. Note that "
                                      "subsequent rows (2-8) have to follow immediately"),
                       QStringLiteral("Label1"), 8, 8, false, this);

  CSVListBox = new QListWidget(this);
  CSVListBox->setObjectName(QStringLiteral("CSVListBox"));
  CSVListBox->setGeometry(8, 32, 612, 240);
  // Single selection makes currentRow name exactly one line, the one taken as plate row A.
  CSVListBox->setSelectionMode(QAbstractItemView::SingleSelection);

  Label2 = PlacedLabel(QStringLiteral("Values in row start from position:"),
                       QStringLiteral("Label2"), 8, 280, false, this);
  WordSpinEdit = new QSpinBox(this);
  WordSpinEdit->setObjectName(QStringLiteral("WordSpinEdit"));
  WordSpinEdit->setGeometry(192, 280, 50, 22);
  WordSpinEdit->setRange(1, 50);
  WordSpinEdit->setValue(1);

  Label3 = PlacedLabel(QStringLiteral("Specify delimiter character(s):"), QStringLiteral("Label3"),
                       344, 280, false, this);
  DelimeterComboBox = new QComboBox(this);
  DelimeterComboBox->setObjectName(QStringLiteral("DelimeterComboBox"));
  DelimeterComboBox->setGeometry(520, 280, 100, 22);
  QFont bold = DelimeterComboBox->font();
  bold.setBold(true);
  DelimeterComboBox->setFont(bold);
  // Each item is the delimiter followed by a space. Delimiter trims the space and keeps the first
  // character, so "; " gives ';'. "spaces" and "Tab" are matched by their whole names.
  DelimeterComboBox->addItems({QStringLiteral("; "), QStringLiteral(", "), QStringLiteral("- "),
                               QStringLiteral(". "), QStringLiteral("/ "), QStringLiteral("\\ "),
                               QStringLiteral("spaces"), QStringLiteral("Tab")});
  DelimeterComboBox->setCurrentIndex(0);

  Label4 = PlacedLabel(QStringLiteral("Note that decimal separator used in your data file could be "
                                      "either comma or period. "),
                       QStringLiteral("Label4"), 8, 304, true, this);
  Label5 =
      PlacedLabel(QStringLiteral("Milvastrin will automatically convert all decimal separators "
                                 "to default period-based notation."),
                  QStringLiteral("Label5"), 8, 320, true, this);

  OkBtn =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  OkBtn->setGeometry(219, 344, 85, 30);
  // As the default button, OK takes Enter from anywhere in the dialog.
  OkBtn->setDefault(true);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);

  CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                              QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setGeometry(323, 344, 85, 30);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  ReferenceCheckBox = new QCheckBox(QStringLiteral("Subtract reference block at position"), this);
  ReferenceCheckBox->setObjectName(QStringLiteral("ReferenceCheckBox"));
  ReferenceCheckBox->move(8, 382);
  ReferenceCheckBox->adjustSize();
  ReferenceSpinEdit = new QSpinBox(this);
  ReferenceSpinEdit->setObjectName(QStringLiteral("ReferenceSpinEdit"));
  // The spin box's left edge is placed 8 pixels past the check box's right edge after adjustSize,
  // so it follows the length of the check box text.
  ReferenceSpinEdit->setGeometry(ReferenceCheckBox->geometry().right() + 8, 380, 50, 22);
  ReferenceSpinEdit->setRange(1, 50);
  ReferenceSpinEdit->setValue(1);
  // The spin box stays off until the box is checked, because toggled passes the checked state
  // straight to setEnabled.
  ReferenceSpinEdit->setEnabled(false);
  connect(ReferenceCheckBox, &QCheckBox::toggled, ReferenceSpinEdit, &QSpinBox::setEnabled);

  OkBtn->setFocus();
}

void TCSVImportForm::FillLines(const TextLines& lines) {
  CSVListBox->clear();
  // An item per line of a file of millions of lines would take gigabytes.
  const size_t shown = std::min(lines.size(), kPreviewLines);
  for (size_t i = 0; i < shown; ++i) {
    const std::string_view line = lines[i];
    // The view is decoded as UTF-8 with its explicit length, so it does not need to end in a null.
    CSVListBox->addItem(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
  }
  // Selecting row 0 gives FirstRow a line even if the user picks none. An empty file leaves no
  // current row.
  if (CSVListBox->count() > 0) CSVListBox->setCurrentRow(0);
  OkBtn->setFocus();
}

// currentRow is -1 when nothing is selected, as after an empty file; max turns that into 0, so the
// index is never negative.
int TCSVImportForm::FirstRow() const { return std::max(0, CSVListBox->currentRow()); }

int TCSVImportForm::StartPosition() const { return WordSpinEdit->value(); }

char TCSVImportForm::Delimiter() const {
  // Trimming removes the space after each item: "; " becomes ";", and "Tab" stays "Tab".
  const QString item = DelimeterComboBox->currentText().trimmed();
  if (item.isEmpty() || item == QStringLiteral("spaces")) return ' ';
  if (item == QStringLiteral("Tab")) return kTabDelimiter;
  return item.at(0).toLatin1();
}

// While the box is unchecked, the spin box's value is ignored.
std::optional<int> TCSVImportForm::ReferenceStart() const {
  if (!ReferenceCheckBox->isChecked()) return std::nullopt;
  return ReferenceSpinEdit->value();
}

void TCSVImportForm::SetPlateRows(int rows) {
  // %1 takes the row count, so 16 rows give "(2-16)". The label is resized afterwards because the
  // text's width can change.
  Label1->setText(QStringLiteral("Select first row of values from the data below. Note that "
                                 "subsequent rows (2-%1) have to follow immediately")
                      .arg(rows));
  Label1->adjustSize();
}

}  // namespace milvastrin
