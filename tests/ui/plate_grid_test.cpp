// The plate grid's colours, the well editor, the compound rows, the control
// row, the dose lists and the option handlers; and the whole workflow driven
// like a user, checked against the command-line tool.

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "ui/csv_import_form.h"
#include "ui/edit_form.h"
#include "ui/main_form.h"
#include "ui/plate_grid_widget.h"
#include "ui/result_grid_delegate.h"
#include "ui/startup.h"
#include "ui_test_support.h"

using namespace milvastrin;
using namespace milvastrin::testing;

namespace {

// Control row H: control of cells 1.000, control of medium 0.000, so a
// well's assessment level is its value times 255.
QByteArray AssessmentPlate() {
  // Columns 1 to 6 of row A hold 1.000, 0.000, 0.500, 2.000, -1 and 0.250. These are the cells,
  // the medium, a midpoint, values above and below the controls, and a quarter.
  QByteArray text;
  text += "A;1.000;0.000;0.500;2.000;-1;0.250;0.5;0.5;0.5;0.5;0.5;0.5\n";
  // B9 ("x7") is not a number, and B10 (12.3456) has four decimals. Later tests use both.
  text += "B;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;x7;12.3456;0.5;0.5\n";
  for (char row = 'C'; row <= 'G'; ++row)
    text += QByteArray(1, row) + ";0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5\n";
  // Columns 1 to 9 of the control row hold the cell controls; columns 10 to 12 hold the medium
  // controls.
  text += "H;1.000;1.000;1.000;1.000;1.000;1.000;1.000;1.000;1.000;0.000;0.000;0.000\n";
  return text;
}

// A pixel near the top right of a cell, clear of its text.
QColor CellBackground(const QImage& grid, int column, int row) {
  // Cells are 36 pixels wide and 22 tall. Column 0 and row 0 are captions, so well A1 is cell (1,
  // 1). For column 3 and row 1, the pixel is (141, 24).
  return grid.pixelColor(36 * column + 33, 22 * row + 2);
}

// Text is antialiased: its colour is judged by its strongest pixels.
bool IsRed(QColor p) { return p.red() > 180 && p.green() < 90 && p.blue() < 90; }
bool IsBlue(QColor p) { return p.blue() > 180 && p.red() < 90 && p.green() < 90; }
// The green test uses lower limits than the red and blue ones: green above 90, red and blue below
// 60.
bool IsGreen(QColor p) { return p.green() > 90 && p.red() < 60 && p.blue() < 60; }
bool IsBlack(QColor p) { return p.red() < 40 && p.green() < 40 && p.blue() < 40; }

// Looks at the 3×3 block around (x, y), so a line drawn one pixel off still counts.
bool HasPixelNear(const QImage& image, int x, int y, const std::function<bool(QColor)>& test) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (test(image.pixelColor(x + dx, y + dy))) return true;
  return false;
}

// Scans every pixel of one 36×22 cell for a pixel that passes the test.
bool CellHasPixel(const QImage& image, int column, int row,
                  const std::function<bool(QColor)>& test) {
  for (int y = 22 * row; y < 22 * row + 22; ++y)
    for (int x = 36 * column; x < 36 * column + 36; ++x)
      if (test(image.pixelColor(x, y))) return true;
  return false;
}

}  // namespace

