// The window with a time-zero plate: its choice in the file area, the growth
// numbers of Calculate against the tool's, the copied table, the graphs'
// choice, the refusals, and everything as before once it is cleared.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "ui/csv_import_form.h"
#include "ui/main_form.h"
#include "ui_test_support.h"

using namespace milvastrin;
using namespace milvastrin::testing;

namespace {

// The example's main plate and its time-zero plate, both looked up with ExamplePath.
const char* const kMainPlate = "growth_fixed_72h.csv";
const char* const kTimeZeroPlate = "growth_fixed_time_zero.csv";

// The tool's output for the example with its time-zero plate.
QByteArray ToolOutput(const QString& format, const QString& timeZero, bool errors = false) {
  QProcess cli;
  QStringList arguments{ExamplePath(kMainPlate),
                        "--control",
                        "H",
                        "--compound",
                        "A=Cytostatic@100; 10; 1; 0.1",
                        "--compound",
                        "B=Cytotoxic@100; 10; 1; 0.1",
                        "--seed",
                        "1",
                        "--format",
                        format};
  // An empty timeZero leaves the option out, so the tool runs without a time-zero plate.
  if (!timeZero.isEmpty()) arguments << "--time-zero" << timeZero;
  cli.start(QStringLiteral(MILVASTRIN_CLI), arguments);
  // Waits up to 60 s; whatever was written by then is returned.
  cli.waitForFinished(60000);
  return errors ? cli.readAllStandardError() : cli.readAllStandardOutput();
}

// A level dose as the tool's JSON gives it: a number, or beyond the doses.
void CompareLevel(const LevelDose& window, const QJsonValue& tool, const char* name) {
  if (tool.isObject()) {
    const QJsonObject beyond = tool.toObject();
    QVERIFY2(window.Beyond.has_value(), name);
    QCOMPARE(*window.Beyond == BeyondDoses::Highest ? QStringLiteral("highest")
                                                    : QStringLiteral("lowest"),
             beyond["beyond"].toString());
    QCOMPARE(window.BeyondDose, beyond["dose"].toDouble());
  } else if (tool.isNull()) {
    QVERIFY2(!window.Dose && !window.Beyond, name);
  } else {
    QVERIFY2(window.Dose.has_value(), name);
    QCOMPARE(*window.Dose, tool.toDouble());
  }
}

// A JSON null must match an empty value, and a number an equal value.
void CompareOptional(const std::optional<double>& window, const QJsonValue& tool) {
  QCOMPARE(window.has_value(), !tool.isNull());
  if (window) QCOMPARE(*window, tool.toDouble());
}

QImage GraphOf(const TMainForm& form, int i) { return form.GraphImages[i]->pixmap().toImage(); }

// The button names the example's time-zero plate, shortened in its middle
// when it has no room, the whole path in its tooltip.
bool NamesTheTimeZeroPlate(const TMainForm& form) {
  const QString text = form.TimeZeroButton->text();
  return text.startsWith(QStringLiteral("growth_")) && text.endsWith(QStringLiteral(".csv")) &&
         form.TimeZeroButton->toolTip().endsWith(ExamplePath(kTimeZeroPlate));
}

QStringList CopiedLines(TMainForm& form) {
  // The clipboard is cleared first so that a copy that does nothing yields no lines instead of old
  // text.
  QGuiApplication::clipboard()->clear();
  form.CopyResultsAction->trigger();
  // SkipEmptyParts drops the empty piece after a trailing newline.
  return QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
}

}  // namespace

class GrowthWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RecordingPresenter> presenter;
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<TMainForm> form;

  // The main plate as the tool reads it: row A on line 1, from field 1, ';'.
  void LoadMainPlate() {
    dialogs->OpenFiles.push_back(ExamplePath(kMainPlate));
    // The script answers the CSV import dialog that opening the file brings up: first list row,
    // field 1, and the "; " delimiter picked by its shown text.
    dialogs->Scripts.push_back([](QDialog& dialog) {
      auto& csv = static_cast<TCSVImportForm&>(dialog);
      csv.CSVListBox->setCurrentRow(0);
      csv.WordSpinEdit->setValue(1);
      csv.DelimeterComboBox->setCurrentIndex(csv.DelimeterComboBox->findText("; "));
      return int(QDialog::Accepted);
    });
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);
    Choose(form->ControlComboBox, QStringLiteral("H"));
    form->CompoundEdits[0]->setText(QStringLiteral("Cytostatic"));
    form->CompoundEdits[1]->setText(QStringLiteral("Cytotoxic"));
    for (int i = 0; i < 2; ++i)
      Choose(form->ConcentrationComboBoxes[i], QStringLiteral("100; 10; 1; 0.1"));
    // Only rows A and B, the two compounds, stay checked.
    for (int i = 2; i < 7; ++i) form->CheckBoxes[i]->setChecked(false);
  }

  void ChooseTimeZero(const QString& path) {
    dialogs->OpenFiles.push_back(path);
    QTest::mouseClick(form->TimeZeroButton, Qt::LeftButton);
  }

  void Calculate() {
    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    // Any error reports are joined with '|' into the failure message.
    QVERIFY2(presenter->ErrorReports.isEmpty(), qPrintable(presenter->ErrorReports.join('|')));
  }

 private slots:
  void init() {
    presenter = std::make_unique<RecordingPresenter>();
    dialogs = std::make_unique<ScriptedDialogs>();
    form = std::make_unique<TMainForm>(*presenter, *dialogs);
    // Seed 1 matches the "--seed 1" the tool is run with, so bootstrap numbers can be compared
    // exactly.
    form->BootstrapSeed = 1;
    form->show();
  }

  void cleanup() {
    form.reset();
    dialogs.reset();
    presenter.reset();
  }

  // The growth numbers are the tool's, in the results' second lines, the
  // copied table's columns and the graphs; clearing the plate brings back
  // the window as it is without one.
  void growthNumbersAreTheTools() {
    // A time-zero plate can be chosen only once a main plate is loaded.
    QVERIFY(!form->TimeZeroButton->isEnabled());
    LoadMainPlate();
    QVERIFY(form->TimeZeroButton->isEnabled());
    QVERIFY(!form->ClearTimeZeroButton->isVisibleTo(form->InfoSheet));
    // The size, the copied table and row B's graph without a time-zero plate; clearing it must
    // bring all three back.
    const QSize plainSize = form->size();
    Calculate();
    const QStringList plainCopy = CopiedLines(*form);
    const QImage plainGraph = GraphOf(*form, 1);
    QVERIFY(!form->GraphKindComboBox->isVisibleTo(form->GraphsSheet));

    ChooseTimeZero(ExamplePath(kTimeZeroPlate));
    QVERIFY2(NamesTheTimeZeroPlate(*form),
             qPrintable(form->TimeZeroButton->text() + " / " + form->TimeZeroButton->toolTip()));
    QVERIFY(form->ClearTimeZeroButton->isVisibleTo(form->InfoSheet));
    Calculate();
    // One growth entry per plate row.
    QCOMPARE(form->Growth().size(), size_t(kPlateRows));

    const QJsonArray compounds =
        QJsonDocument::fromJson(ToolOutput("json", ExamplePath(kTimeZeroPlate)))
            .object()["compounds"]
            .toArray();
    QCOMPARE(compounds.size(), 2);
    for (int i = 0; i < 2; ++i) {
      const QJsonObject tool = compounds[i].toObject()["growth"].toObject();
      QVERIFY(form->Growth()[size_t(i)].has_value());
      const GrowthMetrics& growth = *form->Growth()[size_t(i)];
      QCOMPARE(growth.Tz, tool["tz"].toDouble());
      // Percentage growth and GR values are compared element by element, with null matching an
      // empty value.
      for (const auto& [window, key] : {std::pair{&growth.PG, "pg"}, std::pair{&growth.GR, "gr"}}) {
        const QJsonArray values = tool[QString::fromLatin1(key)].toArray();
        QCOMPARE(window->size(), size_t(values.size()));
        for (int k = 0; k < values.size(); ++k) CompareOptional((*window)[size_t(k)], values[k]);
      }
      CompareLevel(growth.GI50, tool["gi50"], "gi50");
      CompareLevel(growth.TGI, tool["tgi"], "tgi");
      CompareLevel(growth.LC50, tool["lc50"], "lc50");
      CompareLevel(growth.GR50, tool["gr50"], "gr50");
      CompareLevel(growth.GEC50, tool["gec50"], "gec50");
      CompareOptional(growth.GRinf, tool["grinf"]);
      CompareOptional(growth.HGR, tool["hgr"]);
      CompareOptional(growth.GRmax, tool["grmax"]);
      CompareOptional(growth.GRAOC, tool["gr_aoc"]);
      QCOMPARE(QString::fromStdString(growth.GRFit), tool["gr_fit"].toString());
    }
    // The cytostatic compound never kills: its LC50 lies past the doses.
    QCOMPARE(compounds[0].toObject()["growth"].toObject()["lc50"].toObject()["beyond"].toString(),
             QStringLiteral("highest"));

    // The second line under each compound words the numbers as the tool's text.
    const QStringList text =
        QString::fromUtf8(ToolOutput("text", ExamplePath(kTimeZeroPlate))).split('\n');
    QStringList toolLines;
    for (const QString& line : text)
      if (line.trimmed().startsWith("GI50: ") || line.trimmed().startsWith("GR50: "))
        toolLines << line.trimmed();
    QCOMPARE(toolLines.size(), 4);
    for (int i = 0; i < 2; ++i) {
      QLabel* label = form->GrowthLabels[i];
      QVERIFY(label->isVisibleTo(form->ResultsSheet));
      // The label's non-breaking spaces become plain spaces and its word joiners are removed
      // before comparing with the tool's plain text.
      QCOMPARE(label->text().replace(QChar(0xa0), ' ').remove(QChar(0x2060)),
               toolLines[2 * i] + '\n' + toolLines[2 * i + 1]);
      // Every line of it is inside its box.
      QVERIFY(label->geometry().bottom() < form->GroupBoxes[i]->height());
      QVERIFY(label->heightForWidth(label->width()) <= label->height());
    }
    // Row C has no compound, so its growth label stays hidden.
    QVERIFY(!form->GrowthLabels[2]->isVisibleTo(form->ResultsSheet));
    // The window grows to make room for the second lines, and the bottom of the method label must
    // still be inside it.
    QVERIFY(form->height() > plainSize.height());
    QVERIFY(
        form->CalcMethodLabel->mapTo(form.get(), QPoint(0, form->CalcMethodLabel->height())).y() <
        form->height());

    // The copied table: the tool's CSV columns, and the tool's cells in them.
    const QStringList copy = CopiedLines(*form);
    // A header and one line per compound.
    QCOMPARE(copy.size(), 3);
    const QStringList toolCsv =
        QString::fromUtf8(ToolOutput("csv", ExamplePath(kTimeZeroPlate))).split('\n');
    // The tool's CSV uses commas and the copy uses tabs; each column is found by name in both, so
    // their positions may differ.
    const QStringList toolHeader = toolCsv[0].split(',');
    const QStringList header = copy[0].split('\t');
    for (const char* column :
         {"auc", "auc_from", "tz", "gi50", "tgi", "lc50", "gr50", "gec50", "grinf", "hgr", "grmax",
          "gr_aoc", "gr_fit", "gr_r2", "pg_1", "pg_4", "gr_1", "gr_4"}) {
      const qsizetype at = header.indexOf(QString::fromLatin1(column));
      const qsizetype toolAt = toolHeader.indexOf(QString::fromLatin1(column));
      QVERIFY2(at >= 0 && toolAt >= 0, column);
      for (int row = 1; row <= 2; ++row)
        QCOMPARE(copy[row].split('\t')[at], toolCsv[row].split(',')[toolAt]);
    }
    QCOMPARE(header.last(), QStringLiteral("seed"));

    // The graphs: inhibition first, then percentage growth and GR values.
    QVERIFY(form->GraphKindComboBox->isVisibleTo(form->GraphsSheet));
    QCOMPARE(form->GraphKindComboBox->currentIndex(), 0);
    // Inhibition stays the first choice and draws the same graph as without a time-zero plate.
    QCOMPARE(GraphOf(*form, 1), plainGraph);
    Choose(form->GraphKindComboBox, QStringLiteral("Percentage growth"));
    const QImage growthGraph = GraphOf(*form, 1);
    QVERIFY(growthGraph != plainGraph);
    // The legend changes with the chosen graph.
    QVERIFY(form->Label18->text().startsWith(QStringLiteral("Percentage growth is")));
    Choose(form->GraphKindComboBox, QStringLiteral("GR values"));
    QVERIFY(GraphOf(*form, 1) != growthGraph && GraphOf(*form, 1) != plainGraph);
    Choose(form->GraphKindComboBox, QStringLiteral("Inhibition"));
    QCOMPARE(GraphOf(*form, 1), plainGraph);
    // GR values is left chosen, so clearing must bring back the inhibition graph whatever was
    // shown.
    Choose(form->GraphKindComboBox, QStringLiteral("GR values"));

    // Cleared: the window is as it was without a time-zero plate.
    QTest::mouseClick(form->ClearTimeZeroButton, Qt::LeftButton);
    // The button falls back to its unchosen text, ending in an ellipsis.
    QCOMPARE(form->TimeZeroButton->text(), QString::fromUtf8("Time-zero plate\u2026"));
    Calculate();
    // After clearing, Calculate gives no growth entries or only empty ones.
    QVERIFY(form->Growth().empty() || std::none_of(form->Growth().begin(), form->Growth().end(),
                                                   [](const auto& g) { return g.has_value(); }));
    QCOMPARE(form->size(), plainSize);
    QVERIFY(!form->GrowthLabels[0]->isVisibleTo(form->ResultsSheet));
    QVERIFY(!form->GraphKindComboBox->isVisibleTo(form->GraphsSheet));
    QCOMPARE(GraphOf(*form, 1), plainGraph);
    QVERIFY(form->Label18->text().startsWith(QStringLiteral("Percents of inhibition")));
    QCOMPARE(CopiedLines(*form), plainCopy);
  }

  // An analysis file keeps the time-zero plate and its growth numbers: the
  // tool's audit reproduces them, and the reopened window shows them.
  void analysisFileKeepsTheTimeZeroPlate() {
    LoadMainPlate();
    ChooseTimeZero(ExamplePath(kTimeZeroPlate));
    Calculate();
    // Row B's growth text, compared with the reopened window's below.
    const QString shown = form->GrowthLabels[1]->text();
    QVERIFY(shown.startsWith(QStringLiteral("GI50:")));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("growth.mva"));
    dialogs->SaveFiles.push_back(path);
    QVERIFY(form->SaveAnalysisButtonClick());

    QProcess cli;
    // Given an analysis file, the tool audits it and prints its numbers as JSON.
    cli.start(QStringLiteral(MILVASTRIN_CLI), {path, "--format", "json"});
    QVERIFY(cli.waitForFinished(60000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    const QJsonObject audited =
        QJsonDocument::fromJson(cli.readAllStandardOutput()).object()["compounds"][1].toObject();
    // The tool's GI50 for compound B equals the window's.
    QCOMPARE(audited["growth"]["gi50"].toDouble(), *form->Growth()[1]->GI50.Dose);

    cleanup();
    // A fresh window, as if the program had started again.
    init();
    dialogs->OpenFiles.push_back(path);
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);
    // No recalculate question: the saved growth numbers reproduce from the saved inputs.
    QVERIFY(presenter->RecalculateQuestions.isEmpty());
    QVERIFY2(NamesTheTimeZeroPlate(*form),
             qPrintable(form->TimeZeroButton->text() + " / " + form->TimeZeroButton->toolTip()));
    QCOMPARE(form->GrowthLabels[1]->text(), shown);
    QVERIFY(form->GraphKindComboBox->isVisibleTo(form->GraphsSheet));
  }

  // A time-zero plate that cannot be used is refused with the tool's one
  // line, when chosen (unreadable) or at Calculate (cells not above medium),
  // and the results shown stay as they were.
  void unusableTimeZeroPlatesAreRefused() {
    QTemporaryDir folder;
    QFile example(ExamplePath(kTimeZeroPlate));
    QVERIFY(example.open(QIODevice::ReadOnly));
    const QByteArray good = example.readAll();
    QByteArray flat = good;
    // Row H: cells in columns 1-9, medium in 10-12; every well 0.3.
    QList<QByteArray> lines = flat.split('\n');
    lines[7] = QByteArray("0.300;").repeated(11) + "0.300";
    flat = lines.join('\n');
    QByteArray unreadable = good;
    unreadable.replace(0, 5, "x.314");
    // refusedWhenChosen tells whether the refusal comes when the file is chosen or only at
    // Calculate.
    struct Case {
      const char* name;
      QByteArray content;
      bool refusedWhenChosen;
    };
    const Case cases[] = {
        {"flat.csv", flat, false},
        {"unreadable.csv", unreadable, true},
        {"missing.csv", QByteArray(), true},
    };
    for (const Case& c : cases) {
      // Each case starts from a fresh window with the main plate calculated.
      cleanup();
      init();
      LoadMainPlate();
      Calculate();
      const QString shown = form->GrowthLabels[0]->text();
      const QString path = folder.filePath(QString::fromLatin1(c.name));
      if (!c.content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(c.content);
      }
      const QString toolError = QString::fromUtf8(ToolOutput("json", path, true)).trimmed();
      QVERIFY2(toolError.startsWith(QStringLiteral("milvastrin-cli: ")), qPrintable(toolError));
      // Strips the 16-character "milvastrin-cli: " prefix, leaving the message the window must
      // show word for word.
      const QString expected = toolError.mid(16);
      presenter->Clear();
      ChooseTimeZero(path);
      // The flat plate is accepted when chosen and refused only by the Calculate that follows.
      if (!c.refusedWhenChosen) {
        QVERIFY2(presenter->Messages.empty(), c.name);
        Calculate();
      }
      QCOMPARE(presenter->MessageTexts(), QStringList{expected});
      QCOMPARE(presenter->Messages.front().Kind, MessageKind::Error);
      QVERIFY(!expected.contains('\n'));
      // A refusal leaves the growth label as it was before.
      QCOMPARE(form->GrowthLabels[0]->text(), shown);
      // The clear button shows only for the plate accepted when chosen.
      QCOMPARE(form->ClearTimeZeroButton->isVisibleTo(form->InfoSheet), !c.refusedWhenChosen);
    }
  }
};

// Creates the application and runs each private slot in turn.
QTEST_MAIN(GrowthWindowTest)
#include "growth_window_test.moc"
