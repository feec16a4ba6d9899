// The window's report of a plate map: the tool's pages (one block per
// compound, "Page k of n"), the growth line with a time-zero plate, and the
// same from an analysis reopened in the window.

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "ui/csv_import_form.h"
#include "ui/main_form.h"
#include "ui/startup.h"
#include "ui_test_support.h"

using namespace milvastrin;
using namespace milvastrin::testing;

namespace {

// Builds the path of a file in the examples folder under the source directory that the build
// passes in as MILVASTRIN_SOURCE_DIR.
QString Example(const QString& name) {
  return QStringLiteral(MILVASTRIN_SOURCE_DIR "/examples/") + name;
}

// Runs a program and returns what it wrote to standard output; standard error is not read. If
// exitCode is given, it gets -1 when the process crashed, so a caller's check for 0 fails.
QString Run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
  QProcess process;
  process.start(program, arguments);
  // Waits for at most two minutes; a PDF report of a 384-well map can take a while to write.
  process.waitForFinished(120000);
  if (exitCode) *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the page count of a PDF from the "Pages:" line of pdfinfo. If that line is missing, the
// empty capture converts to 0, which fails every count check below.
int PageCount(const QString& pdf) {
  static const QRegularExpression pages(QStringLiteral(R"(Pages:\s+(\d+))"));
  return pages.match(Run(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

// The words of every page.
QString Words(const QString& pdf) {
  // simplified() turns each run of whitespace, line breaks included, into one space, so a phrase
  // split over two lines of the PDF still matches.
  return Run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
}

}  // namespace

// Prints a plate-map analysis from the window and from the command-line tool, then compares the
// two PDFs by page count and by extracted text.
class MapReportWindowTest : public QObject {
  Q_OBJECT

 private:
  // Each test gets fresh copies of these from init(); cleanup() releases them.
  std::unique_ptr<RecordingPresenter> presenter;
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<QTemporaryDir> dir;

  // Loads a plate through Load. It queues the file name and a script for the CSV import dialog
  // before the click. The script picks the first list entry, word 1 and the "; " delimiter, then
  // accepts.
  void LoadDelimited(const QString& path) {
    dialogs->OpenFiles.push_back(path);
    dialogs->Scripts.push_back([](QDialog& dialog) {
      auto& csv = static_cast<TCSVImportForm&>(dialog);
      csv.CSVListBox->setCurrentRow(0);
      csv.WordSpinEdit->setValue(1);
      csv.DelimeterComboBox->setCurrentIndex(csv.DelimeterComboBox->findText(QStringLiteral("; ")));
      return int(QDialog::Accepted);
    });
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);
  }

  // Points the window's printer at a PDF file in the temporary directory and presses Print.
  // Returns an empty string when Print is disabled, and the callers treat that as a failure.
  QString PrintToPdf(TMainForm& window, const QString& name) {
    const QString pdf = dir->filePath(name);
    // Format and file name are set before the click, so the print goes to the file.
    window.Printer().setOutputFormat(QPrinter::PdfFormat);
    window.Printer().setOutputFileName(pdf);
    if (!window.PrintButton->isEnabled()) return {};
    QTest::mouseClick(window.PrintButton, Qt::LeftButton);
    return pdf;
  }

 private slots:
  // The form holds references to the presenter and the dialogs, so those two are built first.
  void init() {
    presenter = std::make_unique<RecordingPresenter>();
    dialogs = std::make_unique<ScriptedDialogs>();
    dir = std::make_unique<QTemporaryDir>();
    form = std::make_unique<TMainForm>(*presenter, *dialogs);
    // Seed 1 matches the "--seed 1" given to the command-line tool, so the window's resampling
    // follows the same sequence as the tool's.
    form->BootstrapSeed = 1;
    form->show();
  }

  // The form goes first, so the presenter and dialogs it refers to still exist while it is
  // destroyed.
  void cleanup() {
    form.reset();
    dir.reset();
    dialogs.reset();
    presenter.reset();
  }

  // Both example maps, and the growth example with its time-zero plate: as
  // many pages as the tool's report, every compound's name and result line,
  // the growth line where the tool has one; so has the window's report of
  // the analysis saved and reopened.
  void mapReportHasTheToolsPages_data() {
    QTest::addColumn<QString>("example");
    QTest::addColumn<QString>("timeZero");
    // An empty QString for timeZero means no time-zero plate is loaded or passed to the tool.
    QTest::newRow("96 wells") << QStringLiteral("plate96_10doses_duplicate") << QString();
    QTest::newRow("384 wells") << QStringLiteral("plate384_8doses_duplicate") << QString();
    QTest::newRow("growth") << QStringLiteral("growth96_9doses_triplicate")
                            << QStringLiteral("growth96_9doses_triplicate_time_zero.txt");
  }

  // The test is compiled only when the build defines the tool's path as MILVASTRIN_CLI.
  void mapReportHasTheToolsPages() {
#ifndef MILVASTRIN_CLI
    QSKIP("the command-line tool is not built");
#else
    QFETCH(QString, example);
    QFETCH(QString, timeZero);
    const QString plate = Example(example + QStringLiteral(".txt"));
    const QString map = Example(example + QStringLiteral(".map.csv"));
    // The map's path is queued ahead of the plate's, which LoadDelimited pushes next.
    dialogs->OpenFiles.push_back(map);
    Choose(form->PlateDesignComboBox, QStringLiteral("Plate map"));
    LoadDelimited(plate);
    // The tool gets the same plate, map and seed as the window. --quiet and --report are added so
    // it writes the PDF.
    QStringList toolArguments{plate, "--layout", map, "--seed", "1", "--quiet"};
    if (!timeZero.isEmpty()) {
      dialogs->OpenFiles.push_back(Example(timeZero));
      QTest::mouseClick(form->TimeZeroButton, Qt::LeftButton);
      toolArguments << "--time-zero" << Example(timeZero);
    }
    // A message at this point means the plate, the map or the time-zero file did not load cleanly.
    // The joined texts become the failure text.
    QVERIFY2(presenter->Messages.empty(), qPrintable(presenter->MessageTexts().join('|')));
    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    QVERIFY2(presenter->ErrorReports.isEmpty(), qPrintable(presenter->ErrorReports.join('|')));

    const QString pdf = PrintToPdf(*form, QStringLiteral("window.pdf"));
    QVERIFY2(!pdf.isEmpty(), "Print is not enabled with a map");
    QVERIFY2(presenter->PrintErrors.isEmpty(), qPrintable(presenter->PrintErrors.join('|')));
    const QString toolPdf = dir->filePath(QStringLiteral("tool.pdf"));
    int exitCode = -1;
    Run(QStringLiteral(MILVASTRIN_CLI), toolArguments + QStringList{"--report", toolPdf},
        &exitCode);
    QCOMPARE(exitCode, 0);

    const int pages = PageCount(toolPdf);
    // More than one page is required, so that the "Page n of n" check below covers a real page
    // count.
    QVERIFY(pages > 1);
    QCOMPARE(PageCount(pdf), pages);
    const QString words = Words(pdf);
    // With pages = 3, this looks for "Page 3 of 3", which is only on the last page.
    QVERIFY(words.contains(QStringLiteral("Page %1 of %1").arg(pages)));
    // Each compound's name and IC50 text as the tool's report prints them.
    static const QRegularExpression ic50(QStringLiteral(R"(IC50[^\n]*)"));
    const QString toolWords = Words(toolPdf);
    // The tool's raw text is fetched again because the regular expression needs its line breaks:
    // "IC50[^\n]*" takes one line. Each line is simplified before the search, to match Words().
    for (const QRegularExpressionMatch& match : ic50.globalMatch(Run("pdftotext", {toolPdf, "-"})))
      QVERIFY2(words.contains(match.captured(0).simplified()), qPrintable(match.captured(0)));
    // The growth line is found by "GI50". It must be in both reports or in neither, and it must be
    // there exactly when a time-zero plate was given.
    const bool growthLine = toolWords.contains(QStringLiteral("GI50"));
    QCOMPARE(words.contains(QStringLiteral("GI50")), growthLine);
    QCOMPARE(growthLine, !timeZero.isEmpty());

    // Saved and reopened: the same pages.
    const QString saved = dir->filePath(QStringLiteral("map.mva"));
    dialogs->SaveFiles.push_back(saved);
    // SaveFiles gives the name the save dialog returns.
    QVERIFY(form->SaveAnalysisButtonClick());
    // The reopened window shares the presenter and dialogs. It is destroyed at the end of this
    // scope, before cleanup() resets them.
    auto reopened = std::make_unique<TMainForm>(*presenter, *dialogs);
    reopened->show();
    dialogs->OpenFiles.push_back(saved);
    QTest::mouseClick(reopened->LoadButton, Qt::LeftButton);
    // Opening the saved analysis must not ask whether to recalculate; the stored results are
    // printed as they are.
    QVERIFY(presenter->RecalculateQuestions.isEmpty());
    const QString again = PrintToPdf(*reopened, QStringLiteral("reopened.pdf"));
    QVERIFY2(!again.isEmpty(), "Print is not enabled on a reopened map");
    QCOMPARE(PageCount(again), pages);
    const QString againWords = Words(again);
    // The IC50 lines still come from the tool's report, so the reopened window is measured against
    // the tool and not against the first print.
    for (const QRegularExpressionMatch& match : ic50.globalMatch(Run("pdftotext", {toolPdf, "-"})))
      QVERIFY2(againWords.contains(match.captured(0).simplified()), qPrintable(match.captured(0)));
    QCOMPARE(againWords.contains(QStringLiteral("GI50")), growthLine);
#endif
  }
};

// QApplication must exist before any widget is made. qExec returns the number of failed tests as
// the exit code.
int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  PrepareApplication(application);
  MapReportWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "map_report_window_test.moc"
