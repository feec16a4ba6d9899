// Drawing a plate map with the mouse and the "Mark as" box: the example map
// drawn by selection and dilution series, refused edits, undo and redo,
// saving, and the colours and tooltips of the plate picture.

#include "ui/plate_map_drawing.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "import/plate_layout_file.h"
#include "ui/map_legend_widget.h"
#include "ui/map_role_colors.h"
#include "ui/plate_map_editor.h"
#include "ui/startup.h"
#include "ui_test_support.h"

using namespace milvastrin;
using namespace milvastrin::testing;

namespace {

// Returns the pixel centre of a cell of the drawing. CellRect takes (column, row) with 0 as the
// header line, while a WellPosition is {row, column}, so Centre(drawing, 2, 1) lands on well {1,
// 2}.
QPoint Centre(const PlateMapDrawing& drawing, int column, int row) {
  return drawing.CellRect(column, row).center();
}

// Presses at from, moves to `to` and releases there. Modifiers go only to the press and the
// release, so a Shift drag is told apart from a plain one at both ends.
void Drag(PlateMapDrawing& drawing, QPoint from, QPoint to,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::mousePress(&drawing, Qt::LeftButton, modifiers, from);
  QTest::mouseMove(&drawing, to);
  QTest::mouseRelease(&drawing, Qt::LeftButton, modifiers, to);
}

void Click(PlateMapDrawing& drawing, int column, int row,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::mouseClick(&drawing, Qt::LeftButton, modifiers, Centre(drawing, column, row));
}

WellSet Wells(std::initializer_list<WellPosition> wells) { return WellSet(wells); }

// Same controls, compounds, doses and wells in the same order.
bool SameLayout(const PlateLayout& a, const PlateLayout& b) {
  // Compounds and their doses are compared by position. The same compounds in another order count
  // as a different layout.
  if (a.Rows != b.Rows || a.Columns != b.Columns || a.CellsWells != b.CellsWells ||
      a.MediumWells != b.MediumWells || a.Compounds.size() != b.Compounds.size())
    return false;
  for (size_t i = 0; i < a.Compounds.size(); ++i) {
    if (a.Compounds[i].Name != b.Compounds[i].Name ||
        a.Compounds[i].Doses.size() != b.Compounds[i].Doses.size())
      return false;
    for (size_t d = 0; d < a.Compounds[i].Doses.size(); ++d)
      if (a.Compounds[i].Doses[d].Concentration != b.Compounds[i].Doses[d].Concentration ||
          a.Compounds[i].Doses[d].Wells != b.Compounds[i].Doses[d].Wells)
        return false;
  }
  return true;
}

}  // namespace

