// The main window: start-up, loading each kind of file, the CSV dialog, a
// whole calculation, the About box and the general error report (printing:
// printing_test.cpp).

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "ui/about_form.h"
#include "ui/csv_import_form.h"
#include "ui/edit_form.h"
#include "ui/error_report.h"
#include "ui/main_form.h"
#include "ui/number_locale.h"
#include "ui/plate_grid_widget.h"
#include "ui/startup.h"
#include "ui_test_support.h"

using namespace milvastrin;
using namespace milvastrin::testing;

// Qt Test runs init() before and cleanup() after each private slot, so every test works on a
// freshly built, shown main window with empty presenter and dialog records.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // Records the messages, error reports and kills the form sends; the form holds it by reference,
  // so it must outlive the form.
  std::unique_ptr<RecordingPresenter> presenter;
  // Supplies queued file paths and per-dialog scripts in place of real dialogs, and records which
  // dialogs were run; the form also holds this by reference.
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<TMainForm> form;

  // Asks the tab widget whether the page's tab is shown. A page whose tab is hidden stays in the
  // widget, so the page's own visibility would not answer this.
  bool TabShown(QWidget* page) const {
    return form->MainPageControl->isTabVisible(form->MainPageControl->indexOf(page));
  }

  // Queues the path before the click so the form's open-file request takes it. Clicking with
  // nothing queued acts as a cancelled open, as cancelledOpenChangesNothing relies on.
  void Load(const QString& path) {
    dialogs->OpenFiles.push_back(path);
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);
  }

  // Loads the Genesis example with row H as control and the three example
  // compounds in rows A-C.
  void LoadExampleWithCompounds() {
    // Plate rows A..H are indices 0..7 of the row control arrays, so index 7 is the control row
    // chosen below.
    Load(ExamplePath("genesis_export.txt"));
    Choose(form->ControlComboBox, QStringLiteral("H"));
    // Each dose string is one of the concentration list's own entries, so Choose can select it
    // rather than type free text.
    const std::array<std::pair<QString, QString>, 3> compounds{
        {{QStringLiteral("Cisplatin"), QStringLiteral("100; 10; 1; 0.1")},
         {QStringLiteral("Doxorubicin"), QStringLiteral("10; 1; 0.1; 0.01")},
         {QStringLiteral("Etoposide"), QStringLiteral("1000; 100; 10; 1")}}};
    for (int i = 0; i < 3; ++i) {
      form->CompoundEdits[i]->setText(compounds[i].first);
      Choose(form->ConcentrationComboBoxes[i], compounds[i].second);
    }
    // Unchecks rows D-G (indices 3-6) so only A-C take part in a run; index 7 is row H, the
    // control.
    for (int i = 3; i < 7; ++i) form->CheckBoxes[i]->setChecked(false);
  }

  // A CSV script choosing first row, start position and delimiter.
  static ScriptedDialogs::Script CsvChoice(int firstRow, int start, const QString& delimiter,
                                           int result = QDialog::Accepted) {
    // Captures by value because the script runs later, inside the form's exec of the dialog. Its
    // return value stands in for the dialog's result. If findText finds no such delimiter, it
    // yields -1 and leaves the combo box with no selection.
    return [=](QDialog& dialog) {
      auto& csv = static_cast<TCSVImportForm&>(dialog);
      csv.CSVListBox->setCurrentRow(firstRow);
      csv.WordSpinEdit->setValue(start);
      csv.DelimeterComboBox->setCurrentIndex(csv.DelimeterComboBox->findText(delimiter));
      return result;
    };
  }

  // A control's place: relative to its group box's client area (2 pixels
  // in, 19 down), else to its parent.
  static QRect PlaceInItsBox(const QWidget* widget) {
    // Walks up from the parent and stops at the first group box that has a child named after it
    // plus "Client". A box without one is passed over, so an outer box can still match. For
    // example, a control mapped to (294,17) in its box is reported at (292,-2).
    for (const QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
      if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
        if (box->findChild<QWidget*>(box->objectName() + QStringLiteral("Client"))) {
          return QRect(widget->mapTo(box, QPoint(0, 0)) - QPoint(2, 19), widget->size());
        }
      }
    }
    // No such box above it: the plain geometry in its parent.
    return widget->geometry();
  }

 private slots:
  // A fixed bootstrap seed makes the confidence intervals repeatable.
  // fourParameterModelFromTheOptions passes the same seed, 1, to the command-line tool.
  void init() {
    presenter = std::make_unique<RecordingPresenter>();
    dialogs = std::make_unique<ScriptedDialogs>();
    form = std::make_unique<TMainForm>(*presenter, *dialogs);
    form->BootstrapSeed = 1;
    // Shown, so that the isVisible checks and the mouse clicks in the tests act on a real window.
    form->show();
  }

  // The form goes first because it holds references to the dialogs and the presenter.
  void cleanup() {
    form.reset();
    dialogs.reset();
    presenter.reset();
  }

  // Pins the state of a freshly built window: the fixed size, hidden tabs and progress, the button
  // enabling and the default choices of every option control.
  void startUpState() {
    QCOMPARE(form->windowTitle(), QStringLiteral("Milvastrin"));
    QCOMPARE(form->size(), QSize(786, 467));
    QVERIFY(!form->MainPageControl->isVisible());
    QVERIFY(form->LoadButton->isEnabled());
    QVERIFY(!form->CountButton->isEnabled());
    QVERIFY(!form->PrintButton->isEnabled());
    QVERIFY(form->PrinterSetupBtn->isEnabled() && form->AboutButton->isEnabled());
    QVERIFY(!form->CalcProgressBar->isVisible() && !form->ProgressLabel->isVisible());
    QCOMPARE(form->TestDateEdit->date(), QDate::currentDate());
    QCOMPARE(form->DoseLabel->text(), QStringLiteral("Dose used (ug/ml)"));
    QCOMPARE(form->YScaleComboBox->currentText(), QStringLiteral("Linear"));
    QVERIFY(!form->YScaleComboBox->isEnabled());
    QCOMPARE(form->CalculationMethodComboBox->currentText(),
             QStringLiteral("Nonlinear regression"));
    QCOMPARE(form->XScaleComboBox->currentText(), QStringLiteral("Logarithmic (10)"));
    QCOMPARE(form->AbsorbColorBox->count(), 2);
    QCOMPARE(form->AbsorbColorBox->itemText(0), QStringLiteral("Yellow"));
    QCOMPARE(form->AbsorbColorBox->itemText(1), QStringLiteral("Fuchsia"));
    QCOMPARE(form->AbsorbColorBox->currentText(), QStringLiteral("Yellow"));
    // The object names count from 1 to 8, while the CheckBoxes and ConcentrationComboBoxes arrays
    // count from 0.
    for (int i = 1; i <= 8; ++i) {
      auto* list = Find<QComboBox>(form.get(), QStringLiteral("ConcentrationComboBox%1").arg(i));
      QVERIFY(list);
      QCOMPARE(list->count(), 14);
      QCOMPARE(list->currentIndex(), -1);
      QCOMPARE(list->itemText(0), QStringLiteral("1000; 100; 10; 1"));
      auto* box = Find<QCheckBox>(form.get(), QStringLiteral("CheckBox%1").arg(i));
      QVERIFY(box && !box->isChecked() && box->isEnabled());
    }
    QCOMPARE(form->ControlComboBox->currentIndex(), -1);
    // The settings are read back from the controls, so these defaults are what a run would use
    // untouched.
    const CalcSettings settings = form->SettingsFromControls();
    QCOMPARE(settings.OutlierSDs, 2);
    QCOMPARE(settings.Units, std::string("ug/ml"));
    QVERIFY(!settings.DiscardOutliers);
    QCOMPARE(settings.IC50Digits, 2);
    QCOMPARE(settings.UpperPercent, 52);
    QCOMPARE(settings.LowerPercent, 48);
    QCOMPARE(settings.ICType, 0);
    QVERIFY(settings.ShowIndividualValues && !settings.PrintAbsorbanceColors);
    // The dialogs are made at start-up, once.
    QVERIFY(form->EditForm && form->AboutForm && form->CSVImportForm);
    // The About box's version text is filled in at start-up as well.
    QCOMPARE(form->AboutForm->Label2->text(), QStringLiteral("Version 1.2.0"));
  }

  void decimalPointWhateverTheLocale() {
    // Sets a German default locale, which has a decimal comma, before a second form is built; that
    // form's construction must put the point back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    RecordingPresenter otherPresenter;
    ScriptedDialogs otherDialogs;
    TMainForm other(otherPresenter, otherDialogs);
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
    // No group separator either: 1234.5 stays as written.
    QCOMPARE(QLocale().toString(1234.5), QStringLiteral("1234.5"));
  }

  // Rows give expected geometry as PlaceInItsBox reports it, so controls in captioned boxes are
  // compared relative to the client area.
  void controlsAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("LoadButton") << "LoadButton" << QRect(8, 8, 112, 30);
    QTest::newRow("SaveAnalysisButton") << "SaveAnalysisButton" << QRect(128, 8, 104, 30);
    QTest::newRow("CalcProgressBar") << "CalcProgressBar" << QRect(240, 25, 184, 13);
    QTest::newRow("CountButton") << "CountButton" << QRect(432, 8, 80, 30);
    QTest::newRow("PrintButton") << "PrintButton" << QRect(518, 8, 59, 30);
    QTest::newRow("PrinterSetupBtn") << "PrinterSetupBtn" << QRect(584, 8, 110, 30);
    QTest::newRow("AboutButton") << "AboutButton" << QRect(702, 8, 75, 30);
    QTest::newRow("PlateGrid") << "PlateGrid" << QRect(286, 1, 469, 199);
    QTest::newRow("CompoundEdit3") << "CompoundEdit3" << QRect(34, 67, 100, 21);
    QTest::newRow("ConcentrationComboBox8") << "ConcentrationComboBox8" << QRect(143, 177, 135, 21);
    QTest::newRow("GraphImage8") << "GraphImage8" << QRect(586, 218, 180, 126);
    QTest::newRow("ResultGrid5") << "ResultGrid5" << QRect(6, 2, 170, 102);
  }

  void controlsAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    auto* widget = Find<QWidget>(form.get(), name);
    // The name in the failure message tells which object was not found.
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(PlaceInItsBox(widget), geometry);
  }

  // Each control of a group box whole on screen: inside the box and inside
  // every widget between them, at its place below the caption.
  void groupBoxControlsAreWhole() {
    // A plate is loaded first so that the Info and Options tabs are shown and laid out.
    Load(ExamplePath("genesis_export.txt"));
    for (QWidget* page : {form->InfoSheet, form->OptionsSheet}) {
      form->MainPageControl->setCurrentWidget(page);
      for (QGroupBox* box : page->findChildren<QGroupBox*>()) {
        const QString client = box->objectName() + QStringLiteral("Client");
        for (QWidget* control : box->findChildren<QWidget*>()) {
          const QWidget* parent = control->parentWidget();
          // Only controls placed directly in the box (other than its client widget) or directly in
          // the client are checked; deeper children belong to their own controls.
          const bool placed =
              parent == box ? control->objectName() != client : parent->objectName() == client;
          if (!placed || control->isHidden()) continue;
          // Checks every link from the control up to the box, so a control cut off by an
          // intermediate widget fails even if it would fit inside the box.
          for (const QWidget* w = control; w != box; w = w->parentWidget()) {
            const QRect inParent = w->geometry();
            const QString where = QStringLiteral("%1 in %2 at %3,%4 %5x%6 of %7x%8")
                                      .arg(control->objectName(), box->objectName())
                                      .arg(inParent.x())
                                      .arg(inParent.y())
                                      .arg(inParent.width())
                                      .arg(inParent.height())
                                      .arg(w->parentWidget()->width())
                                      .arg(w->parentWidget()->height());
            // The failure text gives the control, its box, its geometry and its parent's size.
            QVERIFY2(w->parentWidget()->rect().contains(inParent), qPrintable(where));
          }
        }
      }
    }
    const QRect spin = form->IC50DigitsSpinEdit->geometry();
    // Mapped to the box it sits at (294,17), which is (292,-2) in the client area: two pixels
    // above the client's top, still inside the box itself.
    QCOMPARE(
        form->IC50DigitsSpinEdit->mapTo(
            Find<QGroupBox>(form.get(), QStringLiteral("ReportOptionsGroupBox")), QPoint(0, 0)),
        QPoint(292 + 2, -2 + 19));
    QCOMPARE(spin.size(), QSize(54, 22));
  }

  // The dialogs' captions are their own: with an application display name
  // the platform would add " — Milvastrin" to each.
  void dialogCaptions() {
    // Without a display name of its own the application's name stands in.
    const QString name = QGuiApplication::applicationName();
    // A probe name is set and then read back as the display name. Since the display name follows
    // it, none of its own was set, and the platform adds nothing to the dialog titles.
    QGuiApplication::setApplicationName(QStringLiteral("probe"));
    const QString displayName = QGuiApplication::applicationDisplayName();
    // Restored before the comparison, so a failure does not leave the probe name behind for later
    // tests.
    QGuiApplication::setApplicationName(name);
    QCOMPARE(displayName, QStringLiteral("probe"));
    // Each dialog's title must therefore be exactly its own caption.
    QCOMPARE(form->EditForm->windowTitle(), QStringLiteral("Edit data"));
    QCOMPARE(form->AboutForm->windowTitle(), QStringLiteral("About the program"));
    QCOMPARE(form->CSVImportForm->windowTitle(), QStringLiteral("Import CSV file"));
  }

  void dateBoxCalendarHasOkAndCancel() {
    QDateEdit* box = form->TestDateEdit;
    const QDate today = box->date();
    // Clicks six pixels in from the right edge, where the drop-down button is, to open the
    // calendar popup.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
    QCalendarWidget* calendar = box->calendarWidget();
    // The popup opens through the event loop, so the check is polled.
    QTRY_VERIFY(calendar->isVisible());
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    // OK and Cancel are found by their text among the calendar's push buttons.
    for (QPushButton* button : calendar->findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("OK")) ok = button;
      if (button->text() == QStringLiteral("Cancel")) cancel = button;
    }
    QVERIFY(ok && cancel);

    // Choosing a day is not yet taking it; Cancel leaves the date.
    calendar->setSelectedDate(today.addDays(-3));
    // Selecting a day in the calendar has not changed the edit yet.
    QCOMPARE(box->date(), today);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!calendar->isVisible());
    QCOMPARE(box->date(), today);

    // Opens the popup again; OK must take the selected date.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
    QTRY_VERIFY(calendar->isVisible());
    calendar->setSelectedDate(today.addDays(-5));
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!calendar->isVisible());
    QCOMPARE(box->date(), today.addDays(-5));
  }

  // Six week rows hold the days of any month; all of them must be there to
  // be chosen, the buttons below them.
  void dateBoxCalendarShowsEveryWeek() {
    QDateEdit* box = form->TestDateEdit;
    // The date is chosen so that its month, with the days shown from the neighbouring months,
    // fills every week row.
    box->setDate(QDate(2026, 8, 31));  // a month over six weeks
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
    QCalendarWidget* calendar = box->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    // The day grid is the calendar's table view; its model holds the header row and the week rows.
    auto* days = calendar->findChild<QTableView*>();
    QVERIFY(days);
    const int rows = days->model()->rowCount();
    QCOMPARE(rows, 7);  // the day names and six weeks
    // Each row must start at or below the viewport's top and end at or above its bottom.
    for (int row = 0; row < rows; ++row) {
      // Neither scrolled out at the top nor cut at the bottom.
      QVERIFY2(
          days->rowViewportPosition(row) >= 0 &&
              days->rowViewportPosition(row) + days->rowHeight(row) <= days->viewport()->height(),
          qPrintable(QString::number(row)));
    }
    QPushButton* cancel = nullptr;
    for (QPushButton* button : calendar->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("Cancel")) cancel = button;
    QVERIFY(cancel);
    // Cancel's top edge must be at or below the bottom edge of the day grid.
    QVERIFY(cancel->mapTo(calendar, QPoint(0, 0)).y() >=
            days->mapTo(calendar, QPoint(0, 0)).y() + days->height());
    // Closes the popup so it is not left open when the form is destroyed.
    QTest::mouseClick(cancel, Qt::LeftButton);
  }

  // Ctrl+O opens, F5 calculates and Ctrl+P prints, as the buttons do and
  // only when they could be pressed; the buttons have Alt mnemonics.
  void keyboardShortcuts() {
    // Shortcuts only reach an active window, so the test waits until the window is active before
    // sending keys.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QVERIFY(!form->CountButton->isEnabled());
    // CountButton is disabled here, so F5 must do nothing and report nothing.
    QTest::keyClick(form.get(), Qt::Key_F5);  // nothing loaded: nothing to run
    QVERIFY(presenter->Messages.empty() && presenter->ErrorReports.isEmpty());

    dialogs->OpenFiles.push_back(ExamplePath("genesis_export.txt"));
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    // Ctrl+O used up the queued path, just as a click on LoadButton would.
    QVERIFY(dialogs->OpenFiles.empty());
    QVERIFY(form->CountButton->isEnabled());
    Choose(form->ControlComboBox, QStringLiteral("H"));
    form->CompoundEdits[0]->setText(QStringLiteral("Cisplatin"));
    Choose(form->ConcentrationComboBoxes[0], QStringLiteral("100; 10; 1; 0.1"));
    // Rows B-G are unchecked, so only row A runs.
    for (int i = 1; i < 7; ++i) form->CheckBoxes[i]->setChecked(false);
    QTest::keyClick(form.get(), Qt::Key_F5);
    QVERIFY2(presenter->ErrorReports.isEmpty(), qPrintable(presenter->ErrorReports.join('|')));
    QVERIFY(form->IC50Labels[0]->text().startsWith(QStringLiteral("IC50 (Abs.): ")));

    // The print itself belongs to printing_test.cpp: here only the press.
    QObject::disconnect(form->PrintButton, &QPushButton::clicked, nullptr, nullptr);
    int printPresses = 0;
    connect(form->PrintButton, &QPushButton::clicked, this, [&printPresses] { ++printPresses; });
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(printPresses, 1);
    // The shortcut must respect the disabled button: no second press.
    form->PrintButton->setEnabled(false);
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(printPresses, 1);

    // Each button's text must mark its Alt key. QKeySequence::mnemonic reads the letter after the
    // '&'; for PrinterSetupBtn it must be T.
    const struct {
      QPushButton* button;
      Qt::Key key;
    } mnemonics[] = {{form->LoadButton, Qt::Key_O},      {form->SaveAnalysisButton, Qt::Key_S},
                     {form->CountButton, Qt::Key_C},     {form->PrintButton, Qt::Key_P},
                     {form->PrinterSetupBtn, Qt::Key_T}, {form->AboutButton, Qt::Key_A}};
    for (const auto& m : mnemonics)
      QCOMPARE(QKeySequence::mnemonic(m.button->text()), QKeySequence(Qt::ALT | m.key));
  }

  // The same formatted date and time goes through each locale. WithLocaleSeparators swaps the '/'
  // and ':' for the locale's own separators; the Finnish row changes the time separator too.
  void fileTimeWithTheLocaleSeparators_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("shown");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "16.12.2026 17:34";
    QTest::newRow("British") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                             << "16/12/2026 17:34";
    QTest::newRow("Swedish") << QLocale(QLocale::Swedish, QLocale::Sweden) << "16-12-2026 17:34";
    QTest::newRow("Finnish") << QLocale(QLocale::Finnish, QLocale::Finland) << "16.12.2026 17.34";
  }

  void fileTimeWithTheLocaleSeparators() {
    QFETCH(QLocale, locale);
    QFETCH(QString, shown);
    // WithLocaleSeparators works on std::string, so its result is converted for the comparison.
    QCOMPARE(QString::fromStdString(WithLocaleSeparators("16/12/2026 17:34", locale)), shown);
  }

  void csvDialogCentredOnTheScreen() {
    // The main window is moved to the corner, so a dialog centred on the window would land far
    // from the screen centre.
    form->move(0, 0);
    TCSVImportForm* csv = form->CSVImportForm;
    csv->show();
    QVERIFY(QTest::qWaitForWindowExposed(csv));
    const QPoint screenCentre = csv->screen()->availableGeometry().center();
    // Up to two pixels off in total is allowed for rounding between frame and screen sizes.
    QVERIFY2((csv->frameGeometry().center() - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2")
                            .arg(csv->frameGeometry().center().x())
                            .arg(csv->frameGeometry().center().y())));
    csv->hide();
    // The label positions are checked after hiding, which shows they do not depend on the dialog
    // being shown.
    QCOMPARE(csv->Label2->pos(), QPoint(8, 280));
    QCOMPARE(csv->Label3->pos(), QPoint(344, 280));
  }

  // wave and comments come from the file header. The procedure summary has neither, and its
  // expected test name is the file's base name.
  void loadsEachExport_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("wave");
    QTest::addColumn<QString>("comments");
    QTest::addColumn<QString>("testName");
    QTest::newRow("genesis") << "genesis_export.txt"
                             << "570"
                             << "MTT assay, HeLa 5000 cells/well, 48 h exposure"
                             << "";
    QTest::newRow("procedure summary") << "procedure_summary.txt"
                                       << ""
                                       << ""
                                       << "procedure_summary";
  }

  void loadsEachExport() {
    QFETCH(QString, file);
    QFETCH(QString, wave);
    QFETCH(QString, comments);
    QFETCH(QString, testName);
    // A comment typed beforehand must be replaced by the file's, or emptied when the file has
    // none.
    form->CommentsEdit->setText(QStringLiteral("old comment"));
    // ExamplePath takes a C string, hence the Latin-1 conversion.
    const QString path = ExamplePath(file.toLatin1().constData());
    Load(path);
    QVERIFY(presenter->Messages.empty() && presenter->ErrorReports.isEmpty());
    QVERIFY(form->MainPageControl->isVisible());
    QVERIFY(form->CountButton->isEnabled());
    QVERIFY(!form->PrintButton->isEnabled());
    QVERIFY(TabShown(form->InfoSheet) && TabShown(form->OptionsSheet));
    QVERIFY(!TabShown(form->ResultsSheet) && !TabShown(form->GraphsSheet));
    QCOMPARE(form->MainPageControl->currentWidget(), form->InfoSheet);
    // PlateGrid::Cell takes (column, row), with row 0 holding column numbers and column 0 row
    // letters; Cell(12, 8) is well H12.
    QCOMPARE(form->PlateGrid->Cell(1, 0), QStringLiteral("1"));
    QCOMPARE(form->PlateGrid->Cell(0, 8), QStringLiteral("H"));
    QCOMPARE(form->PlateGrid->Cell(1, 1), QStringLiteral("0.076"));
    QCOMPARE(form->PlateGrid->Cell(12, 8), QStringLiteral("0.053"));
    // Plate::At takes (row, column), the other way round from Cell: At(3, 5) is well C5. The cast
    // lets QCOMPARE compare the absorbance as a double.
    QCOMPARE(static_cast<double>(form->State().plate.At(3, 5).Absorbance), 0.912);
    QCOMPARE(form->State().plate.LoadedFileName, path.toStdString());
    QCOMPARE(form->WaveComboBox->currentText(), wave);
    QCOMPARE(form->CommentsEdit->text(), comments);
    QCOMPARE(form->TestNameEdit->text(), testName);
    const QString label = form->FileNameLabel->text();
    QVERIFY2(label.startsWith(QStringLiteral("Data file: ")), qPrintable(label));
    QVERIFY2(label.contains(file + QStringLiteral("   [")), qPrintable(label));
    // The label must end with the file's time in brackets: two-digit day and month, four-digit
    // year, hours and minutes.
    QVERIFY2(QRegularExpression(QStringLiteral("\\[\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d\\]$"))
                 .match(label)
                 .hasMatch(),
             qPrintable(label));
    // The path is shortened to 340 pixels in the label's font.
    const QString shown = label.mid(11, label.indexOf(QStringLiteral("   [")) - 11);
    // The path fits 340 pixels, or it is the bare file name.
    QVERIFY(QFontMetrics(form->FileNameLabel->font()).horizontalAdvance(shown) <= 340 ||
            shown == file);
  }

  // A second load must clear the control row and disable and hide every row, while the texts typed
  // in the rows survive.
  void loadResetsRowsAndKeepsTheirContents() {
    LoadExampleWithCompounds();
    Load(ExamplePath("procedure_summary.txt"));
    QCOMPARE(form->ControlComboBox->currentIndex(), -1);
    for (int i = 0; i < 8; ++i) {
      QVERIFY(!form->CheckBoxes[i]->isChecked() && !form->CheckBoxes[i]->isEnabled());
      QVERIFY(form->CompoundEdits[i]->isHidden() && !form->CompoundEdits[i]->isEnabled());
      QVERIFY(form->ConcentrationComboBoxes[i]->isHidden());
    }
    QCOMPARE(form->CompoundEdits[1]->text(), QStringLiteral("Doxorubicin"));
    QCOMPARE(form->ConcentrationComboBoxes[1]->currentText(), QStringLiteral("10; 1; 0.1; 0.01"));
  }

  void cancelledOpenChangesNothing() {
    Load(ExamplePath("genesis_export.txt"));
    // Nothing is queued, so the open is cancelled and the loaded plate stays.
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);  // no file chosen
    QVERIFY(form->MainPageControl->isVisible());
    QVERIFY(form->CountButton->isEnabled());
  }

  void csvDialogChoicesAreKept() {
    // Row 1 skips the title line; start field 2 skips the row letter in field 1.
    dialogs->Scripts.push_back(CsvChoice(1, 2, QStringLiteral("; ")));
    Load(ExamplePath("plate_with_title.csv"));
    // Only the CSV dialog was run, once.
    QCOMPARE(dialogs->ExecutedDialogs, QStringList{QStringLiteral("CSVImportForm")});
    QVERIFY(presenter->Messages.empty());
    QVERIFY(form->CountButton->isEnabled());
    QCOMPARE(form->PlateGrid->Cell(1, 1), QStringLiteral("0.076"));
    QCOMPARE(form->PlateGrid->Cell(12, 8), QStringLiteral("0.053"));
    // Row 0 and column 0 of the grid are headers: column numbers and row letters.
    QCOMPARE(form->PlateGrid->Cell(12, 0), QStringLiteral("12"));
    QCOMPARE(form->PlateGrid->Cell(0, 1), QStringLiteral("A"));
    QVERIFY(form->FileNameLabel->text().startsWith(QStringLiteral("Data file: ")));

    // On the next import the list starts at the first line again; start
    // position and delimiter are as the user left them.
    int shownRow = -2, shownStart = 0;
    QString shownDelimiter, firstLine;
    dialogs->Scripts.push_back([&](QDialog& dialog) {
      auto& csv = static_cast<TCSVImportForm&>(dialog);
      shownRow = csv.CSVListBox->currentRow();
      shownStart = csv.WordSpinEdit->value();
      shownDelimiter = csv.DelimeterComboBox->currentText();
      firstLine = csv.CSVListBox->item(0)->text();
      // Rejecting the dialog cancels the import.
      return int(QDialog::Rejected);
    });
    Load(ExamplePath("plate_with_title.csv"));
    QCOMPARE(shownRow, 0);
    QCOMPARE(shownStart, 2);
    QCOMPARE(shownDelimiter, QStringLiteral("; "));
    QCOMPARE(firstLine, QStringLiteral("MTT plate HL-0314, absorbance at 570 nm"));
    // Cancel leaves the plate loaded before.
    QVERIFY(form->MainPageControl->isVisible());
    QVERIFY(form->CountButton->isEnabled());
    QCOMPARE(form->PlateGrid->Cell(1, 1), QStringLiteral("0.076"));
  }

  void csvWellsThatFailAreShownAndDiscarded() {
    // A good plate first, so that an old value could leak into the new one.
    Load(ExamplePath("genesis_export.txt"));
    // Each of the eight lines holds a row letter and twelve values; the first value is written
    // with a decimal comma, which the CSV import reads as 0.25.
    QTemporaryDir dir;
    QByteArray text;
    for (char row = 'A'; row <= 'H'; ++row) {
      text += QByteArray(1, row) + ";0,25;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5\n";
    }
    // Well B2 becomes text that is not a number.
    text.replace("B;0,25;0.5", "B;0,25;x7");
    // Row H loses its last field, so H12 has no text at all.
    text.replace("H;0,25;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5",
                 "H;0,25;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5");
    const QString path = WriteFile(dir, QStringLiteral("plate.csv"), text);
    dialogs->Scripts.push_back(CsvChoice(0, 2, QStringLiteral("; ")));
    Load(path);
    // B2 is not a number; H12 does not exist (empty text): one message.
    QCOMPARE(presenter->MessageTexts(),
             QStringList{QStringLiteral("Wells B2, H12 are not numbers and were discarded.")});
    QCOMPARE(presenter->Messages[0].Kind, MessageKind::Warning);
    QVERIFY(presenter->ErrorReports.isEmpty());
    QVERIFY(form->CountButton->isEnabled());
    // The old plate's 0.076 at A1 is replaced by this file's value.
    QCOMPARE(form->PlateGrid->Cell(1, 1), QStringLiteral("0.25"));
    // The grid shows the failed text as read, while the well itself is discarded.
    QCOMPARE(form->PlateGrid->Cell(2, 2), QStringLiteral("x7"));
    QCOMPARE(form->PlateGrid->Cell(12, 8), QString());
    const Well& failed = form->State().plate.At(2, 2);
    QVERIFY(failed.Discarded);
    // A discarded well's absorbance is 0, not the old plate's value at B2.
    QCOMPARE(static_cast<double>(failed.Absorbance), 0.0);
    QVERIFY(!form->State().plate.At(2, 3).Discarded);
  }

  void csvDialogReadsATabExportWithItsReferenceBlock() {
    // The dialog is built at start-up, so its controls can be checked before any import.
    const TCSVImportForm& csv = *form->CSVImportForm;
    QCOMPARE(csv.DelimeterComboBox->count(), 8);
    QCOMPARE(csv.DelimeterComboBox->itemText(7), QStringLiteral("Tab"));
    QCOMPARE(csv.ReferenceCheckBox->text(), QStringLiteral("Subtract reference block at position"));
    // The reference spin box stays disabled until its check box is ticked.
    QVERIFY(!csv.ReferenceCheckBox->isChecked() && !csv.ReferenceSpinEdit->isEnabled());
    QCOMPARE(csv.ReferenceSpinEdit->minimum(), 1);
    QCOMPARE(csv.ReferenceSpinEdit->maximum(), 50);
    // Below the buttons, inside the enlarged dialog.
    QVERIFY(csv.ReferenceCheckBox->y() >= csv.OkBtn->geometry().bottom());
    QVERIFY(csv.rect().contains(csv.ReferenceSpinEdit->geometry()));
    QVERIFY(csv.ReferenceSpinEdit->x() > csv.ReferenceCheckBox->geometry().right());

    // Plate row A is line 4; 562 nm from field 3, 660 nm from field 16.
    dialogs->Scripts.push_back([](QDialog& dialog) {
      auto& chosen = static_cast<TCSVImportForm&>(dialog);
      chosen.ReferenceCheckBox->setChecked(true);
      chosen.ReferenceSpinEdit->setValue(16);
      return CsvChoice(3, 3, QStringLiteral("Tab"))(dialog);
    });
    Load(ExamplePath("tab_export_562_660.txt"));
    QVERIFY(presenter->Messages.empty() && presenter->ErrorReports.isEmpty());
    QVERIFY(form->CountButton->isEnabled());
    QCOMPARE(form->PlateGrid->Cell(1, 1), QStringLiteral("0.1391"));
    // Exact long double comparison: each well is its 562 nm value minus the 660 nm value at the
    // same place, for example 0.2014 - 0.0623 shown as 0.1391 in A1.
    QVERIFY(form->State().plate.At(1, 1).Absorbance == 0.2014L - 0.0623L);
    QVERIFY(form->State().plate.At(8, 12).Absorbance == 0.1347L - 0.0611L);
    // The check box stayed ticked, so the spin box stays enabled for the next import.
    QVERIFY(csv.ReferenceSpinEdit->isEnabled());

    // An empty field in the reference block: that well alone is not a number.
    // The dialog keeps its choices, the reference block included.
    QTemporaryDir dir;
    QByteArray text = "header\r\n";
    for (char row = 'A'; row <= 'H'; ++row) {
      text += QByteArray("\t") + (row == 'A' ? "37.1" : "");
      for (int c = 0; c < 12; ++c) text += "\t0.5";
      text += "\t";
      // Row C's fifth reference value (c == 4) is left empty, so only well C5 fails.
      for (int c = 0; c < 12; ++c) text += row == 'C' && c == 4 ? "\t" : "\t0.0625";
      text += "\t\r\n";
    }
    // The script sets only row, start and delimiter; the reference 16 chosen earlier is still in
    // effect.
    dialogs->Scripts.push_back(CsvChoice(1, 3, QStringLiteral("Tab")));
    Load(WriteFile(dir, QStringLiteral("export.txt"), text));
    QCOMPARE(presenter->MessageTexts(),
             QStringList{QStringLiteral("Well C5 is not a number and was discarded.")});
    // The discarded C5 shows blank, while its neighbour shows 0.5 - 0.0625 = 0.4375, a difference
    // that is exact in binary.
    QCOMPARE(form->PlateGrid->Cell(5, 3), QString());
    QVERIFY(form->State().plate.At(3, 5).Discarded);
    QCOMPARE(form->PlateGrid->Cell(6, 3), QStringLiteral("0.4375"));
    QVERIFY(form->State().plate.At(3, 6).Absorbance == 0.4375L);
  }

  // A file that cannot be used gets one plain message naming it and the
  // reason, and the window keeps the plate, rows and results it had.
  void unusableFilesLeaveTheWindowAsItWas_data() {
    QTest::addColumn<QByteArray>("bytes");  // empty: no such file
    QTest::addColumn<int>("csvFirstRow");   // -1: not a delimited file
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QByteArray() << -1
                             << QStringLiteral(
                                    "Cannot open file \"%1\": No such file or directory");
    // This format refuses the decimal comma that the CSV import takes.
    QTest::newRow("export well") << QByteArray(
                                        "LABSYSTEMS GENESIS\nComments:\nnew comment\n"
                                        "Raw data values\n 1 2 3 4 5 6 7 8 9 10 11 12\n"
                                        "A 0,5 1 1 1 1 1 1 1 1 1 1 1\n")
                                 << -1
                                 << QStringLiteral("%1: well A1: \"0,5\" is an invalid float");
    QTest::newRow("export without plate")
        << QByteArray("LABSYSTEMS GENESIS\nComments:\nnew comment\n") << -1
        << QStringLiteral("%1: no plate data found (no \"Raw data values\" block)");
    // Rows B and C fail too: only the reason the plate is refused is told.
    QTest::newRow("rows past the end")
        << QByteArray(
               "A;1;1;1;1;1;1;1;1;1;1;1;1\nB;1;1;x;1;1;1;1;1;1;1;1;1\n"
               "C;-;1;1;1;1;1;1;1;1;1;1;1\n")
        << 0
        << QStringLiteral(
               "%1: Out of bounds. Plate rows A..H from line 1 need 8 lines; the file "
               "has 3.");
  }

  void unusableFilesLeaveTheWindowAsItWas() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, csvFirstRow);
    QFETCH(QString, reason);
    // A full window first: plate, rows, typed comment and a finished calculation with Print
    // enabled, so the test can check what a failed load keeps.
    LoadExampleWithCompounds();
    form->CommentsEdit->setText(QStringLiteral("typed"));
    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    QVERIFY(form->PrintButton->isEnabled());
    const QString label = form->FileNameLabel->text();
    const QString ic50 = form->IC50Labels[0]->text();
    const QString title = form->windowTitle();
    // Drops the records from the calculation so that only the load's message is counted.
    presenter->Clear();

    QTemporaryDir dir;
    // Empty bytes mean the file is never written, so the path does not exist.
    const QString path = bytes.isEmpty() ? dir.filePath(QStringLiteral("missing.txt"))
                                         : WriteFile(dir, QStringLiteral("bad.txt"), bytes);
    // The CSV dialog script is queued only for delimited files; the others must not open it.
    if (csvFirstRow >= 0)
      dialogs->Scripts.push_back(CsvChoice(csvFirstRow, 2, QStringLiteral("; ")));
    Load(path);
    // %1 in the reason is replaced by the full path of the file.
    QCOMPARE(presenter->MessageTexts(), QStringList{reason.arg(path)});
    QCOMPARE(presenter->Messages[0].Kind, MessageKind::Error);
    QVERIFY(presenter->ErrorReports.isEmpty());
    QCOMPARE(form->FileNameLabel->text(), label);
    QCOMPARE(form->PlateGrid->Cell(1, 1), QStringLiteral("0.076"));
    QCOMPARE(form->CompoundEdits[0]->text(), QStringLiteral("Cisplatin"));
    QVERIFY(form->CheckBoxes[0]->isChecked() && form->CheckBoxes[0]->isEnabled());
    QCOMPARE(form->ControlComboBox->currentText(), QStringLiteral("H"));
    QCOMPARE(form->CommentsEdit->text(), QStringLiteral("typed"));
    QCOMPARE(form->IC50Labels[0]->text(), ic50);
    QVERIFY(TabShown(form->ResultsSheet) && form->PrintButton->isEnabled());
    QVERIFY(form->CountButton->isEnabled());
    QCOMPARE(form->windowTitle(), title);
    // The plate's file name is still the example's.
    QCOMPARE(form->State().plate.LoadedFileName, ExamplePath("genesis_export.txt").toStdString());
  }

  // A 16 MB file of empty lines (millions of lines) once took gigabytes and
  // minutes: the dialog shows the first lines and the read stays bounded.
  // The dialog lists a preview, not every line: a file of 16 MB of line ends
  // once took gigabytes and minutes.
  void hugeDelimitedFileListsOnlyAPreview() {
    QTemporaryDir dir;
    // One byte short of 16 MB, every byte a line end.
    const QString path =
        WriteFile(dir, QStringLiteral("empty.csv"), QByteArray(16 * 1024 * 1024 - 1, '\n'));
    int listed = 0;
    dialogs->Scripts.push_back([&](QDialog& dialog) {
      // The number of lines listed is read before the script makes its choice.
      listed = static_cast<TCSVImportForm&>(dialog).CSVListBox->count();
      return CsvChoice(0, 2, QStringLiteral("; "))(dialog);
    });
    Load(path);
    // The list is capped at kPreviewLines whatever the file's size.
    QCOMPARE(listed, int(TCSVImportForm::kPreviewLines));
    // Every well empty: loaded, all discarded, in one message.
    QCOMPARE(presenter->Messages.size(), size_t(1));
    // One warning names all the empty wells, starting with A1 and A2.
    QVERIFY(presenter->Messages[0].Text.startsWith(QStringLiteral("Wells A1, A2, ")));
    QVERIFY(form->State().plate.At(8, 12).Discarded);
  }

  // The period is added only when the message lacks one at its end; a message ending in a quote
  // mark still gets one.
  void generalErrorReport_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("period added") << "Division by zero"
                                  << "Division by zero.";
    QTest::newRow("period kept") << "Out of bounds."
                                 << "Out of bounds.";
    QTest::newRow("quoted") << "\"x\" is an invalid float"
                            << "\"x\" is an invalid float.";
  }

  void generalErrorReport() {
    QFETCH(QString, message);
    QFETCH(QString, firstLine);
    QCOMPARE(GeneralErrorReportText(message),
             firstLine + QStringLiteral("\n\nPress OK to ignore and risk data corruption.\n"
                                        "Press Cancel to kill the program."));
    RecordingPresenter answers;
    // RunGuarded catches the exception and shows the report; answering OK, the default answer
    // here, kills nothing.
    RunGuarded(answers, [&] { throw std::runtime_error(message.toStdString()); });
    QCOMPARE(answers.Kills, 0);
    answers.ErrorReportAnswer = false;
    // Answering Cancel kills the program once, and each of the two throws shows one report.
    RunGuarded(answers, [&] { throw std::runtime_error(message.toStdString()); });
    QCOMPARE(answers.Kills, 1);
    QCOMPARE(answers.ErrorReports.size(), 2);
  }

  void calculateWithoutControlRowShowsOneMessage() {
    Load(ExamplePath("genesis_export.txt"));
    // Without a control row the run stops at one message and shows no results.
    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    QCOMPARE(presenter->MessageTexts(),
             QStringList{QStringLiteral("Specify row for control of cells and the medium!")});
    QVERIFY(!TabShown(form->ResultsSheet));
    QVERIFY(!form->CalcProgressBar->isVisible() && !form->ProgressLabel->isVisible());
    QVERIFY(!form->PrintButton->isEnabled());
    // No lock is left behind: Count and Load stay enabled.
    QVERIFY(form->CountButton->isEnabled() && form->LoadButton->isEnabled());
  }

  void runLocksTheWindowAndDefersClosing() {
    Load(ExamplePath("genesis_export.txt"));
    Choose(form->ControlComboBox, QStringLiteral("H"));
    bool locked = false, closed = true, progressShown = false;
    // The hook runs while a message is shown during the run; acting only on the first message
    // samples the window mid-run.
    presenter->OnMessage = [&](MessageKind, const QString&) {
      if (presenter->Messages.size() != 1) return;
      locked = form->Running() && !form->LoadButton->isEnabled() &&
               !form->CountButton->isEnabled() && !form->InfoSheet->isEnabled() &&
               !form->OptionsSheet->isEnabled() && !form->PrinterSetupBtn->isEnabled();
      progressShown = form->CalcProgressBar->isVisible();
      // Closing while running must be refused and left for later.
      closed = form->close();
      // Calling the click handler directly would start a second run if the running flag did not
      // stop it.
      form->CountButtonClick();  // a second run must not start
    };
    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    // Seven enabled rows without name and doses: two messages each, and no
    // second run.
    QCOMPARE(presenter->Messages.size(), std::size_t(14));
    QVERIFY(locked);
    QVERIFY(progressShown);
    QVERIFY(!closed);
    QVERIFY(!form->Running());
    QVERIFY(form->LoadButton->isEnabled() && form->InfoSheet->isEnabled());
    // The refused close is carried out once the run ends, so the check is polled.
    QTRY_VERIFY(!form->isVisible());  // the deferred close
  }

  void fullCalculation() {
    LoadExampleWithCompounds();
    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    QVERIFY2(presenter->ErrorReports.isEmpty(), qPrintable(presenter->ErrorReports.join('|')));
    QVERIFY(TabShown(form->ResultsSheet) && TabShown(form->GraphsSheet));
    // The results appear without switching away from the Info tab.
    QCOMPARE(form->MainPageControl->currentWidget(), form->InfoSheet);
    QVERIFY(form->PrintButton->isEnabled());
    QVERIFY(!form->ColorAssessCheckBox->isChecked());
    QVERIFY(!form->CalcProgressBar->isVisible());

    QCOMPARE(form->CC1Label->text(), QString::fromUtf8("Control of cells:   0.852 ± 0.028"));
    QCOMPARE(form->CMLabel->text(), QString::fromUtf8("Control of medium:   0.063 ± 0.009"));
    QCOMPARE(form->CalcMethodLabel->text(), QStringLiteral("Method: Nonlinear regression"));
    for (int i = 0; i < 8; ++i) {
      // isVisibleTo is checked relative to the tab page, which need not be the current tab; only
      // rows A-C have boxes and graphs.
      QCOMPARE(form->GroupBoxes[i]->isVisibleTo(form->ResultsSheet), i < 3);
      QCOMPARE(form->GraphImages[i]->isVisibleTo(form->GraphsSheet), i < 3);
    }
    QVERIFY(form->GroupBoxes[0]->title().startsWith(QStringLiteral("Cisplatin, R2=")));
    QVERIFY(form->IC50Labels[0]->text().startsWith(QStringLiteral("IC50 (Abs.): ")));
    QVERIFY(form->IC50Labels[0]->text().endsWith(QStringLiteral(" ug/ml")));
    QVERIFY(form->CalcMethodLabels[0]->text().startsWith(QStringLiteral("95% CI:  ")));
    QCOMPARE(form->GraphTitleLabels[1]->text(), form->GroupBoxes[1]->title());
    QCOMPARE(form->GraphLabels[1]->text(), form->IC50Labels[1]->text());
    QCOMPARE(form->CILabels[1]->text(), form->CalcMethodLabels[1]->text());

    struct Expected {
      int grid, row;
      const char* concentration;
      const char* meanSD;
      const char* inhibition;
    };
    // In each grid row 0 is the header and rows 1-4 follow the dose list in order; grid 2 row 1 is
    // the first Etoposide dose, 1000.
    const Expected cells[] = {
        {0, 0, "Conc.", "Mean ± SD", "% inh."},  {0, 1, "100", "0.077 ± 0.001", "98.31"},
        {0, 4, "0.1", "0.841 ± 0.004", "1.42"},  {1, 4, "0.01", "0.799 ± 0.019", "6.79"},
        {2, 2, "100", "0.555 ± 0.309", "37.63"}, {2, 1, "1000", "0.105 ± 0.002", "94.76"},
    };
    for (const Expected& cell : cells) {
      QTableWidget* grid = form->ResultGrids[cell.grid];
      QCOMPARE(grid->item(cell.row, 0)->text(), QString::fromUtf8(cell.concentration));
      QCOMPARE(grid->item(cell.row, 1)->text(), QString::fromUtf8(cell.meanSD));
      QCOMPARE(grid->item(cell.row, 2)->text(), QString::fromUtf8(cell.inhibition));
    }
    // The result grids have fixed column widths and row height.
    QCOMPARE(form->ResultGrids[0]->columnWidth(0), 40);
    QCOMPARE(form->ResultGrids[0]->columnWidth(1), 80);
    QCOMPARE(form->ResultGrids[0]->columnWidth(2), 38);
    QCOMPARE(form->ResultGrids[0]->rowHeight(3), 19);

    // Each graph is drawn: its picture holds more than the background.
    for (int i = 0; i < 3; ++i) {
      // The graph image is 180x126, the GraphImage geometry; pixel (1,1) is taken as the
      // background colour.
      const QImage image = form->GraphImages[i]->pixmap().toImage();
      QCOMPARE(image.size(), QSize(180, 126));
      const QRgb background = image.pixel(1, 1);
      int other = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) other += image.pixel(x, y) != background;
      // More than 300 pixels must differ from the background.
      QVERIFY2(other > 300, qPrintable(QString::number(other)));
    }
  }

  // The Options page's curve model reaches the run: the tool's numbers for
  // --model hill4, the bottom in each title; a new plate starts at hill3.
  void fourParameterModelFromTheOptions() {
#ifndef MILVASTRIN_CLI
    // MILVASTRIN_CLI holds the tool's path when the tool is built; without it the test is skipped.
    QSKIP("the command-line tool is not built");
#else
    QCOMPARE(form->CurveModelComboBox->count(), 2);
    QCOMPARE(form->CurveModelComboBox->currentText(), QStringLiteral("3 parameters (bottom 0)"));
    LoadExampleWithCompounds();
    Choose(form->CurveModelComboBox, QStringLiteral("4 parameters (fitted bottom)"));
    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    QVERIFY2(presenter->ErrorReports.isEmpty(), qPrintable(presenter->ErrorReports.join('|')));
    // The run's settings carry the model chosen on the Options page.
    QCOMPARE(form->State().settings.Model, CurveModel::Hill4);

    QProcess cli;
    // Rows A-C, control H and seed 1 are the same input as LoadExampleWithCompounds and init, so
    // both must give the same numbers.
    cli.start(QStringLiteral(MILVASTRIN_CLI),
              {ExamplePath("genesis_export.txt"), "--control", "H", "--compound",
               "A=Cisplatin@100; 10; 1; 0.1", "--compound", "B=Doxorubicin@10; 1; 0.1; 0.01",
               "--compound", "C=Etoposide@1000; 100; 10; 1", "--model", "hill4", "--seed", "1",
               "--format", "json"});
    // Up to 60 seconds for the tool's bootstrap.
    QVERIFY(cli.waitForFinished(60000));
    const QJsonArray compounds =
        QJsonDocument::fromJson(cli.readAllStandardOutput()).object()["compounds"].toArray();
    QCOMPARE(compounds.size(), 3);
    for (int i = 0; i < 3; ++i) {
      const QJsonObject tool = compounds[i].toObject();
      const CompoundResult& record = form->State().results[static_cast<size_t>(i)];
      QCOMPARE(static_cast<double>(record.IC50), tool["ic50"].toDouble());
      QCOMPARE(static_cast<double>(record.Bottom), tool["bottom"].toDouble());
      // Only results with a nonzero IC50 are checked for a bottom in their title.
      if (record.IC50 != 0) {
        // The bottom is printed to one decimal place, followed by a percent sign.
        QVERIFY2(form->GroupBoxes[i]->title().endsWith(
                     QStringLiteral("; Bottom: %1%").arg(double(record.Bottom), 0, 'f', 1)),
                 qPrintable(form->GroupBoxes[i]->title()));
      }
    }

    Load(ExamplePath("genesis_export.txt"));
    // Reloading puts the curve model back at the 3-parameter entry.
    QCOMPARE(form->CurveModelComboBox->currentIndex(), 0);
    QCOMPARE(form->SettingsFromControls().Model, CurveModel::Hill3);
#endif
  }

  // Long names give way to the results in every title, the whole name a
  // tooltip; an IC50 beyond the doses is flagged as the tool flags it, in E
  // notation when its 220 digits have no room (row F of the example).
  void longNamesNeverHideAResult() {
    Load(ExamplePath("genesis_export.txt"));
    Choose(form->ControlComboBox, QStringLiteral("H"));
    // The same long name, with the row index as prefix, goes into rows A-G, so every row needs
    // elision.
    const QString name =
        QStringLiteral(" systematic name of the test substance with a long chemical name");
    for (int i = 0; i < 7; ++i) {
      form->CompoundEdits[i]->setText(QString::number(i) + name);
      Choose(form->ConcentrationComboBoxes[i], QStringLiteral("100; 10; 1; 0.1"));
    }
    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    QVERIFY2(presenter->ErrorReports.isEmpty(), qPrintable(presenter->ErrorReports.join('|')));
    for (int i = 0; i < 7; ++i) {
      const QString full = QString::number(i) + name;
      const QString title = form->GraphTitleLabels[i]->text();
      // Elision cuts the name, not the result: the index stays at the front and "…, R2=" follows
      // the cut.
      QVERIFY2(title.startsWith(QString::number(i)) && title.contains(QStringLiteral("…, R2=")),
               qPrintable(title));
      QCOMPARE(form->GraphTitleLabels[i]->toolTip(), full);
      const QFontMetrics metrics(form->GraphTitleLabels[i]->font());
      // The elided title fits the label's width in its own font.
      QVERIFY(metrics.horizontalAdvance(title) <= form->GraphTitleLabels[i]->width());
      QVERIFY2(form->GroupBoxes[i]->title().contains(QStringLiteral("…, R2=")),
               qPrintable(form->GroupBoxes[i]->title()));
    }
    const struct {
      int row;
      const char* start;
      const char* end;
    } ic50s[] = {{0, "IC50 (Abs.): 2.53", " ug/ml"},
                 {5, "IC50 (Abs.): 1.57E221", " ug/ml (extrapolated)"}};
    for (const auto& c : ic50s) {
      for (const QLabel* label : {form->IC50Labels[c.row], form->GraphLabels[c.row]}) {
        QVERIFY2(label->text().startsWith(QLatin1String(c.start)) &&
                     label->text().endsWith(QLatin1String(c.end)),
                 qPrintable(label->text()));
      }
    }
    // Within its graph's frame and its box, clear of the next.
    QVERIFY(form->GraphLabels[5]->geometry().right() < form->Bevels[6]->geometry().left());
    const QLabel* ic50 = form->IC50Labels[5];
    QVERIFY(ic50->geometry().right() < ic50->parentWidget()->width());
  }

  void aboutBoxLinks() {
    QList<QUrl> opened;
    // Links are recorded instead of opened.
    form->AboutForm->OpenUrl = [&](const QUrl& url) { opened << url; };
    dialogs->Scripts.push_back([](QDialog& dialog) {
      auto& about = static_cast<TAboutForm&>(dialog);
      // The script shows the dialog so the clicks reach its labels and image, then hides it before
      // returning.
      about.show();
      QTest::mouseClick(about.Label5, Qt::LeftButton);
      QTest::mouseClick(about.Label6, Qt::LeftButton);
      QTest::mouseClick(about.Image1, Qt::LeftButton);
      about.hide();
      return int(QDialog::Accepted);
    });
    QTest::mouseClick(form->AboutButton, Qt::LeftButton);
    QCOMPARE(dialogs->ExecutedDialogs, QStringList{QStringLiteral("AboutForm")});
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened[0].scheme(), QStringLiteral("https"));
    QCOMPARE(opened[1].scheme(), QStringLiteral("mailto"));
    QCOMPARE(opened[1].path(), form->AboutForm->Label6->text());
    // The image opens a link of its own, not the first label's.
    QVERIFY(opened[2] != opened[0]);
  }
};

int main(int argc, char* argv[]) {
  // A QApplication must exist before any widget is built.
  QApplication application(argc, argv);
  PrepareApplication(application);
  MainWindowTest test;
  // qExec runs each private slot in turn and returns the number of failures.
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
