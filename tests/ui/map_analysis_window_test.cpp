// Analysis files of a plate map in the window: one saved by the tool opens
// with its map, compounds and results; the window saves a map's analysis
// that the tool's audit accepts and that reopens with the same numbers; a
// fixed-design file after a map gives the fixed design back.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "ui/main_form.h"
#include "ui/plate_grid_widget.h"
#include "ui/startup.h"
#include "ui_test_support.h"

using namespace milvastrin;
using namespace milvastrin::testing;

namespace {

// The file and the tool's JSON keep doubles; a run holds long doubles.
bool Same(Extended a, Extended b) { return static_cast<double>(a) == static_cast<double>(b); }

// The same doubles to the bit: a restored result is the saved one.
bool SameResults(const AssayState& a, const AssayState& b, QString* why) {
  // A count mismatch fails first, so the loop below never indexes past the shorter results vector;
  // the message gives both counts.
  if (a.results.size() != b.results.size()) {
    *why = QStringLiteral("%1 compounds, %2").arg(a.results.size()).arg(b.results.size());
    return false;
  }
  // Of the controls, only CellsMean and MediumSD are compared; 17 significant digits are printed
  // because that is enough to tell any two distinct doubles apart.
  if (!Same(a.controls.CellsMean, b.controls.CellsMean) ||
      !Same(a.controls.MediumSD, b.controls.MediumSD)) {
    *why = QStringLiteral("controls %1 %2 %3 %4")
               .arg(static_cast<double>(a.controls.CellsMean), 0, 'g', 17)
               .arg(static_cast<double>(b.controls.CellsMean), 0, 'g', 17)
               .arg(static_cast<double>(a.controls.MediumSD), 0, 'g', 17)
               .arg(static_cast<double>(b.controls.MediumSD), 0, 'g', 17);
    return false;
  }
  // Compounds are paired by position, so the same results in another order fail, and the names
  // must also match at each index.
  for (size_t i = 0; i < a.results.size(); ++i) {
    const CompoundResult& x = a.results[i];
    const CompoundResult& y = b.results[i];
    // Dose counts are compared before the inner loop, and the loop's `same &&` condition stops it
    // at the first difference, so a shorter Doses vector is never read past its end.
    bool same = x.Name == y.Name && Same(x.IC50, y.IC50) && Same(x.Bottom, y.Bottom) &&
                x.Doses.size() == y.Doses.size();
    for (size_t d = 0; same && d < x.Doses.size(); ++d)
      same = Same(x.Doses[d].Mean, y.Doses[d].Mean) && Same(x.Doses[d].SD, y.Doses[d].SD) &&
             Same(x.Doses[d].Inhibition, y.Doses[d].Inhibition);
    // Only the first differing compound's name is reported, not which field or dose differed.
    if (!same) {
      *why = QString::fromStdString(x.Name);
      return false;
    }
  }
  return true;
}

// The do/while(false) wrapper makes the macro a single statement that takes a semicolon. QVERIFY2
// returns from the calling function on failure, so this can only be used inside a test function.
#define COMPARE_RESULTS(a, b)                               \
  do {                                                      \
    QString why;                                            \
    QVERIFY2(SameResults((a), (b), &why), qPrintable(why)); \
  } while (false)

// Joins the build-time MILVASTRIN_SOURCE_DIR with examples/ and the name, so
// "plate96_10doses_duplicate.map.csv" resolves inside the source tree.
QString Example(const QString& name) {
  return QStringLiteral(MILVASTRIN_SOURCE_DIR "/examples/") + name;
}

}  // namespace

class MapAnalysisWindowTest : public QObject {
  Q_OBJECT

 private:
  // init recreates these for every test run and data row, so no recorded message or queued answer
  // carries into the next row.
  std::unique_ptr<RecordingPresenter> presenter;
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<QTemporaryDir> dir;

  // The form keeps references to the presenter and dialogs, so it must be destroyed before cleanup
  // resets them. Showing it lets the isVisible checks on its child widgets mean something.
  std::unique_ptr<TMainForm> NewForm() {
    auto made = std::make_unique<TMainForm>(*presenter, *dialogs);
    made->BootstrapSeed = 1;
    made->show();
    return made;
  }

  // The path must be queued before the click, because the scripted dialogs answer the load's file
  // question from OpenFiles.
  void Open(TMainForm& window, const QString& path) {
    dialogs->OpenFiles.push_back(path);
    QTest::mouseClick(window.LoadButton, Qt::LeftButton);
  }

  // Returns -1 if the tool runs past 120000 ms (two minutes) or exits abnormally, and its exit
  // code otherwise. A non-zero exit code also prints the tool's stderr as a warning, so callers
  // only need to compare the result with 0.
  static int Tool(const QStringList& arguments) {
    QProcess cli;
    cli.start(QStringLiteral(MILVASTRIN_CLI), arguments + QStringList{"--quiet"});
    if (!cli.waitForFinished(120000)) return -1;
    if (cli.exitCode() != 0) qWarning("%s", cli.readAllStandardError().constData());
    return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
  }

 private slots:
  // Qt Test calls init before each data row, so each row writes its .mva files into a new, empty
  // temporary directory.
  void init() {
    presenter = std::make_unique<RecordingPresenter>();
    dialogs = std::make_unique<ScriptedDialogs>();
    dir = std::make_unique<QTemporaryDir>();
  }

  // The temporary directory and the files saved in it are removed here, before the dialogs and
  // presenter go.
  void cleanup() {
    dir.reset();
    dialogs.reset();
    presenter.reset();
  }