// Each test gets a fresh presenter, dialog script and shown editor from init. The editor is built
// on the presenter and dialogs, so cleanup destroys the editor first. The next init then replaces
// the other two before building a new editor.
class PlateMapDrawingTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RecordingPresenter> presenter;
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<PlateMapEditor> editor;

  // Picks the role by its visible text and presses Mark as. An unknown text gives findText −1,
  // which leaves the box with no current item.
  void MarkAs(const QString& role) {
    editor->RoleBox->setCurrentIndex(editor->RoleBox->findText(role));
    QTest::mouseClick(editor->MarkButton, Qt::LeftButton);
  }

  // Marks the selection as a dilution series. Replicates is the index in ReplicatesBox, not a
  // count of replicates.
  void MarkSeries(const QString& name, const QString& highest, const QString& factor,
                  int replicates) {
    editor->RoleBox->setCurrentIndex(editor->RoleBox->findText(QStringLiteral("Compound")));
    editor->NameEdit->setText(name);
    editor->SeriesRadio->setChecked(true);
    editor->HighestEdit->setText(highest);
    editor->FactorBox->setCurrentText(factor);
    editor->ReplicatesBox->setCurrentIndex(replicates);
    QTest::mouseClick(editor->MarkButton, Qt::LeftButton);
  }

 private slots:
  void init() {
    presenter = std::make_unique<RecordingPresenter>();
    dialogs = std::make_unique<ScriptedDialogs>();
    editor = std::make_unique<PlateMapEditor>(*presenter, *dialogs);
    editor->show();
    // Mouse events and grab() below need the editor laid out and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
  }
  void cleanup() { editor.reset(); }

  // Works through plain click, Shift-click, a rectangle drag, a column header, Shift-dragged row
  // headers and the corner header, which selects all wells.
  void SelectsByClickDragShiftAndHeaders() {
    PlateMapDrawing& drawing = *editor->Drawing;
    Click(drawing, 2, 1);
    QCOMPARE(drawing.Selection(), Wells({{1, 2}}));
    Click(drawing, 3, 3, Qt::ShiftModifier);
    QCOMPARE(drawing.Selection(), Wells({{1, 2}, {3, 3}}));
    // A drag from bottom right to top left spans the same rectangle.
    Drag(drawing, Centre(drawing, 5, 3), Centre(drawing, 4, 2));
    QCOMPARE(drawing.Selection(), Wells({{2, 4}, {2, 5}, {3, 4}, {3, 5}}));
    Click(drawing, 12, 0);
    QCOMPARE(drawing.Selection().size(), size_t{8});
    QVERIFY(Contains(drawing.Selection(), {8, 12}));
    // Row headers dragged over, added to the column.
    Drag(drawing, Centre(drawing, 0, 2), Centre(drawing, 0, 3), Qt::ShiftModifier);
    // Column 12 gives 8 wells. Rows 2 and 3 add 24, but B12 and C12 are already selected, so the
    // total is 8 + 24 − 2 = 30.
    QCOMPARE(drawing.Selection().size(), size_t{8 + 24 - 2});
    Click(drawing, 0, 0);
    QCOMPARE(drawing.Selection().size(), size_t{96});
    // A drag out of the plate stops at its edge.
    Drag(drawing, Centre(drawing, 11, 7), QPoint(5000, 5000));
    QCOMPARE(drawing.Selection(), Wells({{7, 11}, {7, 12}, {8, 11}, {8, 12}}));
  }

  // Builds a map with cells in column 1 and medium in column 12. The four compounds each take two
  // rows (1–2, 3–4, 5–6, 7–8) across columns 2–11. That gives ten halving doses from 100 down to
  // 100/512 = 0.1953125, in duplicate. The drawn map must equal the example file, both in memory
  // and after saving.
  void DrawsTheTenDoseDuplicateExampleMap() {
    PlateMapDrawing& drawing = *editor->Drawing;
    Click(drawing, 1, 0);
    MarkAs(QStringLiteral("Control of cells"));
    Click(drawing, 12, 0);
    MarkAs(QStringLiteral("Control of medium"));
    const QString names[] = {QStringLiteral("Cisplatin"), QStringLiteral("MLV-2001"),
                             QStringLiteral("MLV-2002"), QStringLiteral("Extract 7, ethanol")};
    for (int i = 0; i < 4; ++i) {
      Drag(drawing, Centre(drawing, 2, 2 * i + 1), Centre(drawing, 11, 2 * i + 2));
      MarkSeries(names[i], QStringLiteral("100"), QStringLiteral("2"), 0);
    }
    QVERIFY2(presenter->Messages.empty(), qPrintable(presenter->MessageTexts().join('\n')));
    const PlateLayout file =
        ReadPlateLayoutFile(MILVASTRIN_SOURCE_DIR "/examples/plate96_10doses_duplicate.map.csv");
    QVERIFY(SameLayout(LayoutOfDraft(editor->Map(), "drawn"), file));
    // Three legend entries come before the four compounds, so index 6 is the last compound.
    QCOMPARE(editor->Legend->Entries().size(), size_t{3 + 4});
    QCOMPARE(editor->Legend->Entries()[6].Text, QStringLiteral("Extract 7, ethanol (10 doses)"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawn.map.csv"));
    dialogs->SaveFiles.push_back(path);
    QTest::mouseClick(editor->SaveButton, Qt::LeftButton);
    QVERIFY(presenter->Messages.empty());
    QVERIFY(SameLayout(ReadPlateLayoutFile(path.toStdString()), file));
  }

  // Dragging row 1 from column 1 to 9 gives nine wells at the single dose 10. One dose may cover
  // at most 8 wells, so the edit is refused. The message names A9, the map stays empty, and
  // nothing can be undone.
  void RefusedEditsUndoAndRedo() {
    PlateMapDrawing& drawing = *editor->Drawing;
    QVERIFY(!editor->UndoButton->isEnabled());
    Drag(drawing, Centre(drawing, 1, 1), Centre(drawing, 9, 1));
    editor->RoleBox->setCurrentIndex(editor->RoleBox->findText(QStringLiteral("Compound")));
    editor->NameEdit->setText(QStringLiteral("X"));
    editor->ListRadio->setChecked(true);
    editor->DoseListEdit->setText(QStringLiteral("10"));
    QTest::mouseClick(editor->MarkButton, Qt::LeftButton);
    QCOMPARE(presenter->MessageTexts(),
             QStringList{QStringLiteral("well A9: \"X\" has more than 8 wells at dose 10")});
    QCOMPARE(editor->Map(), EmptyPlateMap({8, 12}));
    QVERIFY(!editor->UndoButton->isEnabled());

    // A list of doses, one per column, replicates down each column.
    Drag(drawing, Centre(drawing, 1, 1), Centre(drawing, 3, 2));
    // Semicolons and spaces both separate doses. Each column takes the next dose in order: column
    // 1 gets 9, column 2 gets 3, column 3 gets 1.
    editor->DoseListEdit->setText(QStringLiteral("9; 3 1"));
    QTest::mouseClick(editor->MarkButton, Qt::LeftButton);
    QCOMPARE(WellOf(editor->Map(), {2, 3}).Dose, Extended{1});
    const PlateMapDraft drawn = editor->Map();
    Click(drawing, 1, 1);
    MarkAs(QStringLiteral("Empty"));
    QCOMPARE(WellOf(editor->Map(), {1, 1}).Role, MapRole::Empty);
    // The first undo removes only the Empty mark, which brings back the series. Two more undos,
    // after the redo, empty the map and disable undo.
    editor->UndoAction->trigger();
    QCOMPARE(editor->Map(), drawn);
    QVERIFY(editor->RedoButton->isEnabled());
    QTest::mouseClick(editor->RedoButton, Qt::LeftButton);
    QCOMPARE(WellOf(editor->Map(), {1, 1}).Role, MapRole::Empty);
    editor->UndoAction->trigger();
    editor->UndoAction->trigger();
    QCOMPARE(editor->Map(), EmptyPlateMap({8, 12}));
    QVERIFY(!editor->UndoAction->isEnabled());

    // Saving a map the reader would refuse says why and writes nothing.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.csv"));
    dialogs->SaveFiles.push_back(path);
    QTest::mouseClick(editor->SaveButton, Qt::LeftButton);
    // The empty map has no cells wells, so saving reports the path with the reason and creates no
    // file.
    QCOMPARE(presenter->MessageTexts().last(), path + QStringLiteral(": no well of type cells"));
    QVERIFY(!QFile::exists(path));
  }

  // Compound A sits in row 1 at doses 100, 10 and 1, and B in row 2 at doses 5 and 50. Marks flags
  // A3 as edited. Each colour is read 3 pixels inside a cell's top-left corner.
  void ColoursRolesWithMarksOnTopAndTellsTheWellInItsTooltip() {
    PlateMapDraft draft = EmptyPlateMap({8, 12});
    draft = MarkWells(draft, Wells({{8, 1}}), MapRole::Cells);
    const std::vector<CompoundDose> doses{
        {{1, 1}, 100}, {{1, 2}, 10}, {{1, 3}, 1}, {{2, 1}, 5}, {{2, 2}, 50}};
    draft = MarkCompound(draft, "A", std::vector<CompoundDose>(doses.begin(), doses.begin() + 3));
    draft = MarkCompound(draft, "B", std::vector<CompoundDose>(doses.begin() + 3, doses.end()));
    editor->SetMap(draft);
    PlateMapDrawing& drawing = *editor->Drawing;
    drawing.Marks = [](WellPosition well) {
      WellMarks marks;
      marks.Edited = well == WellPosition{1, 3};
      return marks;
    };
    const QImage image = drawing.grab().toImage();
    const auto fill = [&](int column, int row) {
      const QRect rect = drawing.CellRect(column, row);
      return image.pixelColor(rect.left() + 3, rect.top() + 3);
    };
    QCOMPARE(fill(1, 8), kMapCellsColor);
    QCOMPARE(fill(2, 8), kMapEmptyColor);
    // A1 has dose 100 and A2 has dose 10. Within a compound, a higher dose is drawn darker.
    QVERIFY(fill(1, 1).lightness() < fill(2, 1).lightness());  // higher dose, darker
    QCOMPARE(fill(3, 1), QColor(255, 204, 204));               // edited, over its role
    // B1 has dose 5 and B2 has dose 50, so the order is reversed compared with row 1.
    QVERIFY(fill(1, 2).lightness() > fill(2, 2).lightness());
    QVERIFY(std::abs(fill(1, 1).hslHue() - fill(1, 2).hslHue()) > 30);  // each its own tint

    // A synthetic tooltip event at the centre of B2 asks the drawing for that well's description.
    QHelpEvent help(QEvent::ToolTip, Centre(drawing, 2, 2),
                    drawing.mapToGlobal(Centre(drawing, 2, 2)));
    QApplication::sendEvent(&drawing, &help);
    QCOMPARE(QToolTip::text(), QStringLiteral("B2: compound B, dose 50"));
  }

  // For 384- and 1536-well plates, the size hint must stay within 800 × 500. A click at (Columns,
  // Rows) must select the bottom-right well, so the header offset still holds at small cell sizes.
  void SmallerCellsForLargerPlates() {
    for (const PlateSize size : {PlateSize{16, 24}, PlateSize{32, 48}}) {
      editor->SetMap(EmptyPlateMap(size));
      const QSize hint = editor->Drawing->sizeHint();
      QVERIFY2(hint.width() <= 800 && hint.height() <= 500,
               qPrintable(QStringLiteral("%1 x %2").arg(hint.width()).arg(hint.height())));
      Click(*editor->Drawing, size.Columns, size.Rows);
      QCOMPARE(editor->Drawing->Selection(), Wells({{size.Rows, size.Columns}}));
    }
  }
};

int main(int argc, char* argv[]) {
  // Widgets need a QApplication to exist before any test object runs. PrepareApplication is
  // applied first, and qExec then runs the slots in order.
  QApplication application(argc, argv);
  PrepareApplication(application);
  PlateMapDrawingTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "plate_map_drawing_test.moc"
