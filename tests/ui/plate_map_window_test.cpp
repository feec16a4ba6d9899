// The window on a plate map: choosing and opening a map, a map that does not
// fit the plate, the run against the tool's own run with --layout (edits and
// discards included), the results and graphs of every compound, and the
// 384-well plate.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "import/json_value.h"
#include "model/machine_number.h"
#include "ui/csv_import_form.h"
#include "ui/edit_form.h"
#include "ui/main_form.h"
#include "ui/plate_grid_widget.h"
#include "ui/startup.h"
#include "ui_test_support.h"

using namespace milvastrin;
using namespace milvastrin::testing;

// QCOMPARE takes doubles as equal within a tolerance; the window's run must
// be the tool's to the bit (as the double the tool's JSON writes).
#define COMPARE_EXACTLY(actual, expected)                                     \
  QVERIFY2(MachineNumber(actual).value_or(0) == (expected),                   \
           qPrintable(QStringLiteral("%1 != %2")                              \
                          .arg(MachineNumber(actual).value_or(0), 0, 'g', 17) \
                          .arg((expected), 0, 'g', 17)))

class PlateMapWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RecordingPresenter> presenter;
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<TMainForm> form;

  // "Plate map" in the design list, answering the file dialog with path.
  void ChooseMap(const QString& path) {
    dialogs->OpenFiles.push_back(path);
    Choose(form->PlateDesignComboBox, QStringLiteral("Plate map"));
  }

  // Opens a delimited plate whose row A is the file's first line; csvLabel
  // gets the dialog's instruction.
  void LoadDelimited(const QString& path, QString* csvLabel = nullptr) {
    dialogs->OpenFiles.push_back(path);
    dialogs->Scripts.push_back([csvLabel](QDialog& dialog) {
      auto& csv = static_cast<TCSVImportForm&>(dialog);
      if (csvLabel) *csvLabel = csv.Label1->text();
      csv.CSVListBox->setCurrentRow(0);
      csv.WordSpinEdit->setValue(1);
      csv.DelimeterComboBox->setCurrentIndex(csv.DelimeterComboBox->findText(QStringLiteral("; ")));
      return int(QDialog::Accepted);
    });
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);
  }

  // A click on a well of the plate grid, answered in the edit dialog.
  void EditWell(int column, int row, const QString& value, bool discard) {
    dialogs->Scripts.push_back([value, discard](QDialog& dialog) {
      auto& edit = static_cast<TEditForm&>(dialog);
      edit.SetValueText(value);
      edit.DiscardCheckBox->setChecked(discard);
      return int(QDialog::Accepted);
    });
    const QRect cell = form->PlateGrid->CellRect(column, row);
    QTest::mouseClick(form->PlateGrid, Qt::LeftButton, {}, cell.center());
  }

  // The tool's JSON twice: for its texts, and read by the project's own
  // reader for its numbers (Qt's may miss the last bit of a 17-digit one).
  struct ToolOutput {
    QJsonObject json;
    JsonValue exact;
  };

  static ToolOutput ToolRun(const QStringList& arguments) {
    QProcess cli;
    cli.start(QStringLiteral(MILVASTRIN_CLI),
              arguments + QStringList{"--seed", "1", "--format", "json", "--quiet"});
    if (!cli.waitForFinished(120000)) return {};
    const QByteArray text = cli.readAllStandardOutput();
    return {QJsonDocument::fromJson(text).object(), ParseJson(text.toStdString())};
  }

  static double Number(const JsonValue& object, const char* key) {
    const JsonValue* value = object.Find(key);
    return value && value->IsNumber() ? value->number : 0;
  }

  // Every compound of the window's run against the tool's: the records'
  // numbers to the bit, and the texts of the results page.
  void CompareWithTool(const ToolOutput& output) {
    const QJsonObject& tool = output.json;
    const QJsonArray compounds = tool["compounds"].toArray();
    const JsonValue& exactControls = *output.exact.Find("control");
    const std::vector<JsonValue>& exactCompounds = output.exact.Find("compounds")->items;
    const AssayState& state = form->State();
    QCOMPARE(qsizetype(state.results.size()), compounds.size());
    const QJsonObject controls = tool["control"].toObject();
    COMPARE_EXACTLY(state.controls.CellsMean, Number(exactControls, "cells_mean"));
    COMPARE_EXACTLY(state.controls.MediumSD, Number(exactControls, "medium_sd"));
    QCOMPARE(form->CC1Label->text(), controls["cells_label"].toString());
    for (qsizetype i = 0; i < compounds.size(); ++i) {
      const QJsonObject compound = compounds[i].toObject();
      const JsonValue& exact = exactCompounds[static_cast<size_t>(i)];
      const CompoundResult& record = state.results[static_cast<size_t>(i)];
      QCOMPARE(QString::fromStdString(record.Name), compound["name"].toString());
      COMPARE_EXACTLY(record.IC50, Number(exact, "ic50"));
      COMPARE_EXACTLY(record.Bottom, Number(exact, "bottom"));
      const QJsonArray doses = compound["doses"].toArray();
      QCOMPARE(qsizetype(record.Doses.size()), doses.size());
      for (qsizetype d = 0; d < doses.size(); ++d) {
        const Triplet& group = record.Doses[static_cast<size_t>(d)];
        const JsonValue& dose = exact.Find("doses")->items[static_cast<size_t>(d)];
        COMPARE_EXACTLY(group.Mean, Number(dose, "mean"));
        COMPARE_EXACTLY(group.SD, Number(dose, "sd"));
        COMPARE_EXACTLY(group.Inhibition, Number(dose, "inhibition"));
      }
      const QString n = QString::number(i + 1);
      auto* grid = Find<QTableWidget>(form.get(), QStringLiteral("MapResultGrid") + n);
      QVERIFY2(grid, qPrintable(n));
      const QJsonArray texts = compound["grid"].toArray();
      QCOMPARE(qsizetype(grid->rowCount()), texts.size());
      for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
          QCOMPARE(grid->item(r, c)->text(), texts[r].toArray()[c].toString());
      auto* interval = Find<QLabel>(form.get(), QStringLiteral("MapCalcMethodLabel") + n);
      QCOMPARE(interval->text(), compound["interval_text"].toString());
      auto* image = Find<QLabel>(form.get(), QStringLiteral("MapGraphImage") + n);
      QCOMPARE(image->toolTip(), compound["name"].toString());
      QVERIFY(!image->pixmap().isNull());
    }
  }

 private slots:
  void init() {
    presenter = std::make_unique<RecordingPresenter>();
    dialogs = std::make_unique<ScriptedDialogs>();
    form = std::make_unique<TMainForm>(*presenter, *dialogs);
    form->BootstrapSeed = 1;
    form->show();
  }

  void cleanup() {
    form.reset();
    dialogs.reset();
    presenter.reset();
  }

  // The 96-well example map: its compounds stand for the rows, its controls
  // for the control row; Calculate gives the tool's numbers and texts, also
  // after a well edited and one discarded by hand; the copied table holds
  // every compound with its ten doses.
  void mapRunGivesTheToolsResults() {
#ifndef MILVASTRIN_CLI
    QSKIP("the command-line tool is not built");
#else
    QCOMPARE(form->PlateDesignComboBox->currentText(), QStringLiteral("Fixed design"));
    const QString map = ExamplePath("plate96_10doses_duplicate.map.csv");
    const QString plate = ExamplePath("plate96_10doses_duplicate.txt");
    ChooseMap(map);
    QCOMPARE(form->PlateDesignComboBox->currentText(), QStringLiteral("Plate map"));
    LoadDelimited(plate);
    QVERIFY2(presenter->Messages.empty(), qPrintable(presenter->MessageTexts().join('|')));
    QVERIFY(form->MapCompoundList->isVisible() && form->MapControlsLabel->isVisible());
    QVERIFY(!form->ControlComboBox->isVisible() && !form->CompoundEdits[0]->isVisible());
    QCOMPARE(form->MapCompoundList->rowCount(), 4);
    QCOMPARE(
        form->MapCompoundList->item(0, 1)->toolTip(),
        QStringLiteral("100; 50; 25; 12.5; 6.25; 3.125; 1.5625; 0.78125; 0.390625; 0.1953125"));
    QCOMPARE(form->MapCompoundList->item(0, 2)->text(), QStringLiteral("2"));
    QCOMPARE(form->MapControlsLabel->toolTip(), QStringLiteral("Cells: A1..H1   Medium: A12..H12"));

    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    QVERIFY2(presenter->ErrorReports.isEmpty(), qPrintable(presenter->ErrorReports.join('|')));
    CompareWithTool(ToolRun({plate, "--layout", map}));
    QVERIFY(form->MapResultsArea->isVisibleTo(form->ResultsSheet));
    QVERIFY(!form->GroupBoxes[0]->isVisibleTo(form->ResultsSheet));

    form->MainPageControl->setCurrentWidget(form->ResultsSheet);
    form->CopyResultsAction->trigger();
    const QStringList lines =
        QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[0].contains(QStringLiteral("inhibition_10")));
    QVERIFY(!lines[0].contains(QStringLiteral("dose_11")));
    form->MainPageControl->setCurrentWidget(form->InfoSheet);

    EditWell(2, 1, QStringLiteral("0.5"), false);
    EditWell(3, 2, QStringLiteral("0.2"), true);
    presenter->Messages.clear();
    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    QVERIFY2(presenter->ErrorReports.isEmpty(), qPrintable(presenter->ErrorReports.join('|')));
    const ToolOutput edited =
        ToolRun({plate, "--layout", map, "--set", "A2=0.5", "--set", "B3=0.2", "--discard", "B3"});
    CompareWithTool(edited);
    QStringList toolMessages;
    for (const QJsonValue& message : edited.json["messages"].toArray())
      toolMessages << message.toObject()["text"].toString();
    QCOMPARE(presenter->MessageTexts(), toolMessages);
