// Drawing the plate map in the main window: each usable edit becomes the
// window's map, Calculate runs on it as on the same map opened from its
// file, and the editor's Save map writes a file the window opens again.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "ui/csv_import_form.h"
#include "ui/main_form.h"
#include "ui/plate_map_drawing.h"
#include "ui/plate_map_editor.h"
#include "ui/startup.h"
#include "ui_test_support.h"

using namespace milvastrin;
using namespace milvastrin::testing;

namespace {

QPoint Centre(const PlateMapDrawing& drawing, int column, int row) {
  return drawing.CellRect(column, row).center();
}

// Press, move and release at cell centres make one drag selection from the first cell to the
// second.
void Select(PlateMapDrawing& drawing, int fromColumn, int fromRow, int toColumn, int toRow) {
  QTest::mousePress(&drawing, Qt::LeftButton, {}, Centre(drawing, fromColumn, fromRow));
  QTest::mouseMove(&drawing, Centre(drawing, toColumn, toRow));
  QTest::mouseRelease(&drawing, Qt::LeftButton, {}, Centre(drawing, toColumn, toRow));
}

// The role is chosen by its displayed text; a text the box lacks gives index -1, which leaves no
// role selected before Mark.
void MarkAs(PlateMapEditor& editor, const QString& role) {
  editor.RoleBox->setCurrentIndex(editor.RoleBox->findText(role));
  QTest::mouseClick(editor.MarkButton, Qt::LeftButton);
}

// Marks the selection as one compound's dilution series with a highest dose of 100, a factor of 2
// and the first replicate choice.
void MarkSeries(PlateMapEditor& editor, const QString& name) {
  editor.RoleBox->setCurrentIndex(editor.RoleBox->findText(QStringLiteral("Compound")));
  editor.NameEdit->setText(name);
  editor.SeriesRadio->setChecked(true);
  editor.HighestEdit->setText(QStringLiteral("100"));
  editor.FactorBox->setCurrentText(QStringLiteral("2"));
  editor.ReplicatesBox->setCurrentIndex(0);
  QTest::mouseClick(editor.MarkButton, Qt::LeftButton);
}

}  // namespace

class MapDrawingWindowTest : public QObject {
  Q_OBJECT

 private:
  // Recreated in init for every test, so queued files and scripts never leak between tests.
  std::unique_ptr<RecordingPresenter> presenter;
  std::unique_ptr<ScriptedDialogs> dialogs;

  std::unique_ptr<TMainForm> NewForm() {
    auto made = std::make_unique<TMainForm>(*presenter, *dialogs);
    made->BootstrapSeed = 1;
    made->show();
    return made;
  }

  // Queues the file path and a script that answers the CSV import dialog with the first list row,
  // word 1 and the "; " delimiter, then accepts it. Both must be queued before the click.
  void LoadDelimited(TMainForm& form, const QString& path) {
    dialogs->OpenFiles.push_back(path);
    dialogs->Scripts.push_back([](QDialog& dialog) {
      auto& csv = static_cast<TCSVImportForm&>(dialog);
      csv.CSVListBox->setCurrentRow(0);
      csv.WordSpinEdit->setValue(1);
      csv.DelimeterComboBox->setCurrentIndex(csv.DelimeterComboBox->findText(QStringLiteral("; ")));
      return int(QDialog::Accepted);
    });
    QTest::mouseClick(form.LoadButton, Qt::LeftButton);
  }

 private slots:
  void init() {
    presenter = std::make_unique<RecordingPresenter>();
    dialogs = std::make_unique<ScriptedDialogs>();
  }

  void cleanup() {
    dialogs.reset();
    presenter.reset();
  }

  // The 10-dose duplicate example drawn by selection and dilution series on
  // its plate: the window's compound list follows the edits, and Calculate
  // gives to the bit what the example's map file gives.
  void drawnMapCalculatesAsTheMapFile() {
    const QString plate = ExamplePath("plate96_10doses_duplicate.txt");
    // Lives only for this test, so the map saved from the editor is removed when the test ends.
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("drawn.map.csv"));

