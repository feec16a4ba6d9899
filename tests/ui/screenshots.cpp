// Grabs the main window's pages after a calculation and each dialog into PNG
// files:  ui_screenshots OUTPUT_FOLDER [PLATE_FILE]
// PLATE_FILE, by default the Genesis example, is a copy of that example put
// where a user keeps plates (such as /home/lab/plates/...), so that the file
// label shows a path of that kind.

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "import/plate_file.h"
#include "import/plate_layout_file.h"
#include "import/plate_map_draft.h"
#include "output/analysis_file.h"
#include "output/analysis_file_json.h"
#include "ui/about_form.h"
#include "ui/csv_import_form.h"
#include "ui/edit_form.h"
#include "ui/main_form.h"
#include "ui/message_presenter.h"
#include "ui/plate_map_drawing.h"
#include "ui/plate_map_editor.h"
#include "ui/print_note.h"
#include "ui/startup.h"
#include "ui_test_support.h"

using namespace milvastrin;
using namespace milvastrin::testing;

namespace {

// Pending events are processed first, so that a page switch, new text or new size made just before
// reaches the widget's painting. grab() renders the widget, child widgets included, into a pixmap,
// which is written as "name.png" in the folder.
void Save(QWidget& widget, const QDir& folder, const QString& name) {
  QCoreApplication::processEvents();
  widget.grab().save(folder.filePath(name + QStringLiteral(".png")));
}

}  // namespace

