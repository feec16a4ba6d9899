// The results page beyond the run's own texts: the plate quality line and
// "Copy results" onto the clipboard.

#include "ui/results_copy.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <memory>
#include <utility>

#include "ui/main_form.h"
#include "ui/startup.h"
#include "ui_test_support.h"

using namespace milvastrin;
using namespace milvastrin::testing;

class ResultsCopyTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RecordingPresenter> presenter;
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<TMainForm> form;

  // The Genesis example, control row H, Cisplatin and Etoposide in rows A
  // and C, two-point method unless another is given.
  void Calculate(double mediumWell10 = -1,
                 const QString& method = QStringLiteral("Simple (two points)")) {
    dialogs->OpenFiles.push_back(ExamplePath("genesis_export.txt"));
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);
    Choose(form->ControlComboBox, QStringLiteral("H"));
    Choose(form->CalculationMethodComboBox, method);
    form->CompoundEdits[0]->setText(QStringLiteral("Cisplatin"));
    Choose(form->ConcentrationComboBoxes[0], QStringLiteral("100; 10; 1; 0.1"));
    form->CompoundEdits[2]->setText(QStringLiteral("Etoposide"));
    Choose(form->ConcentrationComboBoxes[2], QStringLiteral("1000; 100; 10; 1"));
    for (const int i : {1, 3, 4, 5, 6}) form->CheckBoxes[i]->setChecked(false);
    if (mediumWell10 >= 0) form->State().plate.At(8, 10).Absorbance = mediumWell10;
    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    QVERIFY2(presenter->ErrorReports.isEmpty(), qPrintable(presenter->ErrorReports.join('|')));
  }

  void PressCopy() {
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
  }

 private slots:
  void init() {
    presenter = std::make_unique<RecordingPresenter>();
    dialogs = std::make_unique<ScriptedDialogs>();
    form = std::make_unique<TMainForm>(*presenter, *dialogs);
    form->show();
    QGuiApplication::clipboard()->clear();
  }

  void cleanup() {
    form.reset();
    dialogs.reset();
    presenter.reset();
  }

  void plateQualityLine() {
    struct Case {
      double mediumWell10;  // -1: as read
      const char* text;
      bool red;
    };
    // Cells 0.852 ± 0.028, medium 0.068, 0.069, 0.053 (0.063 ± 0.009); a
    // medium well of 0.5 widens the medium to 0.207 ± 0.254. Worked out
    // independently in double precision.
    const Case cases[] = {
        {-1, "Z'-factor: 0.86   CV cells: 3.3%   CV medium: 14.2%", false},
        {0.5, "Z'-factor: -0.31   CV cells: 3.3%   CV medium: 122.3%", true},
    };
    for (const Case& c : cases) {
      Calculate(c.mediumWell10);
      QCOMPARE(form->CC2Label->text(), QString::fromLatin1(c.text));
      QCOMPARE(form->CC2Label->palette().color(QPalette::WindowText) == QColor(Qt::red), c.red);
      QVERIFY(form->CC2Label->width() >= form->CC2Label->sizeHint().width());
    }
  }

  void copyPutsTheShownCompoundsOnTheClipboard() {
    Calculate();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Not while another page is shown.
    form->MainPageControl->setCurrentWidget(form->InfoSheet);
    PressCopy();
    QVERIFY(clipboard->text().isEmpty());

    form->MainPageControl->setCurrentWidget(form->ResultsSheet);
    PressCopy();
    const QStringList lines = clipboard->text().split('\n');
    QCOMPARE(lines.size(), 4);  // header, rows A and C, and the final line end
    QVERIFY(lines[3].isEmpty());
    const QStringList header = lines[0].split('\t');
    QCOMPARE(header.mid(0, 14),
             (QStringList{"file", "row", "name", "method", "ic50", "ci_low", "ci_high", "imax",
                          "r2", "response_level", "units", "extrapolated", "z_prime", "messages"}));
    QCOMPARE(header.size(), 31);
    QCOMPARE(header.mid(14, 4), (QStringList{"dose_1", "mean_1", "sd_1", "inhibition_1"}));
    QCOMPARE(header[29], QStringLiteral("inhibition_4"));
    QCOMPARE(header.last(), QStringLiteral("seed"));

    const QStringList a = lines[1].split('\t');
    const QStringList c = lines[2].split('\t');
    QCOMPARE(a.size(), 31);
    QCOMPARE(a.mid(0, 4),
             (QStringList{ExamplePath("genesis_export.txt"), "A", "Cisplatin", "two-point"}));
    QCOMPARE(c.mid(1, 3), (QStringList{"C", "Etoposide", "two-point"}));
    // The IC50s of the command-line tests' independent computation.
    QVERIFY(std::abs(a[4].toDouble() - 3.1425297251930164) < 1e-12);
    QVERIFY(std::abs(c[4].toDouble() - 164.6150082151073) < 1e-10);
    QCOMPARE(a.mid(5, 4), (QStringList{"", "", "", ""}));
    QCOMPARE(a.mid(9, 3), (QStringList{"50", "ug/ml", "false"}));
    QVERIFY(std::abs(a[12].toDouble() - 0.8593897632122405) < 1e-14);
    QCOMPARE(a[13], QString());
    // The grid's first triplet, at full precision.
    QCOMPARE(a[14], QStringLiteral("100"));
    QCOMPARE(QString::number(a[15].toDouble(), 'f', 3), QStringLiteral("0.077"));
    QCOMPARE(QString::number(a[17].toDouble(), 'f', 2), QStringLiteral("98.31"));
    QCOMPARE(c[26], QStringLiteral("1"));

    // The seed of the run, drawn from the clock: an unsigned integer.
    bool isNumber = false;
    a.last().toULongLong(&isNumber);
    QVERIFY(isNumber);
    QCOMPARE(c.last(), a.last());

    // The same action from the page's context menu.
    QCOMPARE(form->ResultsSheet->contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(form->ResultsSheet->actions().contains(form->CopyResultsAction));
    QCOMPARE(form->CopyResultsAction->text(), QStringLiteral("Copy results"));
    clipboard->clear();
    form->CopyResultsAction->trigger();
    QCOMPARE(clipboard->text().split('\n').size(), 4);
  }

  // Compounds of ten and of two doses share one table: dose columns for the
  // longest, the shorter one's extra cells empty.
  void copyTableIsAsWideAsTheLongestSeries() {
    AssayState state;
    RunOutput output;
    output.Completed = true;
    for (const auto& [row, doses] : {std::pair{0, 10}, std::pair{2, 2}}) {
      CompoundResult& record = state.results[static_cast<size_t>(row)];
      record.Name = "Drug";
      record.Doses.assign(static_cast<size_t>(doses), Triplet{});
      for (int d = 0; d < doses; ++d)
        record.Doses[static_cast<size_t>(d)].Concentration = static_cast<Extended>(doses - d);
      output.Rows[static_cast<size_t>(row)].Visible = true;
    }
    const QStringList lines = ResultsClipboardText(state, output, {}).split('\n');
    QCOMPARE(lines.size(), 4);
    const QStringList header = lines[0].split('\t');
    QCOMPARE(header.size(), 14 + 4 * 10 + 1);
    QCOMPARE(header[14 + 4 * 9], QStringLiteral("dose_10"));
    const QStringList a = lines[1].split('\t');
    const QStringList c = lines[2].split('\t');
    QCOMPARE(a.size(), header.size());
    QCOMPARE(c.size(), header.size());
    QCOMPARE(a[14 + 4 * 9], QStringLiteral("1"));
    QCOMPARE(c[14], QStringLiteral("2"));
    QCOMPARE(c[18], QStringLiteral("1"));
    QCOMPARE(c.mid(22, 32), QStringList(32, QString()));
  }

  // The seed a Calculate drew from the clock, given back, gives every
  // interval again.
  void recordedSeedReproducesTheIntervals() {
    const auto copied = [this] {
      form->MainPageControl->setCurrentWidget(form->ResultsSheet);
      form->CopyResultsAction->trigger();
      return QGuiApplication::clipboard()->text().split('\n');
    };
    QVERIFY(!form->BootstrapSeed.has_value());
    Calculate(-1, QStringLiteral("Linear regression"));
    const QStringList first = copied();
    QCOMPARE(first.size(), 4);
    const QStringList a = first[1].split('\t');
    bool isNumber = false;
    const qulonglong seed = a.last().toULongLong(&isNumber);
    QVERIFY(isNumber);
    QVERIFY(!a[5].isEmpty() && !a[6].isEmpty());  // ci_low, ci_high

    // Another plate state in between, so that nothing is left from the first run.
    form = std::make_unique<TMainForm>(*presenter, *dialogs);
    form->show();
    form->BootstrapSeed = seed;
    Calculate(-1, QStringLiteral("Linear regression"));
    const QStringList again = copied();
    QCOMPARE(again, first);
  }
};

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  PrepareApplication(application);
  ResultsCopyTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "results_copy_test.moc"