#endif
  }

  // A map beyond the opened plate is refused with the reader's line and
  // changes nothing; so is a map with a fault.
  void mapsThatCannotBeUsedChangeNothing_data() {
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("message");
    const QString big = ExamplePath("plate384_8doses_duplicate.map.csv");
    QTest::newRow("384 wells on a 96-well plate")
        << big << big + QStringLiteral(", line 18, well I1: outside A1..H12");
    QTest::newRow("missing") << QStringLiteral("/nonexistent/x.map.csv")
                             << QStringLiteral(
                                    "Cannot open file \"/nonexistent/x.map.csv\": No "
                                    "such file or directory");
  }

  void mapsThatCannotBeUsedChangeNothing() {
    QFETCH(QString, map);
    QFETCH(QString, message);
    dialogs->OpenFiles.push_back(ExamplePath("genesis_export.txt"));
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);
    ChooseMap(map);
    QCOMPARE(presenter->MessageTexts(), QStringList{message});
    QVERIFY(!form->PlateMap());
    QCOMPARE(form->PlateDesignComboBox->currentText(), QStringLiteral("Fixed design"));
    QVERIFY(form->ControlComboBox->isVisible() && !form->MapCompoundList->isVisible());
    QCOMPARE(form->size(), QSize(786, 467));
  }

  // A 384-well map before the plate: the dialog asks for 16 lines, the grid
  // shows every well in the window, hill4 gives the tool's numbers and
  // bottoms; the fixed design closes the plate and takes its size back.
  void plate384WithItsMap() {
#ifndef MILVASTRIN_CLI
    QSKIP("the command-line tool is not built");
#else
    const QString map = ExamplePath("plate384_8doses_duplicate.map.csv");
    const QString plate = ExamplePath("plate384_8doses_duplicate.txt");
    ChooseMap(map);
    QString csvLabel;
    LoadDelimited(plate, &csvLabel);
    QVERIFY(csvLabel.contains(QStringLiteral("(2-16)")));
    QVERIFY2(presenter->Messages.empty(), qPrintable(presenter->MessageTexts().join('|')));
    QCOMPARE(form->PlateGrid->ColumnCount(), 25);
    QCOMPARE(form->PlateGrid->RowCount(), 17);
    QCOMPARE(form->PlateGrid->Cell(24, 16), QStringLiteral("1.003"));
    QCOMPARE(form->MapControlsLabel->toolTip(),
             QStringLiteral("Cells: A1..P1, A24..P24   Medium: A2..P2, A23..P23"));
    const QRect last = form->PlateGrid->CellRect(24, 16);
    QVERIFY(form->rect().contains(
        QRect(form->PlateGrid->mapTo(form.get(), last.topLeft()), last.size())));
    // The taller compound list pushes both map buttons down, clear of it.
    for (const QPushButton* button : {form->OpenMapButton, form->DrawMapButton})
      QVERIFY(!button->geometry().intersects(form->MapCompoundList->geometry()));

    QHelpEvent help(QEvent::ToolTip, last.center(), form->PlateGrid->mapToGlobal(last.center()));
    QApplication::sendEvent(form->PlateGrid, &help);
    QCOMPARE(QToolTip::text(), QStringLiteral("P24: 1.003"));
    EditWell(23, 15, QStringLiteral("0.1"), false);  // a medium well beyond the 96 wells

    Choose(form->CurveModelComboBox, QStringLiteral("4 parameters (fitted bottom)"));
    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    QVERIFY2(presenter->ErrorReports.isEmpty(), qPrintable(presenter->ErrorReports.join('|')));
    CompareWithTool(ToolRun({plate, "--layout", map, "--model", "hill4", "--set", "O23=0.1"}));
    auto* box = Find<QGroupBox>(form.get(), QStringLiteral("MapGroupBox20"));
    QVERIFY(box && box->title().contains(QStringLiteral("Bottom: ")));

    Choose(form->PlateDesignComboBox, QStringLiteral("Fixed design"));
    QVERIFY(!form->PlateMap());
    QCOMPARE(form->size(), QSize(786, 467));
    QCOMPARE(form->PlateGrid->size(), QSize(469, 199));
    QVERIFY(!form->CountButton->isEnabled());
#endif
  }
};

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  PrepareApplication(application);
  PlateMapWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "plate_map_window_test.moc"