// The windows, dialogs and boxes are driven in the order their grabs need. Every window shares the
// same recording presenter and scripted dialogs. Each file path or script pushed onto a queue is
// therefore taken by the next request of that kind, whichever window makes it.
int main(int argc, char* argv[]) {
  // No print system: "Print" saves the PDF and never reaches a real printer.
  qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
  QApplication application(argc, argv);
  PrepareApplication(application);
  // The first argument is the output folder, and the current directory is used when it is absent.
  // mkpath creates any missing parents and does nothing if the folder already exists.
  const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
  QDir().mkpath(folder.path());

  RecordingPresenter presenter;
  ScriptedDialogs dialogs;
  TMainForm form(presenter, dialogs);
  // A fixed seed makes the bootstrap intervals the same on every run, so the result pages grab
  // identically each time.
  form.BootstrapSeed = 1;
  form.show();
  // If the window is not exposed within the wait, the program stops with exit code 1 before any
  // grab.
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  Save(form, folder, QStringLiteral("startup"));

  // This path is what the next open-file request returns, so the Load click below reads it.
  dialogs.OpenFiles.push_back(argc > 2 ? QString::fromLocal8Bit(argv[2])
                                       : ExamplePath("genesis_export.txt"));
  form.LoadButton->click();
  Choose(form.ControlComboBox, QStringLiteral("H"));
  // Three compounds go into the first three rows, each with a four-step concentration series
  // chosen as text from its drop-down.
  const std::array<std::pair<const char*, const char*>, 3> compounds{
      {{"Cisplatin", "100; 10; 1; 0.1"},
       {"Doxorubicin", "10; 1; 0.1; 0.01"},
       {"Etoposide", "1000; 100; 10; 1"}}};
  for (int i = 0; i < 3; ++i) {
    form.CompoundEdits[i]->setText(QString::fromLatin1(compounds[i].first));
    Choose(form.ConcentrationComboBoxes[i], QString::fromLatin1(compounds[i].second));
  }
  // Boxes 3 to 6 are unchecked, and boxes 0 to 2, those of the three named compounds, are left as
  // they are.
  for (int i = 3; i < 7; ++i) form.CheckBoxes[i]->setChecked(false);
  // This grab is taken before Calculate, showing the plate as it is set up.
  Save(form, folder, QStringLiteral("plate_assessment_on"));

  // After Calculate, each page is made current and grabbed. The info page is grabbed last, as the
  // main window.
  form.CountButton->click();
  form.MainPageControl->setCurrentWidget(form.ResultsSheet);
  Save(form, folder, QStringLiteral("results"));
  form.MainPageControl->setCurrentWidget(form.GraphsSheet);
  Save(form, folder, QStringLiteral("graphs"));
  form.MainPageControl->setCurrentWidget(form.OptionsSheet);
  Save(form, folder, QStringLiteral("options"));
  form.MainPageControl->setCurrentWidget(form.InfoSheet);
  Save(form, folder, QStringLiteral("main_window"));

  QDateEdit* date = form.TestDateEdit;
  // The click lands 6 pixels inside the right end of the field at half its height, to open the
  // calendar popup. The popup's top-level window is grabbed and then hidden.
  QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
  Save(*date->calendarWidget()->window(), folder, QStringLiteral("date_calendar"));
  date->calendarWidget()->window()->hide();

  form.TestNameEdit->setText(QStringLiteral("HL-0314"));
  // The save dialog that printing asks for gets this PDF path from the queue.
  dialogs.SaveFiles.push_back(folder.filePath(QStringLiteral("report.pdf")));
  form.PrintButton->click();
  // The note a print leaves on the button bar, as after a job was taken.
  ShowPrintNote(*form.MainPageControl, QStringLiteral("Report sent to MilvastrinPDF."));
  // A second call with an empty text follows before the dialogs are grabbed.
  Save(form, folder, QStringLiteral("print_note"));
  ShowPrintNote(*form.MainPageControl, QString());

  form.EditForm->SetValueText(QStringLiteral("0.845"));
  form.EditForm->show();
  // The same edit dialog is grabbed with two value texts, then hidden.
  Save(*form.EditForm, folder, QStringLiteral("edit_dialog"));
  form.EditForm->SetValueText(QStringLiteral("12.3456"));
  Save(*form.EditForm, folder, QStringLiteral("edit_dialog_unmasked"));
  form.EditForm->hide();

  form.AboutForm->show();
  Save(*form.AboutForm, folder, QStringLiteral("about_dialog"));
  form.AboutForm->hide();

  QFile csv(ExamplePath("plate_with_title.csv"));
  csv.open(QIODevice::ReadOnly);
  std::vector<std::string> lines;
  // Empty lines are dropped, such as the one after the file's last line end, before the lines fill
  // the import dialog.
  for (const QByteArray& line : csv.readAll().split('\n')) {
    if (!line.isEmpty()) lines.push_back(line.toStdString());
  }
  form.CSVImportForm->FillLines(lines);
  form.CSVImportForm->show();
  Save(*form.CSVImportForm, folder, QStringLiteral("csv_dialog"));

  // The tab-separated example replaces the CSV lines. Row, word, delimiter and reference are then
  // set as shown before the second grab of the dialog.
  form.CSVImportForm->FillLines(
      ReadPlateFileText(ExamplePath("tab_export_562_660.txt").toStdString()).Lines);
  form.CSVImportForm->CSVListBox->setCurrentRow(3);
  form.CSVImportForm->WordSpinEdit->setValue(3);
  Choose(form.CSVImportForm->DelimeterComboBox, QStringLiteral("Tab"));
  form.CSVImportForm->ReferenceCheckBox->setChecked(true);
  form.CSVImportForm->ReferenceSpinEdit->setValue(16);
  Save(*form.CSVImportForm, folder, QStringLiteral("csv_dialog_tab_reference"));
  form.CSVImportForm->hide();

  // A nonlinear fit saved and reopened: its graphs page must look as after
  // Calculate; then the same analysis with an IC50 edited in the file, and
  // the question the window asks about it.
  Choose(form.CalculationMethodComboBox, QStringLiteral("Nonlinear regression"));
  // The nonlinear method is calculated on the plate and compounds already set in the first window.
  form.CountButton->click();
  form.MainPageControl->setCurrentWidget(form.GraphsSheet);
  Save(form, folder, QStringLiteral("graphs_nonlinear"));
  const QString analysis = folder.filePath(QStringLiteral("nonlinear.mva"));
  // The save request that Save analysis makes takes this path, so the analysis file lands in the
  // output folder.
  dialogs.SaveFiles.push_back(analysis);
  form.SaveAnalysisButton->click();
  // A new window opens the saved file through its own Load button. Its graphs page can then be
  // compared with the one grabbed after Calculate.
  TMainForm reopened(presenter, dialogs);
  reopened.show();
  dialogs.OpenFiles.push_back(analysis);
  reopened.LoadButton->click();
  reopened.MainPageControl->setCurrentWidget(reopened.GraphsSheet);
  Save(reopened, folder, QStringLiteral("graphs_nonlinear_reopened"));
  // The reopened window's title goes only to the log.
  qInfo("title: %s", qPrintable(reopened.windowTitle()));

  AnalysisFile tampered = ReadAnalysisFile(analysis.toStdString());
  // The first record's IC50 is doubled and written to a separate file, which is loaded into the
  // reopened window.
  tampered.Results->Records[0].IC50 *= 2;
  const QString tamperedPath = folder.filePath(QStringLiteral("tampered.mva"));
  WriteAnalysisFile(tamperedPath.toStdString(), tampered);
  dialogs.OpenFiles.push_back(tamperedPath);
  reopened.LoadButton->click();
  // The presenter only records the question and shows nothing. The box is therefore built here
  // from the recorded text, with Yes as the default, and shown without exec so that it can be
  // grabbed. It closes when it goes out of scope.
  if (!presenter.RecalculateQuestions.isEmpty()) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Milvastrin"),
                    presenter.RecalculateQuestions.front(), QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.show();
    Save(box, folder, QStringLiteral("recalculate_question"));
  }

  // The growth example with its time-zero plate: results and both growth graphs.
  TMainForm growth(presenter, dialogs);
  growth.BootstrapSeed = 1;
  growth.show();
  dialogs.OpenFiles.push_back(ExamplePath("growth_fixed_72h.csv"));
  dialogs.Scripts.push_back([](QDialog& dialog) {
    // Exec runs this script when loading opens the import dialog. The static_cast holds only
    // because that dialog is the CSV import form. The delimiter "; " is found by its text, and
    // returning Accepted lets the import go on.
    auto& import = static_cast<TCSVImportForm&>(dialog);
    import.CSVListBox->setCurrentRow(0);
    import.WordSpinEdit->setValue(1);
    import.DelimeterComboBox->setCurrentIndex(
        import.DelimeterComboBox->findText(QStringLiteral("; ")));
    return int(QDialog::Accepted);
  });
  growth.LoadButton->click();
  Choose(growth.ControlComboBox, QStringLiteral("H"));
  growth.CompoundEdits[0]->setText(QStringLiteral("Cytostatic"));
  growth.CompoundEdits[1]->setText(QStringLiteral("Cytotoxic"));
  for (int i = 0; i < 2; ++i)
    Choose(growth.ConcentrationComboBoxes[i], QStringLiteral("100; 10; 1; 0.1"));
  // Only boxes 0 and 1, the two named compounds, are left as they were.
  for (int i = 2; i < 7; ++i) growth.CheckBoxes[i]->setChecked(false);
  // The Time zero button's open request takes this second path.
  dialogs.OpenFiles.push_back(ExamplePath("growth_fixed_time_zero.csv"));
  growth.TimeZeroButton->click();
  growth.CountButton->click();
  Save(growth, folder, QStringLiteral("growth_plate"));
  growth.MainPageControl->setCurrentWidget(growth.ResultsSheet);
  Save(growth, folder, QStringLiteral("growth_results"));
  growth.MainPageControl->setCurrentWidget(growth.GraphsSheet);
  Save(growth, folder, QStringLiteral("growth_graphs_inhibition"));
  // The graph kind is switched twice on the same results, giving one grab per kind.
  Choose(growth.GraphKindComboBox, QStringLiteral("Percentage growth"));
  Save(growth, folder, QStringLiteral("growth_graphs_pg"));
  Choose(growth.GraphKindComboBox, QStringLiteral("GR values"));
  Save(growth, folder, QStringLiteral("growth_graphs_gr"));

  // Plate maps: the 96-well example (plate, results, graphs), then the
  // 384-well one with the four-parameter curve.
  TMainForm mapped(presenter, dialogs);
  mapped.BootstrapSeed = 1;
  mapped.show();
  TMainForm mapped384(presenter, dialogs);
  mapped384.BootstrapSeed = 1;
  mapped384.show();
  // The map path is queued before "Plate map" is chosen, and the plate path before Load. The
  // requests take the queue from its front, so each gets the file meant for it. Choose emits
  // activated, as a user's choice would.
  const auto openMapped = [&](TMainForm& window, const char* map, const char* plate) {
    dialogs.OpenFiles.push_back(ExamplePath(map));
    Choose(window.PlateDesignComboBox, QStringLiteral("Plate map"));
    dialogs.OpenFiles.push_back(ExamplePath(plate));
    dialogs.Scripts.push_back([](QDialog& dialog) {
      auto& importForm = static_cast<TCSVImportForm&>(dialog);
      importForm.CSVListBox->setCurrentRow(0);
      importForm.WordSpinEdit->setValue(1);
      Choose(importForm.DelimeterComboBox, QStringLiteral("; "));
      return int(QDialog::Accepted);
    });
    window.LoadButton->click();
  };
  // The 96-well window is loaded, calculated and grabbed page by page before the 384-well window
  // is loaded.
  openMapped(mapped, "plate96_10doses_duplicate.map.csv", "plate96_10doses_duplicate.txt");
  mapped.CountButton->click();
  mapped.MainPageControl->setCurrentWidget(mapped.InfoSheet);
  Save(mapped, folder, QStringLiteral("map96_plate"));
  mapped.MainPageControl->setCurrentWidget(mapped.ResultsSheet);
  Save(mapped, folder, QStringLiteral("map96_results"));
  mapped.MainPageControl->setCurrentWidget(mapped.GraphsSheet);
  Save(mapped, folder, QStringLiteral("map96_graphs"));
  openMapped(mapped384, "plate384_8doses_duplicate.map.csv", "plate384_8doses_duplicate.txt");
  // The curve model is chosen after loading and before Calculate, so the fit uses it.
  Choose(mapped384.CurveModelComboBox, QStringLiteral("4 parameters (fitted bottom)"));
  mapped384.CountButton->click();
  mapped384.MainPageControl->setCurrentWidget(mapped384.InfoSheet);
  Save(mapped384, folder, QStringLiteral("map384_plate"));
  mapped384.MainPageControl->setCurrentWidget(mapped384.ResultsSheet);
  Save(mapped384, folder, QStringLiteral("map384_results"));
  mapped384.MainPageControl->setCurrentWidget(mapped384.GraphsSheet);
  Save(mapped384, folder, QStringLiteral("map384_graphs"));

  // Plate maps drawn: the 96-well example with a selection, the 384-well one.
  PlateMapEditor mapEditor(presenter, dialogs);
  mapEditor.SetMap(DraftOfLayout(
      ReadPlateLayoutFile(ExamplePath("plate96_10doses_duplicate.map.csv").toStdString())));
  mapEditor.RoleBox->setCurrentIndex(mapEditor.RoleBox->findText(QStringLiteral("Compound")));
  mapEditor.NameEdit->setText(QStringLiteral("MLV-2002"));
  // A selection is set so that the drawing shows one being edited.
  mapEditor.Drawing->SetSelection(WellsBetween({5, 2}, {6, 11}));
  mapEditor.show();
  Save(mapEditor, folder, QStringLiteral("map_drawing_96"));
  mapEditor.SetMap(DraftOfLayout(
      ReadPlateLayoutFile(ExamplePath("plate384_8doses_duplicate.map.csv").toStdString())));
  mapEditor.Drawing->SetSelection(WellsBetween({1, 3}, {8, 4}));
  // adjustSize resizes the editor to its size hint after the 384-well map replaces the 96-well
  // one, before the grab.
  mapEditor.adjustSize();
  Save(mapEditor, folder, QStringLiteral("map_drawing_384"));

  // The questions of printing and recovery as the real boxes show them,
  // grabbed while open and then closed.
  QtMessagePresenter boxes(&form);
  // Waits for the box to be open (it may take longer than one turn).
  std::function<void(QString)> grabNextBox = [&](const QString& name) {
    QTimer::singleShot(300, [&, name] {
      QWidget* box = QApplication::activeModalWidget();
      if (box == nullptr || !box->isVisible()) {
        grabNextBox(name);
        return;
      }
      Save(*box, folder, name);
      box->close();
    });
  };
  // The answers to these three boxes are not used; only the grabs matter.
  grabNextBox(QStringLiteral("paper_question"));
  boxes.AskPaperTooSmall(QStringLiteral(
      "The report is drawn for A4 paper; the paper chosen, A5 (148 x 210 mm), is smaller, so "
      "part of the report would be cut off.\n\nScale the page to fit the paper (74 %), print "
      "it anyway, or cancel?"));
  grabNextBox(QStringLiteral("hand_over_error"));
  boxes.ShowPrintError(QStringLiteral(
      "The print system at /run/cups/cups.sock did not take the report within 30 s; the "
      "printer \"Lab-Laser\" may still print it later. The report can be saved as a PDF file "
      "instead."));
  grabNextBox(QStringLiteral("recover_question"));
  boxes.AskRecover(QStringLiteral(
      "Milvastrin was not closed properly and kept a copy of the unsaved analysis at "
      "2026-12-17 15:03.\n\nRecover it? Discard deletes the copy; Later keeps it for the next "
      "start."));

  // The recording presenter shows nothing, so whatever it collected is printed to the log. The
  // program returns 0 whatever the messages say.
  for (const QString& text : presenter.MessageTexts()) qInfo("message: %s", qPrintable(text));
  for (const QString& text : presenter.ErrorReports) qInfo("error report: %s", qPrintable(text));
  return 0;
}