    auto drawnForm = NewForm();
    TMainForm& form = *drawnForm;
    LoadDelimited(form, plate);
    QVERIFY(!form.PlateMap());
    // Starts at -1, so the check against 1 fails if the editor script never reaches its first
    // series.
    int compoundsAfterFirst = -1;
    // Runs while the editor dialog is open and reads the window's compound list during drawing,
    // which shows whether the list follows each edit as it is made.
    dialogs->Scripts.push_back([&](QDialog& dialog) {
      dialog.show();
      auto* editor = dialog.findChild<PlateMapEditor*>();
      // Rejects if the editor isn't found or never appears on screen, so no mouse events go to an
      // unshown widget.
      if (!editor || !QTest::qWaitForWindowExposed(&dialog)) return int(QDialog::Rejected);
      PlateMapDrawing& drawing = *editor->Drawing;
      QTest::mouseClick(&drawing, Qt::LeftButton, {}, Centre(drawing, 1, 0));
      MarkAs(*editor, QStringLiteral("Control of cells"));
      QTest::mouseClick(&drawing, Qt::LeftButton, {}, Centre(drawing, 12, 0));
      MarkAs(*editor, QStringLiteral("Control of medium"));
      const QString names[] = {QStringLiteral("Cisplatin"), QStringLiteral("MLV-2001"),
                               QStringLiteral("MLV-2002"), QStringLiteral("Extract 7, ethanol")};
      // Compound i covers columns 2 to 11, ten doses, over rows 2i+1 and 2i+2: i = 0 takes A–B,
      // and i = 3 takes G–H.
      for (int i = 0; i < 4; ++i) {
        Select(drawing, 2, 2 * i + 1, 11, 2 * i + 2);
        MarkSeries(*editor, names[i]);
        if (i == 0) compoundsAfterFirst = form.MapCompoundList->rowCount();
      }
      // The editor's own Save button writes the map. The dialog is then rejected, yet the checks
      // below expect the drawn map to become the window's map anyway.
      dialogs->SaveFiles.push_back(saved);
      QTest::mouseClick(editor->SaveButton, Qt::LeftButton);
      return int(QDialog::Rejected);
    });
    Choose(form.PlateDesignComboBox, QStringLiteral("Draw map..."));
    QVERIFY2(presenter->Messages.empty(), qPrintable(presenter->MessageTexts().join('|')));
    QCOMPARE(compoundsAfterFirst, 1);
    QVERIFY(form.PlateMap());
    QCOMPARE(form.PlateDesignComboBox->currentText(), QStringLiteral("Plate map"));
    QCOMPARE(form.MapCompoundList->rowCount(), 4);
    QCOMPARE(form.MapControlsLabel->toolTip(), QStringLiteral("Cells: A1..H1   Medium: A12..H12"));
    QTest::mouseClick(form.CountButton, Qt::LeftButton);
    QVERIFY2(presenter->ErrorReports.isEmpty(), qPrintable(presenter->ErrorReports.join('|')));

    // The drawn window is compared once with the example's map file and once with the map the
    // editor saved. Each is opened in a fresh window, with the map chosen before the plate is
    // loaded.
    for (const QString& map : {ExamplePath("plate96_10doses_duplicate.map.csv"), saved}) {
      auto fromFile = NewForm();
      // The map path is queued before "Plate map" is chosen, because choosing it asks for the map
      // file.
      dialogs->OpenFiles.push_back(map);
      Choose(fromFile->PlateDesignComboBox, QStringLiteral("Plate map"));
      LoadDelimited(*fromFile, plate);
      QTest::mouseClick(fromFile->CountButton, Qt::LeftButton);
      QVERIFY2(presenter->Messages.empty(), qPrintable(presenter->MessageTexts().join('|')));
      const AssayState& a = form.State();
      const AssayState& b = fromFile->State();
      QCOMPARE(a.results.size(), size_t{4});
      QCOMPARE(b.results.size(), a.results.size());
      // These compare the long doubles exactly with ==, which is stricter than the double
      // comparison used in the analysis test.
      QVERIFY(a.controls.CellsMean == b.controls.CellsMean);
      for (size_t i = 0; i < a.results.size(); ++i) {
        QCOMPARE(a.results[i].Name, b.results[i].Name);
        QVERIFY2(a.results[i].IC50 == b.results[i].IC50, b.results[i].Name.c_str());
        // Ten doses per compound, one for each of the columns 2 to 11 drawn in the series.
        QCOMPARE(a.results[i].Doses.size(), size_t{10});
        for (size_t d = 0; d < 10; ++d)
          QVERIFY(a.results[i].Doses[d].Inhibition == b.results[i].Doses[d].Inhibition);
      }
    }
  }

  // Closing the editor with a map that cannot run yet (no medium wells)
  // says so and keeps the fixed design; an untouched one says nothing.
  void unusableDrawingKeepsTheDesign() {
    auto form = NewForm();
    // An editor closed without any edit must leave the fixed design and raise no message.
    dialogs->Scripts.push_back([](QDialog&) { return int(QDialog::Rejected); });
    Choose(form->PlateDesignComboBox, QStringLiteral("Draw map..."));
    QVERIFY(presenter->Messages.empty());
    QVERIFY(!form->PlateMap());
    QCOMPARE(form->PlateDesignComboBox->currentText(), QStringLiteral("Fixed design"));

    // Only the cells control is marked and there are no medium wells, so the map cannot run and
    // exactly one message is expected.
    dialogs->Scripts.push_back([](QDialog& dialog) {
      dialog.show();
      auto* editor = dialog.findChild<PlateMapEditor*>();
      if (!editor || !QTest::qWaitForWindowExposed(&dialog)) return int(QDialog::Rejected);
      QTest::mouseClick(editor->Drawing, Qt::LeftButton, {}, Centre(*editor->Drawing, 1, 0));
      MarkAs(*editor, QStringLiteral("Control of cells"));
      return int(QDialog::Rejected);
    });
    Choose(form->PlateDesignComboBox, QStringLiteral("Draw map..."));
    QCOMPARE(presenter->Messages.size(), size_t{1});
    QVERIFY(presenter->Messages[0].Text.startsWith(QStringLiteral("The drawn map cannot be used")));
    QVERIFY(!form->PlateMap());
    QCOMPARE(form->PlateDesignComboBox->currentText(), QStringLiteral("Fixed design"));
    // A rejected drawing must also keep the fixed design's window size of 786 by 467.
    QCOMPARE(form->size(), QSize(786, 467));
  }
};

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  PrepareApplication(application);
  MapDrawingWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "map_drawing_window_test.moc"