  // The tool's analysis of both example maps (16 rows on the 384-well one):
  // the window restores the map, its compounds and every compound's results
  // as saved; the window's own save of its recalculation passes the tool's
  // audit and reopens with the tool's saved numbers, without a question.
  void savedMapAnalysisRoundTrip_data() {
    // compounds is the expected row count of MapCompoundList and of the restored results; gridRows
    // is PlateGrid's row count, 9 on the 96-well plate and 17 on the 384-well plate.
    QTest::addColumn<QString>("example");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("compounds");
    QTest::addColumn<int>("gridRows");
    QTest::newRow("96 wells, a discard")
        << QStringLiteral("plate96_10doses_duplicate") << QStringList{"--discard", "B5"} << 4 << 9;
    // K5 and P22 lie beyond H12, so these edits can only exist on the 384-well plate.
    QTest::newRow("384 wells, hill4, edits past H12")
        << QStringLiteral("plate384_8doses_duplicate")
        << QStringList{"--model", "hill4", "--set", "K5=0.25", "--discard", "P22"} << 20 << 17;
  }

  void savedMapAnalysisRoundTrip() {
#ifndef MILVASTRIN_CLI
    QSKIP("the command-line tool is not built");
#else
    QFETCH(QString, example);
    QFETCH(QStringList, options);
    QFETCH(int, compounds);
    QFETCH(int, gridRows);
    const QString map = Example(example + QStringLiteral(".map.csv"));
    const QString toolFile = dir->filePath(QStringLiteral("tool.mva"));
    // The tool analyses the example plate with its map and seed 3 and writes toolFile; the row's
    // options are appended after the fixed arguments.
    QCOMPARE(Tool(QStringList{Example(example + QStringLiteral(".txt")), "--layout", map, "--seed",
                              "3", "--save-analysis", toolFile} +
                  options),
             0);

    auto form = NewForm();
    Open(*form, toolFile);
    // Opening must raise no message, no error report and no question about recalculating.
    QVERIFY2(presenter->Messages.empty(), qPrintable(presenter->MessageTexts().join('|')));
    QVERIFY2(presenter->ErrorReports.isEmpty(), qPrintable(presenter->ErrorReports.join('|')));
    QVERIFY(presenter->RecalculateQuestions.isEmpty());
    QVERIFY(form->PlateMap());
    QCOMPARE(form->PlateDesignComboBox->currentText(), QStringLiteral("Plate map"));
    // In map mode the compound list shows and the control combo box is hidden; the fixed-design
    // check at the end expects the reverse.
    QVERIFY(form->MapCompoundList->isVisible() && !form->ControlComboBox->isVisible());
    QCOMPARE(form->MapCompoundList->rowCount(), compounds);
    QCOMPARE(form->PlateGrid->RowCount(), gridRows);
    // Taken as a copy, so the later Count run cannot change the numbers that the reopened file is
    // compared against.
    const AssayState opened = form->State();
    QCOMPARE(int(opened.results.size()), compounds);
    for (const CompoundResult& record : opened.results) QVERIFY(!record.Doses.empty());
    // Result tables are looked up by name with the compound count appended, e.g. MapResultGrid20
    // on the 384-well row, to check that the last compound's table was filled.
    auto* last = Find<QTableWidget>(form.get(),
                                    QStringLiteral("MapResultGrid") + QString::number(compounds));
    QVERIFY(last && last->rowCount() > 0);

    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    QVERIFY2(presenter->ErrorReports.isEmpty(), qPrintable(presenter->ErrorReports.join('|')));

    const QString windowFile = dir->filePath(QStringLiteral("window.mva"));
    // Drops messages raised by the Count run, so only messages from saving are checked next.
    presenter->Messages.clear();  // the run's own
    dialogs->SaveFiles.push_back(windowFile);
    QVERIFY(form->SaveAnalysisButtonClick());
    QVERIFY2(presenter->Messages.empty(), qPrintable(presenter->MessageTexts().join('|')));
    // Given only the file, the tool's exit code 0 is taken as its audit accepting the window's
    // save.
    QCOMPARE(Tool({windowFile}), 0);

    auto reopened = NewForm();
    Open(*reopened, windowFile);
    QVERIFY(presenter->RecalculateQuestions.isEmpty());
    QVERIFY(reopened->PlateMap());
    QCOMPARE(reopened->MapCompoundList->rowCount(), compounds);
    // The window saved its own recalculation, yet the reopened file must equal the tool's saved
    // results to the bit, so the window has to reproduce the tool's numbers exactly.
    COMPARE_RESULTS(reopened->State(), opened);

    // A fixed-design analysis after the map: the fixed window, at its size.
    const QString fixedFile = dir->filePath(QStringLiteral("fixed.mva"));
    QCOMPARE(Tool({ExamplePath("genesis_export.txt"), "--control", "H", "--compound",
                   "A=Cisplatin@100; 10; 1; 0.1", "--seed", "3", "--save-analysis", fixedFile}),
             0);
    // The fixed-design file is loaded into the same window that was in map mode, to check that map
    // mode is left completely.
    Open(*reopened, fixedFile);
    QVERIFY2(presenter->ErrorReports.isEmpty(), qPrintable(presenter->ErrorReports.join('|')));
    QVERIFY(!reopened->PlateMap());
    QCOMPARE(reopened->PlateDesignComboBox->currentText(), QStringLiteral("Fixed design"));
    QVERIFY(reopened->ControlComboBox->isVisible() && !reopened->MapCompoundList->isVisible());
    // The window must come back to its fixed-design size of 786 by 467 after being in map mode.
    QCOMPARE(reopened->size(), QSize(786, 467));
    QCOMPARE(reopened->CompoundEdits[0]->text(), QStringLiteral("Cisplatin"));
#endif
  }
};

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // PrepareApplication runs before the test object is created, so every window is built on the
  // prepared application.
  PrepareApplication(application);
  MapAnalysisWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "map_analysis_window_test.moc"