// Drives the main window's plate grid, edit dialog and option controls through simulated clicks
// and keys, and checks the rendered pixels and the settings read back from the controls.
class PlateGridTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RecordingPresenter> presenter;
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<QTemporaryDir> dir;
  // Set by the script that EditWell queues, when the edit dialog runs.
  QString editCaption;  // of the last edit

  // Loads the assessment plate with word 2 chosen in the import dialog. Exactly one message is
  // expected, the one for B9. Messages are then cleared, so each test starts with an empty
  // presenter.
  void LoadAssessmentPlate() {
    const QString path = WriteFile(*dir, QStringLiteral("assessment.csv"), AssessmentPlate());
    dialogs->Scripts.push_back([](QDialog& dialog) {
      auto& csv = static_cast<TCSVImportForm&>(dialog);
      csv.WordSpinEdit->setValue(2);
      return int(QDialog::Accepted);
    });
    dialogs->OpenFiles.push_back(path);
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);
    QCOMPARE(presenter->MessageTexts(),
             QStringList{QStringLiteral("Well B9 is not a number and was discarded.")});
    presenter->Clear();
  }

  // Edits well (row, column) as the user does: click, type, tick, OK.
  void EditWell(int row, int column, const QString& value, bool discard,
                int result = QDialog::Accepted, QString* shown = nullptr, QString* mask = nullptr) {
    // The script reads the shown text and the mask before clearing the field. Once the field is
    // cleared, the original value could no longer be seen.
    dialogs->Scripts.push_back([=, this](QDialog& dialog) {
      auto& edit = static_cast<TEditForm&>(dialog);
      editCaption = edit.windowTitle();
      if (shown) *shown = edit.ValueEdit->text();
      if (mask) *mask = edit.ValueEdit->inputMask();
      edit.ValueEdit->selectAll();
      edit.ValueEdit->del();
      // With an input mask, del() leaves the mask's placeholders in place. The cursor goes back to
      // the start so the typed characters fill them from the left.
      if (!edit.ValueEdit->inputMask().isEmpty()) edit.ValueEdit->setCursorPosition(0);
      QTest::keyClicks(edit.ValueEdit, value);
      edit.DiscardCheckBox->setChecked(discard);
      // Returning Rejected acts like Cancel.
      return result;
    });
    // The click lands in the middle of the cell. For row 3 and column 7, that is (270, 77), which
    // opens the editor for well C7.
    QTest::mouseClick(form->PlateGrid, Qt::LeftButton, {}, QPoint(36 * column + 18, 22 * row + 11));
  }

  // Renders the grid widget off screen, so pixel checks do not depend on the window being visible.
  QImage GrabGrid() { return form->PlateGrid->grab().toImage(); }

 private slots:
  void init() {
    presenter = std::make_unique<RecordingPresenter>();
    dialogs = std::make_unique<ScriptedDialogs>();
    // The form holds references to the presenter and the dialogs, so those two are built first.
    form = std::make_unique<TMainForm>(*presenter, *dialogs);
    form->BootstrapSeed = 1;
    dir = std::make_unique<QTemporaryDir>();
    form->show();
  }

  void cleanup() {
    // The form is reset first, while the presenter and dialogs it refers to still exist.
    form.reset();
    dialogs.reset();
    presenter.reset();
    dir.reset();
  }

  void assessmentColours() {
    LoadAssessmentPlate();
    // Choosing a control row turns the assessment colouring on; the next line checks this.
    Choose(form->ControlComboBox, QStringLiteral("H"));
    QVERIFY(form->ColorAssessCheckBox->isChecked());
    // Yellow keeps red and green at 255 and sets blue to 255 minus the level. Fuchsia does the
    // same with green. A level of 64 gives blue 191.
    struct Case {
      int column;
      QColor yellow, fuchsia;
    };
    const Case cases[] = {
        {1, QColor(255, 255, 0), QColor(255, 0, 255)},      // equal to the cells: 255
        {2, QColor(255, 255, 255), QColor(255, 255, 255)},  // equal to the medium: 0
        {3, QColor(255, 255, 127), QColor(255, 127, 255)},  // 127.5 rounds to even 128
        {4, QColor(255, 255, 0), QColor(255, 0, 255)},      // above the cells
        {5, QColor(255, 255, 255), QColor(255, 255, 255)},  // below the medium
        {6, QColor(255, 255, 191), QColor(255, 191, 255)},  // 63.75 -> 64
    };
    QImage grid = GrabGrid();
    for (const Case& c : cases) QCOMPARE(CellBackground(grid, c.column, 1), c.yellow);
    form->AbsorbColorBox->setCurrentText(QStringLiteral("Fuchsia"));
    grid = GrabGrid();
    for (const Case& c : cases) QCOMPARE(CellBackground(grid, c.column, 1), c.fuchsia);
    // Header, and a text that is not a number: neutral, no message.
    QCOMPARE(CellBackground(grid, 0, 0), QColor(128, 128, 128));
    QCOMPARE(CellBackground(grid, 9, 2), QColor(238, 238, 238));
    QVERIFY(presenter->Messages.empty());
    // Control of cells blue, control of medium green.
    QVERIFY(CellHasPixel(grid, 1, 8, IsBlue));
    QVERIFY(CellHasPixel(grid, 11, 8, IsGreen));
    QVERIFY(!CellHasPixel(grid, 1, 8, IsBlack));
    QVERIFY(CellHasPixel(grid, 1, 3, IsBlack));

    // Off: the column bands.
    form->ColorAssessCheckBox->setChecked(false);
    grid = GrabGrid();
    QCOMPARE(CellBackground(grid, 1, 1), QColor(238, 238, 238));
    QCOMPARE(CellBackground(grid, 4, 1), QColor(221, 221, 221));
    QCOMPARE(CellBackground(grid, 12, 3), QColor(221, 221, 221));
  }

  void changedAndDiscardedWells() {
    LoadAssessmentPlate();
    Choose(form->ControlComboBox, QStringLiteral("H"));
    // C7 is changed to 0.700. D2 is given the same value with discard ticked.
    EditWell(3, 7, QStringLiteral("0.700"), false);
    EditWell(4, 2, QStringLiteral("0.500"), true);
    QImage grid = GrabGrid();
    // While the assessment is on a changed well shows its level.
    // 0.7 · 255 lies just below 178.5 in extended precision: level 178.
    QCOMPARE(CellBackground(grid, 7, 3), QColor(255, 255, 255 - 178));
    form->ColorAssessCheckBox->setChecked(false);
    grid = GrabGrid();
    // Once the assessment is off, a hand-changed well shows the pink (255, 204, 204) background.
    QCOMPARE(CellBackground(grid, 7, 3), QColor(255, 204, 204));
    QCOMPARE(CellBackground(grid, 2, 4), QColor(238, 238, 238));  // discarded, not changed
    // The discarded well is crossed from top left to bottom right.
    const auto black = [](QColor p) { return p == QColor(0, 0, 0); };
    // One check near the bottom-right corner of D2 and one near its top-left, with a one-pixel
    // tolerance, find the diagonal. C7 was changed but not discarded, so it has no cross.
    QVERIFY(HasPixelNear(grid, 36 * 2 + 33, 22 * 4 + 20, black));
    QVERIFY(HasPixelNear(grid, 36 * 2 + 2, 22 * 4 + 1, black));
    QVERIFY(!HasPixelNear(grid, 36 * 7 + 33, 22 * 3 + 20, black));
  }

  void editRules() {
    LoadAssessmentPlate();
    // The reference points into the form's state and is read again after each edit, so each check
    // sees the current well.
    const Well& well = form->State().plate.At(3, 7);
    QString shown, mask;
    EditWell(3, 7, QStringLiteral("0.700"), false, QDialog::Accepted, &shown, &mask);
    // The stored 0.5 has one decimal, so no mask is used and the value is shown as it was stored.
    QCOMPARE(shown, QStringLiteral("0.5"));  // not of the mask's form: shown whole
    QVERIFY(mask.isEmpty());
    QCOMPARE(static_cast<double>(well.Absorbance), 0.7);
    // AbsorbanceBeforeEdit keeps the value from before the first edit. A second edit (0.700 to
    // 0.800) leaves it at 0.5.
    QCOMPARE(static_cast<double>(well.AbsorbanceBeforeEdit), 0.5);
    QVERIFY(well.ChangedManually && !well.Discarded);
    QCOMPARE(form->PlateGrid->Cell(7, 3), QStringLiteral("0.700"));

    EditWell(3, 7, QStringLiteral("0.800"), false, QDialog::Accepted, &shown, &mask);
    QCOMPARE(shown, QStringLiteral("0.700"));
    QVERIFY(!mask.isEmpty());
    QCOMPARE(form->PlateGrid->Cell(7, 3), QStringLiteral("0.800"));
    QCOMPARE(static_cast<double>(well.Absorbance), 0.8);
    QCOMPARE(static_cast<double>(well.AbsorbanceBeforeEdit), 0.5);

    // The same value with the box ticked only discards.
    const Well& same = form->State().plate.At(3, 8);
    // Retyping the stored 0.500 with discard ticked counts as no change of value. ChangedManually
    // stays false, and AbsorbanceBeforeEdit is never written, so it stays 0.0.
    EditWell(3, 8, QStringLiteral("0.500"), true);
    QVERIFY(same.Discarded && !same.ChangedManually);
    QCOMPARE(static_cast<double>(same.AbsorbanceBeforeEdit), 0.0);
    EditWell(3, 8, QStringLiteral("0.500"), false);  // and back
    QVERIFY(!same.Discarded);

    // Cancel changes nothing.
    EditWell(3, 9, QStringLiteral("0.100"), true, QDialog::Rejected);
    QCOMPARE(static_cast<double>(form->State().plate.At(3, 9).Absorbance), 0.5);
    QVERIFY(!form->State().plate.At(3, 9).Discarded);
    QVERIFY(presenter->Messages.empty());

    // A text that failed the import is shown whole; keeping it is an error
    // that changes nothing, the discard choice included.
    const Well& failed = form->State().plate.At(2, 9);
    QVERIFY(failed.Discarded);
    EditWell(2, 9, QStringLiteral("x7"), false, QDialog::Accepted, &shown, &mask);
    QCOMPARE(shown, QStringLiteral("x7"));
    QVERIFY(mask.isEmpty());
    // Accepting the non-number shows "Error format" and leaves both flags as they were, even
    // though discard was unticked.
    QCOMPARE(presenter->MessageTexts(), QStringList{QStringLiteral("Error format")});
    QVERIFY(failed.Discarded && !failed.ChangedManually);
    // Replacing it with a number brings the well back.
    EditWell(2, 9, QStringLiteral("0.600"), false);
    QVERIFY(!failed.Discarded && failed.ChangedManually);
    QCOMPARE(static_cast<double>(failed.Absorbance), 0.6);

    // A value that does not fit the mask is shown whole and can be replaced.
    EditWell(2, 10, QStringLiteral("12.5"), false, QDialog::Accepted, &shown, &mask);
    // 12.3456 does not fit the three-decimal mask, so it is shown whole. The replacement is drawn
    // with three decimals as 12.500.
    QCOMPARE(shown, QStringLiteral("12.3456"));
    QVERIFY(mask.isEmpty());
    QCOMPARE(static_cast<double>(form->State().plate.At(2, 10).Absorbance), 12.5);
    QCOMPARE(form->PlateGrid->Cell(10, 2), QStringLiteral("12.500"));

    // Captions open nothing.
    const qsizetype before = dialogs->ExecutedDialogs.size();
    // (10, 30) falls on the caption of row 1, and (100, 10) on the caption of column 2. Neither
    // click opens a dialog.
    QTest::mouseClick(form->PlateGrid, Qt::LeftButton, {}, QPoint(10, 30));
    QTest::mouseClick(form->PlateGrid, Qt::LeftButton, {}, QPoint(100, 10));
    QCOMPARE(dialogs->ExecutedDialogs.size(), before);
  }

  // A reader's fourth decimal is shown whole and can be typed; the editor
  // names its well.
  void fourDecimalReadings() {
    LoadAssessmentPlate();
    const Well& well = form->State().plate.At(3, 7);
    QString shown, mask;
    EditWell(3, 7, QStringLiteral("0.1394"), false);
    // Grid row 3 is letter C and the column is 7, hence "C7".
    QCOMPARE(editCaption, QStringLiteral("Edit data: well C7"));
    QCOMPARE(static_cast<double>(well.Absorbance), 0.1394);
    QCOMPARE(form->PlateGrid->Cell(7, 3), QStringLiteral("0.1394"));

    EditWell(3, 7, QStringLiteral("0.1395"), false, QDialog::Accepted, &shown, &mask);
    QCOMPARE(shown, QStringLiteral("0.1394"));
    // A four-decimal value gets a mask, and the next value, 0.1395, is typed into it.
    QVERIFY(!mask.isEmpty());
    QCOMPARE(static_cast<double>(well.Absorbance), 0.1395);
    EditWell(3, 7, QStringLiteral("0.200"), false, QDialog::Accepted, &shown, &mask);
    QVERIFY(!mask.isEmpty());  // three decimals still in the mask
    QCOMPARE(static_cast<double>(well.Absorbance), 0.2);
    QCOMPARE(form->PlateGrid->Cell(7, 3), QStringLiteral("0.200"));
    // "0.4321" goes in A2 (cell column 2, row 1) for the ink check below.
    EditWell(1, 2, QStringLiteral("0.4321"), false);
    QCOMPARE(editCaption, QStringLiteral("Edit data: well A2"));

    // Drawn whole: no ink in the cell's last pixels, where a cut digit ends.
    const QImage grid = GrabGrid();
    // The scan covers rows 22 to 43, the pixels of grid row 1. Any pixel with grey level under 180
    // counts as ink.
    const auto inkIn = [&grid](int left, int right) {
      for (int x = left; x <= right; ++x)
        for (int y = 22; y < 44; ++y)
          if (qGray(grid.pixel(x, y)) < 180) return true;  // grey text too
      return false;
    };
    // Pixels 34 and 35 of the cell must stay clear, while pixels 24 to 33 must hold the last
    // digit. Together these show the four-decimal text fits without being cut.
    QVERIFY(!inkIn(36 * 2 + 34, 36 * 2 + 35));
    QVERIFY(inkIn(36 * 2 + 24, 36 * 2 + 33));  // the last digit
  }

  // The keys act on the current cell: it is marked while the grid has the
  // focus, and the mark follows the arrows.
  void currentCellIsMarkedWithTheFocus() {
    LoadAssessmentPlate();
    // Keyboard focus is only given to an active window. The QTRY macros wait for the focus change
    // to arrive.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->PlateGrid->setFocus();
    QTRY_VERIFY(form->PlateGrid->hasFocus());
    // The mark runs along the cell's top, a pixel in; the text starts lower.
    const auto marked = [this](int column, int row) {
      const QImage grid = GrabGrid();
      for (int x = 36 * column + 2; x < 36 * column + 33; ++x)
        if (qGray(grid.pixel(x, 22 * row + 1)) < 110) return true;
      return false;
    };
    // The current cell starts at A1, grid (1, 1). Right and Down then move it to B2, grid (2, 2).
    QVERIFY(marked(1, 1));
    QVERIFY(!marked(2, 1));
    QTest::keyClick(form->PlateGrid, Qt::Key_Right);
    QTest::keyClick(form->PlateGrid, Qt::Key_Down);
    QVERIFY(marked(2, 2));
    QVERIFY(!marked(1, 1));
    // Without focus the mark disappears, even though B2 stays current.
    form->PlateGrid->clearFocus();
    QTRY_VERIFY(!form->PlateGrid->hasFocus());
    QVERIFY(!marked(2, 2));
  }

  void controlRowChoice() {
    LoadAssessmentPlate();
    // Row index 3 is D, the fourth of the eight compound rows A to H.
    form->CompoundEdits[3]->setText(QStringLiteral("kept"));
    Choose(form->ControlComboBox, QStringLiteral("D"));
    for (int i = 0; i < 8; ++i) {
      // The control row is unchecked, disabled and has its name, and dose list hidden. Every other
      // row stays checked and enabled.
      QCOMPARE(form->CheckBoxes[i]->isChecked(), i != 3);
      QCOMPARE(form->CheckBoxes[i]->isEnabled(), i != 3);
      QCOMPARE(form->CompoundEdits[i]->isVisibleTo(form.get()), i != 3);
      QCOMPARE(form->ConcentrationComboBoxes[i]->isEnabled(), i != 3);
    }
    QVERIFY(form->ColorAssessCheckBox->isChecked());
    // ControlRow counts from 1, so D is 4 while its index among the compound rows is 3.
    QCOMPARE(form->SettingsFromControls().ControlRow, 4);

    // Another choice makes D a compound row again, with its name.
    Choose(form->ControlComboBox, QStringLiteral("B"));
    QVERIFY(form->CheckBoxes[3]->isChecked() && form->CheckBoxes[3]->isEnabled());
    QCOMPARE(form->CompoundEdits[3]->text(), QStringLiteral("kept"));
    // The new control row B (index 1) is unchecked and disabled in turn.
    QVERIFY(!form->CheckBoxes[1]->isChecked() && !form->CheckBoxes[1]->isEnabled());
  }

  void uncheckingARowKeepsItsNameAndDoses() {
    LoadAssessmentPlate();
    Choose(form->ControlComboBox, QStringLiteral("H"));
    // Row index 2 is C, drawn in grid row 3.
    form->CompoundEdits[2]->setText(QStringLiteral("Etoposide"));
    Choose(form->ConcentrationComboBoxes[2], QStringLiteral("10; 5; 2.5; 1"));
    QTest::mouseClick(form->CheckBoxes[2], Qt::LeftButton);
    QVERIFY(!form->CheckBoxes[2]->isChecked());
    QVERIFY(form->CompoundEdits[2]->isHidden() && form->ConcentrationComboBoxes[2]->isHidden());
    QVERIFY(!form->SettingsFromControls().CompoundRows[2].Enabled);
    // The row's wells turn grey: no black text left.
    QVERIFY(!CellHasPixel(GrabGrid(), 1, 3, IsBlack));
    QTest::mouseClick(form->CheckBoxes[2], Qt::LeftButton);
    QVERIFY(CellHasPixel(GrabGrid(), 1, 3, IsBlack));
    QVERIFY(form->CompoundEdits[2]->isVisibleTo(form.get()));
    // The name and doses are still set after the row was unchecked and checked again.
    const CompoundRow row = form->SettingsFromControls().CompoundRows[2];
    QVERIFY(row.Enabled);
    QCOMPARE(row.Name, std::string("Etoposide"));
    QCOMPARE(row.Doses, std::string("10; 5; 2.5; 1"));
  }

  void xScaleFillsEveryDoseList_data() {
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("linear") << "Linear" << 10 << "2000; 1500; 1000; 500"
                            << "4; 3; 2; 1";
    QTest::newRow("log10") << "Logarithmic (10)" << 14 << "1000; 100; 10; 1"
                           << "0.001; 0.0005; 0.00025; 0.0001";
    QTest::newRow("log5") << "Logarithmic (5)" << 7 << "3125; 625; 125; 25"
                          << "0.2; 0.04; 0.008; 0.0016";
    QTest::newRow("log2") << "Logarithmic (2)" << 12 << "1024; 512; 256; 128"
                          << "0.5; 0.25; 0.125; 0.0625";
  }

  void xScaleFillsEveryDoseList() {
    QFETCH(QString, scale);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    // The first choice is a scale other than the target, so choosing the target is a real change
    // of scale.
    Choose(form->XScaleComboBox, scale == QStringLiteral("Linear")
                                     ? QStringLiteral("Logarithmic (2)")
                                     : QStringLiteral("Linear"));
    // Every list gets an item selected first, to show that the refill clears the selection to -1.
    for (QComboBox* list : form->ConcentrationComboBoxes) list->setCurrentIndex(0);
    Choose(form->XScaleComboBox, scale);
    for (QComboBox* list : form->ConcentrationComboBoxes) {
      QCOMPARE(list->count(), count);
      QCOMPARE(list->currentIndex(), -1);
      QCOMPARE(list->itemText(0), first);
      QCOMPARE(list->itemText(count - 1), last);
    }
    // The XScale setting equals the combo box index plus 1.
    QCOMPARE(int(form->SettingsFromControls().XScale), form->XScaleComboBox->currentIndex() + 1);
  }

  // The log-10 table has 14 entries: seven series of whole decades, then seven of the 1000; 500;
  // 250; 100 pattern scaled down by tens.
  void xScaleTableLog10IsExact() {
    const QStringList expected{"1000; 100; 10; 1",
                               "100; 10; 1; 0.1",
                               "10; 1; 0.1; 0.01",
                               "1; 0.1; 0.01; 0.001",
                               "0.1; 0.01; 0.001; 0.0001",
                               "0.01; 0.001; 0.0001; 0.00001",
                               "0.001; 0.0001; 0.00001; 0.000001",
                               "1000; 500; 250; 100",
                               "100; 50; 25; 10",
                               "10; 5; 2.5; 1",
                               "1; 0.5; 0.25; 0.1",
                               "0.1; 0.05; 0.025; 0.01",
                               "0.01; 0.005; 0.0025; 0.001",
                               "0.001; 0.0005; 0.00025; 0.0001"};
    // The same switch as above, so the log-10 choice is a change. List 7 is the last dose list.
    Choose(form->XScaleComboBox, QStringLiteral("Logarithmic (2)"));
    Choose(form->XScaleComboBox, QStringLiteral("Logarithmic (10)"));
    QStringList items;
    for (int k = 0; k < form->ConcentrationComboBoxes[7]->count(); ++k)
      items << form->ConcentrationComboBoxes[7]->itemText(k);
    QCOMPARE(items, expected);
  }

  void methodLocksTheYScale() {
    // Linear regression leaves the response scale free, starting at Linear.
    Choose(form->CalculationMethodComboBox, QStringLiteral("Linear regression"));
    QVERIFY(form->YScaleComboBox->isEnabled());
    QCOMPARE(form->YScaleComboBox->currentText(), QStringLiteral("Linear"));
    Choose(form->YScaleComboBox, QStringLiteral("Probit"));
    // The simple two-point method keeps the Probit choice.
    Choose(form->CalculationMethodComboBox, QStringLiteral("Simple (two points)"));
    QCOMPARE(form->YScaleComboBox->currentText(), QStringLiteral("Probit"));
    QCOMPARE(form->SettingsFromControls().YScale, ResponseScale::Probit);
    // Nonlinear regression forces Linear and locks the box, and the settings follow it.
    Choose(form->CalculationMethodComboBox, QStringLiteral("Nonlinear regression"));
    QCOMPARE(form->YScaleComboBox->currentText(), QStringLiteral("Linear"));
    QVERIFY(!form->YScaleComboBox->isEnabled());
    const CalcSettings settings = form->SettingsFromControls();
    QCOMPARE(settings.Method, CalcMethod::NonlinearRegression);
    QCOMPARE(settings.YScale, ResponseScale::Linear);
  }

  void optionHandlers() {
    Choose(form->OutlierComboBox, QStringLiteral("3 SD"));
    QCOMPARE(form->SettingsFromControls().OutlierSDs, 3);
    Choose(form->OutlierComboBox, QStringLiteral("1 SD"));
    QCOMPARE(form->SettingsFromControls().OutlierSDs, 1);
    // One click is expected to turn DiscardOutliers on.
    QTest::mouseClick(form->OutlierCheckBox, Qt::LeftButton);
    QVERIFY(form->SettingsFromControls().DiscardOutliers);
    Choose(form->MeasureUnitsCombo, QStringLiteral("nM"));
    QCOMPARE(form->DoseLabel->text(), QStringLiteral("Dose used (nM)"));
    QCOMPARE(form->SettingsFromControls().Units, std::string("nM"));
    // ICType reads back as the index of the checked IC type button, so button 1 gives 1.
    form->ICTypeButtons[1]->setChecked(true);
    form->IC50DigitsSpinEdit->setValue(4);
    form->AbsorbColorBox->setCurrentText(QStringLiteral("Fuchsia"));
    const CalcSettings settings = form->SettingsFromControls();
    QCOMPARE(settings.ICType, 1);
    QCOMPARE(settings.IC50Digits, 4);
    QCOMPARE(settings.AbsorbanceColor, AssessmentColor::Fuchsia);
  }

  void resultGridRedRows() {
    QTableWidget grid(5, 3);
    // The table takes ownership of the delegate as its parent.
    grid.setItemDelegate(new ResultGridDelegate(&grid));
    // Row 0 is the header text. Only rows 1 ("100.00") and 3 ("0.00") are expected to be red in
    // all three columns; "99.99" and "0.001" are not.
    const char* inhibitions[] = {"% inh.", "100.00", "99.99", "0.00", "0.001"};
    for (int r = 0; r < 5; ++r) {
      grid.setRowHeight(r, 19);
      grid.setItem(r, 0, new QTableWidgetItem(QStringLiteral("100")));
      grid.setItem(r, 1, new QTableWidgetItem(QStringLiteral("0.100 ± 0.001")));
      grid.setItem(r, 2, new QTableWidgetItem(QString::fromLatin1(inhibitions[r])));
    }
    grid.resize(300, 140);
    grid.show();
    const QImage image = grid.viewport()->grab().toImage();
    for (int r = 0; r < 5; ++r) {
      for (int c = 0; c < 3; ++c) {
        // Each cell rectangle is clipped to the grabbed image, so a cell past the viewport is not
        // read outside the image.
        const QRect cell = QRect(grid.columnViewportPosition(c), grid.rowViewportPosition(r),
                                 grid.columnWidth(c), grid.rowHeight(r))
                               .intersected(image.rect());
        bool red = false;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
          for (int x = cell.left(); x <= cell.right(); ++x)
            red = red || IsRed(image.pixelColor(x, y));
        QCOMPARE(red, r == 1 || r == 3);
      }
    }
  }

  // A run that ends in a trap leaves "Print" as it was: the earlier results
  // stay on screen.
  void printAfterATrapIsAsBeforeTheRun() {
    // The example export is loaded with no import script queued. Row H is the control, and only
    // compound row A stays checked.
    dialogs->OpenFiles.push_back(ExamplePath("genesis_export.txt"));
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);
    Choose(form->ControlComboBox, QStringLiteral("H"));
    form->CompoundEdits[0]->setText(QStringLiteral("Cisplatin"));
    Choose(form->ConcentrationComboBoxes[0], QStringLiteral("100; 10; 1; 0.1"));
    for (int i = 1; i < 7; ++i) form->CheckBoxes[i]->setChecked(false);
    form->CountButton->click();
    QVERIFY(form->PrintButton->isEnabled());
    presenter->Clear();

    // Without any control well both means are 0: percent inhibition divides
    // by zero.
    for (int c = 1; c <= kPlateColumns; ++c) EditWell(8, c, QStringLiteral("0.500"), true);
    form->CountButton->click();
    const QStringList shown = presenter->ErrorReports + presenter->MessageTexts();
    // The error must appear exactly once across error reports and messages.
    QVERIFY2(shown.filter(QStringLiteral("Division by zero")).size() == 1,
             qPrintable(shown.join(QStringLiteral(" | "))));
    // Print stays enabled because the results of the run before still stand. Calculate stays
    // enabled, so the user can try again.
    QVERIFY(form->PrintButton->isEnabled());
    QVERIFY(form->CountButton->isEnabled());
  }

  void resultGridTextAtTheTopOfTheCell() {
    QTableWidget grid(2, 1);
    grid.setItemDelegate(new ResultGridDelegate(&grid));
    grid.setItem(1, 0, new QTableWidgetItem(QStringLiteral("0.100 ± 0.001")));
    grid.setRowHeight(1, 60);
    grid.setColumnWidth(0, 120);
    grid.resize(200, 140);
    grid.show();
    const QImage image = grid.viewport()->grab().toImage();
    // Row 1 is 60 pixels tall. Text centred in it would sit near 30, and top-aligned text ends
    // well above 20.
    const QRect cell(grid.columnViewportPosition(0), grid.rowViewportPosition(1), 110, 60);
    int lowestInk = -1;
    // The scan stops 2 pixels above the cell's bottom to skip the grid line. Because y grows,
    // lowestInk ends on the last row that has dark pixels.
    for (int y = cell.top(); y < cell.bottom() - 2; ++y)
      for (int x = cell.left(); x < cell.right(); ++x)
        if (qGray(image.pixel(x, y)) < 100) lowestInk = y - cell.top();
    QVERIFY(lowestInk >= 0);
    QVERIFY2(lowestInk < 20, qPrintable(QString::number(lowestInk)));  // not centred at 30
  }

  // Load, control row, three named compounds with doses, a discarded well,
  // linear regression on probit, Calculate; the texts must be those of the
  // command-line tool on the same plate and settings.
  void wholeWorkflowMatchesTheCommandLineTool() {
#ifndef MILVASTRIN_CLI
    QSKIP("the command-line tool is not built");
#else
    dialogs->OpenFiles.push_back(ExamplePath("genesis_export.txt"));
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);
    // The combo box is focused before the first name is typed, so the name typing starts from a
    // known focus.
    form->ControlComboBox->setFocus();
    Choose(form->ControlComboBox, QStringLiteral("H"));
    const std::array<std::pair<QString, QString>, 3> compounds{
        {{QStringLiteral("Cisplatin"), QStringLiteral("100; 10; 1; 0.1")},
         {QStringLiteral("Doxorubicin"), QStringLiteral("10; 1; 0.1; 0.01")},
         {QStringLiteral("Etoposide"), QStringLiteral("1000; 100; 10; 1")}}};
    for (int i = 0; i < 3; ++i) {
      QTest::keyClicks(form->CompoundEdits[i], compounds[i].first);
      Choose(form->ConcentrationComboBoxes[i], compounds[i].second);
    }
    // Clicking unchecks rows D to G (indices 3 to 6). Together with control row H, this leaves
    // only A, B and C.
    for (int i = 3; i < 7; ++i) QTest::mouseClick(form->CheckBoxes[i], Qt::LeftButton);
    // Only the discard reaches the tool, as "--discard C5". The typed 0.912 is what the grid must
    // still show at the end.
    EditWell(3, 5, QStringLiteral("0.912"), true);  // C5 discarded
    Choose(form->CalculationMethodComboBox, QStringLiteral("Linear regression"));
    Choose(form->YScaleComboBox, QStringLiteral("Probit"));
    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    QVERIFY(presenter->ErrorReports.isEmpty());
    QVERIFY(form->PrintButton->isEnabled());

    QProcess cli;
    cli.start(QStringLiteral(MILVASTRIN_CLI),
              {ExamplePath("genesis_export.txt"), "--control", "H", "--compound",
               "A=Cisplatin@100; 10; 1; 0.1", "--compound", "B=Doxorubicin@10; 1; 0.1; 0.01",
               "--compound", "C=Etoposide@1000; 100; 10; 1", "--method", "linear", "--y-scale",
               "probit", "--discard", "C5", "--seed", "1"});
    // The window's bootstrap seed is 1, matching "--seed 1". The tool gets up to a minute.
    QVERIFY(cli.waitForFinished(60000));
    const QString text = QString::fromUtf8(cli.readAllStandardOutput());
    QVERIFY2(cli.exitCode() == 0, qPrintable(text + cli.readAllStandardError()));

    // Each label must appear in the tool's output as a whole line, followed by a newline.
    QVERIFY2(text.contains(form->CC1Label->text() + '\n'), qPrintable(text));
    QVERIFY(text.contains(form->CMLabel->text() + '\n'));
    QVERIFY(text.contains(form->CalcMethodLabel->text() + '\n'));
    QCOMPARE(form->CalcMethodLabel->text(), QStringLiteral("Method: Linear regression"));
    for (int i = 0; i < 3; ++i) {
      const QString letter(QChar('A' + i));
      // Per compound, the tool prints "A: " plus the group title, then the IC50 and method lines
      // indented by three spaces.
      QVERIFY2(text.contains(letter + ": " + form->GroupBoxes[i]->title() + '\n'),
               qPrintable(form->GroupBoxes[i]->title() + "\n" + text));
      QVERIFY2(text.contains("   " + form->IC50Labels[i]->text() + '\n'),
               qPrintable(form->IC50Labels[i]->text()));
      QVERIFY2(text.contains("   " + form->CalcMethodLabels[i]->text() + '\n'),
               qPrintable(form->CalcMethodLabels[i]->text()));
      // Rows 1 to 4 of each result grid hold the four doses. Each of their three cells must appear
      // somewhere in the tool's text.
      for (int r = 1; r < 5; ++r) {
        for (int c = 0; c < 3; ++c) {
          QVERIFY(text.contains(form->ResultGrids[i]->item(r, c)->text()));
        }
      }
    }
    QVERIFY(form->GroupBoxes[0]->title().startsWith(QStringLiteral("Cisplatin, r2=")));
    // Only three compounds were run, so the fourth result group stays hidden.
    QVERIFY(!form->GroupBoxes[3]->isVisibleTo(form->ResultsSheet));
    // The discarded well stays discarded; the grid keeps its text.
    QVERIFY(form->State().plate.At(3, 5).Discarded);
    QCOMPARE(form->PlateGrid->Cell(5, 3), QStringLiteral("0.912"));
#endif
  }
};

// QApplication must exist before any widget is made. qExec returns the number of failed tests as
// the exit code.
int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  PrepareApplication(application);
  PlateGridTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "plate_grid_test.moc"
