// Saving and reopening an analysis in the window: the same texts and state,
// the saved seed reproducing the interval, a changed plate file, refused
// files, the question about unsaved changes, the curve model of an
// analysis saved by the tool, the graph drawn again, results that do not
// reproduce, and the title bar.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <memory>

#include "analysis/calculation_run.h"
#include "output/analysis_file.h"
#include "output/analysis_file_json.h"
#include "ui/edit_form.h"
#include "ui/main_form.h"
#include "ui/plate_grid_widget.h"
#include "ui/startup.h"
#include "ui_test_support.h"

using namespace milvastrin;
using namespace milvastrin::testing;

class AnalysisFileWindowTest : public QObject {
  Q_OBJECT

 private:
  // Stands in for the message boxes: it records every message and question the window raises and
  // gives the answers the tests set beforehand, such as SaveChangesAnswer or RecalculateAnswer.
  std::unique_ptr<RecordingPresenter> presenter;
  // Supplies the file paths and dialog scripts the window asks for; each test queues them before
  // the click that opens the dialog.
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<TMainForm> form;
  // Holds the plate copy and every saved analysis; it is replaced for each test, so no file
  // outlives its test.
  std::unique_ptr<QTemporaryDir> dir;

  // The window is shown before use so that visibility checks and clicks on its widgets behave as
  // they would for a user.
  std::unique_ptr<TMainForm> NewForm() {
    auto made = std::make_unique<TMainForm>(*presenter, *dialogs);
    made->show();
    return made;
  }

  // The path is queued before the Load click because that click is what asks the scripted dialogs
  // for a file to open.
  void Open(TMainForm& window, const QString& path) {
    dialogs->OpenFiles.push_back(path);
    QTest::mouseClick(window.LoadButton, Qt::LeftButton);
  }

  // The script is queued before the grid click, since the click opens the edit dialog it drives;
  // the script's return value is taken as the dialog's result, here always Accepted.
  void EditWell(int row, int column, const QString& value, bool discard) {
    dialogs->Scripts.push_back([=](QDialog& dialog) {
      auto& edit = static_cast<TEditForm&>(dialog);
      edit.ValueEdit->selectAll();
      edit.ValueEdit->del();
      // With an input mask the cleared text still holds the mask's characters, so the cursor is
      // put back at the start before the value is typed.
      if (!edit.ValueEdit->inputMask().isEmpty()) edit.ValueEdit->setCursorPosition(0);
      QTest::keyClicks(edit.ValueEdit, value);
      edit.DiscardCheckBox->setChecked(discard);
      return int(QDialog::Accepted);
    });
    // Aims at the middle of a 36 by 22 pixel cell: row 1, column 2 gives the point (90, 33).
    QTest::mouseClick(form->PlateGrid, Qt::LeftButton, {}, QPoint(36 * column + 18, 22 * row + 11));
  }

  // A plate copied into the temporary folder, with compounds, an edit, a
  // discard, changed options and test information, calculated.
  QString PrepareAnalysis() {
    // The plate is copied so that warnsOnceWhenThePlateFileChanged can change it without touching
    // the shared example file.
    QFile::copy(ExamplePath("genesis_export.txt"), dir->filePath(QStringLiteral("plate.txt")));
    Open(*form, dir->filePath(QStringLiteral("plate.txt")));
    Choose(form->ControlComboBox, QStringLiteral("H"));
    form->CompoundEdits[0]->setText(QStringLiteral("Cisplatin"));
    Choose(form->ConcentrationComboBoxes[0], QStringLiteral("100; 10; 1; 0.1"));
    form->CompoundEdits[2]->setText(QStringLiteral("Étoposide β"));
    Choose(form->ConcentrationComboBoxes[2], QStringLiteral("1000; 100; 10; 1"));
    // Rows 0 and 2 have compounds and keep their boxes checked; every other row is left out of the
    // calculation.
    for (int i : {1, 3, 4, 5, 6}) form->CheckBoxes[i]->setChecked(false);
    Choose(form->CalculationMethodComboBox, QStringLiteral("Linear regression"));
    Choose(form->YScaleComboBox, QStringLiteral("Logit"));
    form->IC50DigitsSpinEdit->setValue(4);
    Choose(form->MeasureUnitsCombo, QStringLiteral("nM"));
    form->TestNameEdit->setText(QStringLiteral("Prüfung µ-7"));
    form->ResearcherComboBox->setEditText(QStringLiteral("Šťastná"));
    // Well (1, 2) is kept with a new value and well (3, 5) is discarded; reopensTheSameAnalysis
    // checks both wells after reopening.
    EditWell(1, 2, QStringLiteral("0.090"), false);
    EditWell(3, 5, QStringLiteral("0.380"), true);
    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    // The path has no extension; the save adds ".mva", which reopensTheSameAnalysis checks for.
    return dir->filePath(QStringLiteral("analysis"));
  }

  // Row A of the Genesis example fitted by nonlinear regression; the path
  // to save it under.
  QString PrepareNonlinear() {
    QFile::copy(ExamplePath("genesis_export.txt"), dir->filePath(QStringLiteral("plate.txt")));
    Open(*form, dir->filePath(QStringLiteral("plate.txt")));
    Choose(form->ControlComboBox, QStringLiteral("H"));
    form->CompoundEdits[0]->setText(QStringLiteral("Cisplatin"));
    Choose(form->ConcentrationComboBoxes[0], QStringLiteral("100; 10; 1; 0.1"));
    for (int i : {1, 2, 3, 4, 5, 6}) form->CheckBoxes[i]->setChecked(false);
    Choose(form->CalculationMethodComboBox, QStringLiteral("Nonlinear regression"));
    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    // Unlike PrepareAnalysis, this path already ends in ".mva".
    return dir->filePath(QStringLiteral("nonlinear.mva"));
  }

  // Gathers in a fixed order every label, field and choice the user can see, then each row's grid
  // cells, so two windows that look alike give equal lists.
  QStringList ShownTexts(const TMainForm& window) const {
    QStringList texts{window.CC1Label->text(),
                      window.CMLabel->text(),
                      window.CalcMethodLabel->text(),
                      window.TestNameEdit->text(),
                      window.ResearcherComboBox->currentText(),
                      window.FileNameLabel->text(),
                      window.CalculationMethodComboBox->currentText(),
                      window.YScaleComboBox->currentText(),
                      window.MeasureUnitsCombo->currentText(),
                      window.DoseLabel->text(),
                      window.ControlComboBox->currentText()};
    for (int i = 0; i < kPlateRows; ++i) {
      texts << window.GroupBoxes[i]->title() << window.IC50Labels[i]->text()
            << window.CalcMethodLabels[i]->text() << window.GraphLabels[i]->text()
            << window.CILabels[i]->text() << window.CompoundEdits[i]->text()
            << window.ConcentrationComboBoxes[i]->currentText()
            << QString::number(window.CheckBoxes[i]->isChecked())
            << QString::number(window.GroupBoxes[i]->isHidden());
      // Grid cells are addressed from 1, column first, so row index i is row i + 1.
      for (int c = 1; c <= kPlateColumns; ++c) texts << window.PlateGrid->Cell(c, i + 1);
    }
    return texts;
  }

 private slots:
  // Each test starts with a fresh presenter, fresh dialogs, an empty folder and a new shown
  // window.
  void init() {
    presenter = std::make_unique<RecordingPresenter>();
    dialogs = std::make_unique<ScriptedDialogs>();
    dir = std::make_unique<QTemporaryDir>();
    form = NewForm();
  }

  void cleanup() {
    // The window goes first because it was given references to the presenter and dialogs; the
    // folder goes last, after everything that might still use its files.
    form.reset();
    dialogs.reset();
    presenter.reset();
    dir.reset();
  }

  void reopensTheSameAnalysis() {
    const QString path = PrepareAnalysis();
    QVERIFY(form->SaveAnalysisButton->isEnabled());
    dialogs->SaveFiles.push_back(path);
    // Ctrl+S saves like the button, writing to the queued path.
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFile::exists(path + QStringLiteral(".mva")));
    QVERIFY(presenter->Messages.empty());

    auto reopened = NewForm();
    Open(*reopened, path + QStringLiteral(".mva"));
    // Opening the file raises no message and no recalculate question, so the saved results matched
    // what the inputs give.
    QCOMPARE(presenter->MessageTexts(), QStringList());
    QVERIFY(presenter->RecalculateQuestions.isEmpty());
    QCOMPARE(ShownTexts(*reopened), ShownTexts(*form));
    const AssayState& a = form->State();
    const AssayState& b = reopened->State();
    // Both the edited value and the value before the edit survive the round trip, not only what
    // the grid shows.
    QCOMPARE(b.plate.At(1, 2).Absorbance, a.plate.At(1, 2).Absorbance);
    QCOMPARE(b.plate.At(1, 2).AbsorbanceBeforeEdit, a.plate.At(1, 2).AbsorbanceBeforeEdit);
    QVERIFY(b.plate.At(3, 5).Discarded && b.plate.At(3, 5).ChangedManually);
    QVERIFY(reopened->PrintButton->isEnabled());
    // Nothing changed since the opening: closing asks nothing.
    QVERIFY(reopened->close());
    // No save question means the reopened window counts itself as unchanged.
    QCOMPARE(presenter->SaveQuestions, 0);
  }

  // The first Calculate after opening uses the saved seed; the window's own
  // seed was drawn from the clock.
  void nextCalculateReproducesTheInterval() {
    // This time the queued path carries ".mva" itself, so the file is written under exactly this
    // name.
    const QString path = PrepareAnalysis() + QStringLiteral(".mva");
    dialogs->SaveFiles.push_back(path);
    QTest::mouseClick(form->SaveAnalysisButton, Qt::LeftButton);
    // Row A's interval text is taken after the save; the reopened window must produce it again on
    // its first Calculate.
    const QString interval = form->CalcMethodLabels[0]->text();

    auto reopened = NewForm();
    Open(*reopened, path);
    QTest::mouseClick(reopened->CountButton, Qt::LeftButton);
    QCOMPARE(reopened->CalcMethodLabels[0]->text(), interval);
    // The bound is compared exactly, not as text, so a difference below the label's rounding would
    // still fail.
    QCOMPARE(reopened->State().results[0].CIHigh, form->State().results[0].CIHigh);
  }

  // The graph of a nonlinear fit, drawn after Calculate and after reopening
  // its saved analysis: the same pixels, fitted curve included.
  void reopenedGraphIsDrawnAsCalculated() {
    const QString path = PrepareNonlinear();
    // The image is taken before saving, from the graph Calculate drew.
    const QImage calculated = form->GraphImages[0]->pixmap().toImage();
    QVERIFY(form->State().results[0].CurveFitted);
    dialogs->SaveFiles.push_back(path);
    QTest::mouseClick(form->SaveAnalysisButton, Qt::LeftButton);

    auto reopened = NewForm();
    Open(*reopened, path);
    QVERIFY(presenter->RecalculateQuestions.isEmpty());
    QVERIFY(reopened->State().results[0].CurveFitted);
    // Guards the comparison below: two null images would compare equal without showing anything
    // about the graph.
    QVERIFY(!calculated.isNull());
    QCOMPARE(reopened->GraphImages[0]->pixmap().toImage(), calculated);
  }

  // An IC50 edited in the file does not reproduce: the window says which
  // numbers differ and offers to recalculate, as the tool's audit fails.
  void tamperedResultsAreToldAndCanBeRecalculated_data() {
    // One run per answer to the recalculate question.
    QTest::addColumn<bool>("recalculate");
    QTest::newRow("no: saved values shown") << false;
    QTest::newRow("yes: calculated again") << true;
  }

  void tamperedResultsAreToldAndCanBeRecalculated() {
    QFETCH(bool, recalculate);
    const QString path = PrepareNonlinear();
    dialogs->SaveFiles.push_back(path);
    QTest::mouseClick(form->SaveAnalysisButton, Qt::LeftButton);
    // The file is read back and changed through the library rather than by editing bytes, so only
    // the two result fields differ from the saved file.
    AnalysisFile file = ReadAnalysisFile(path.toStdString());
    file.Results->Records[0].IC50 *= 2;
    file.Results->Texts[0].IC50Text = "IC50 = 99 ug/ml";
    const QString tampered = dir->filePath(QStringLiteral("tampered.mva"));
    // A new file name, which the question must mention instead of nonlinear.mva.
    WriteAnalysisFile(tampered.toStdString(), file);

    // Set before opening, because the question is asked while the file opens.
    presenter->RecalculateAnswer = recalculate;
    auto reopened = NewForm();
    Open(*reopened, tampered);
    QCOMPARE(presenter->RecalculateQuestions.size(), 1);
    const QString question = presenter->RecalculateQuestions[0];
    QVERIFY2(question.startsWith(QStringLiteral("The results saved in tampered.mva differ from "
                                                "those its inputs give now:\n\nA Cisplatin: ic50 "
                                                "saved ")),
             qPrintable(question));
    QVERIFY(question.contains(QStringLiteral("ic50 text saved \"IC50 = 99 ug/ml\", now \"") +
                              form->IC50Labels[0]->text()));
    QVERIFY(question.endsWith(
        QStringLiteral("\n\nRecalculate the results? No shows the saved values as they were "
                       "saved.")));
    // With No the label keeps the tampered text; with Yes it shows what the first window
    // calculated.
    QCOMPARE(reopened->IC50Labels[0]->text(),
             recalculate ? form->IC50Labels[0]->text() : QStringLiteral("IC50 = 99 ug/ml"));
    // The recalculated IC50 equals the first window's; the saved, doubled one does not.
    QCOMPARE(reopened->State().results[0].IC50 == form->State().results[0].IC50, recalculate);
    // Recalculated results are not those in the file: unsaved.
    QCOMPARE(reopened->isWindowModified(), recalculate);
    QCOMPARE(presenter->MessageTexts(), QStringList());
  }

  // The title names the open analysis, else the plate, and marks unsaved
  // changes; a save clears the mark.
  void titleNamesTheFileAndMarksUnsavedChanges() {
    // With no file open the title is the bare program name and no file path is set.
    QCOMPARE(form->windowTitle(), QStringLiteral("Milvastrin"));
    QVERIFY(form->windowFilePath().isEmpty());
    QFile::copy(ExamplePath("genesis_export.txt"), dir->filePath(QStringLiteral("plate.txt")));
    Open(*form, dir->filePath(QStringLiteral("plate.txt")));
    // "[*]" is Qt's placeholder for the modified mark: it is shown only while the window is marked
    // modified.
    QCOMPARE(form->windowTitle(), QStringLiteral("plate.txt[*] - Milvastrin"));
    QCOMPARE(form->windowFilePath(), dir->filePath(QStringLiteral("plate.txt")));
    QVERIFY(!form->isWindowModified());

    form->TestNameEdit->setText(QStringLiteral("changed"));
    // QTRY_VERIFY polls, since the mark need not be set within the same event.
    QTRY_VERIFY(form->isWindowModified());
    form->TestNameEdit->setText(QString());
    // Putting the old text back clears the mark, so the window compares with what was loaded or
    // saved, not merely whether an edit happened.
    QTRY_VERIFY(!form->isWindowModified());
    form->CommentsEdit->setText(QStringLiteral("changed"));
    QTRY_VERIFY(form->isWindowModified());

    const QString path = dir->filePath(QStringLiteral("named.mva"));
    dialogs->SaveFiles.push_back(path);
    QTest::mouseClick(form->SaveAnalysisButton, Qt::LeftButton);
    // After a save the title and file path name the analysis file instead of the plate.
    QCOMPARE(form->windowTitle(), QStringLiteral("named.mva[*] - Milvastrin"));
    QCOMPARE(form->windowFilePath(), path);
    QVERIFY(!form->isWindowModified());

    // A well typed on the grid is a change too.
    EditWell(1, 2, QStringLiteral("0.090"), false);
    QTRY_VERIFY(form->isWindowModified());

    auto reopened = NewForm();
    Open(*reopened, path);
    // A freshly opened analysis carries its own name and no mark.
    QCOMPARE(reopened->windowTitle(), QStringLiteral("named.mva[*] - Milvastrin"));
    QVERIFY(!reopened->isWindowModified());
  }

  void warnsOnceWhenThePlateFileChanged() {
    const QString path = PrepareAnalysis() + QStringLiteral(".mva");
    dialogs->SaveFiles.push_back(path);
    QTest::mouseClick(form->SaveAnalysisButton, Qt::LeftButton);
    QFile plate(dir->filePath(QStringLiteral("plate.txt")));
    QVERIFY(plate.open(QIODevice::Append));
    // One added newline is enough for the reopened analysis to find the plate file changed.
    plate.write("\n");
    plate.close();

    auto reopened = NewForm();
    Open(*reopened, path);
    // Exactly one message: a warning, not an error, and the analysis still opens with everything
    // shown as saved.
    QCOMPARE(presenter->Messages.size(), size_t(1));
    QCOMPARE(presenter->Messages.front().Kind, MessageKind::Warning);
    QVERIFY(presenter->Messages.front().Text.contains(QStringLiteral("has changed")));
    QCOMPARE(ShownTexts(*reopened), ShownTexts(*form));
  }

  void refusesCorruptAndNewerFilesLeavingTheWindowAlone() {
    const QString path = PrepareAnalysis() + QStringLiteral(".mva");
    dialogs->SaveFiles.push_back(path);
    QTest::mouseClick(form->SaveAnalysisButton, Qt::LeftButton);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    QByteArray newer = saved;
    // Raises the format version the saved file declares so it names a newer format than the one
    // written.
    newer.replace("\"format_version\": 1", "\"format_version\": 99");

    for (const QByteArray& bytes :
         {saved.left(saved.size() / 3), newer, QByteArray("\x00\xff", 2)}) {
      const QString bad = WriteFile(*dir, QStringLiteral("bad.mva"), bytes);
      const QStringList before = ShownTexts(*form);
      // Clearing the presenter lets each case count its own messages from zero.
      presenter->Clear();
      Open(*form, bad);
      QCOMPARE(presenter->Messages.size(), size_t(1));
      QCOMPARE(presenter->Messages.front().Kind, MessageKind::Error);
      // A refused file leaves every shown text as before and the main page still visible.
      QCOMPARE(ShownTexts(*form), before);
      QVERIFY(form->MainPageControl->isVisible());
    }
    // Messages holds only the last case's error here, which names the refused file.
    QVERIFY(presenter->Messages.front().Text.contains(QStringLiteral("bad.mva")));
  }

  void asksBeforeLosingUnsavedChanges() {
    // The return value is unused: the analysis is left calculated and unsaved, which is what makes
    // closing ask.
    PrepareAnalysis();
    // Cancel keeps the window open; Discard lets it close.
    presenter->SaveChangesAnswer = MessagePresenter::SaveAnswer::Cancel;
    QVERIFY(!form->close());
    QCOMPARE(presenter->SaveQuestions, 1);
    // Opening another file asks too, and Cancel keeps the analysis.
    Open(*form, ExamplePath("genesis_export.txt"));
    QCOMPARE(presenter->SaveQuestions, 2);
    QCOMPARE(form->CompoundEdits[2]->text(), QStringLiteral("Étoposide β"));
    QVERIFY(!form->IC50Labels[0]->text().isEmpty() && form->PrintButton->isEnabled());
    // Save writes the file and then closes.
    presenter->SaveChangesAnswer = MessagePresenter::SaveAnswer::Save;
    // Save needs a path from the save dialog before the window can close.
    dialogs->SaveFiles.push_back(dir->filePath(QStringLiteral("kept.mva")));
    QVERIFY(form->close());
    QVERIFY(QFile::exists(dir->filePath(QStringLiteral("kept.mva"))));
  }

  // Unsaved work has a copy (before each Calculate and every few minutes); a
  // window killed with it leaves the copy, which the next start offers back
  // as unsaved work. Saving or a clean close leaves none; Discard deletes it.
  void unsavedWorkIsRecoveredAtTheNextStart() {
    const QDir autosaves(dir->filePath(QStringLiteral("autosave")));
    // The window's own copy is named after this process's id, which is what distinguishes it from
    // a copy left by another run.
    const QString own = autosaves.filePath(
        QStringLiteral("autosave-%1.mva").arg(QCoreApplication::applicationPid()));
    // As of a program that no longer runs.
    const QString left = autosaves.filePath(QStringLiteral("autosave-2147483647.mva"));
    const auto copyText = [](const QString& path) {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // Set before PrepareAnalysis so the copy made before Calculate lands in this folder.
    form->UseAutosaveFolder(autosaves.path());
    PrepareAnalysis();
    QVERIFY(QFile::exists(own));
    form->CommentsEdit->setText(QStringLiteral("kept in the copy"));
    auto* timer = form->findChild<QTimer*>(QStringLiteral("AutosaveTimer"));
    QVERIFY(timer != nullptr);
    // Restarting the timer at 10 ms brings the periodic copy within QTRY_VERIFY's wait instead of
    // minutes away.
    timer->start(10);
    QTRY_VERIFY(copyText(own).contains(QStringLiteral("kept in the copy")));
    const QStringList shown = ShownTexts(*form);
    // Copying the window's own copy under the other name makes a leftover that holds this exact
    // analysis.
    QVERIFY(QFile::copy(own, left));
    presenter->SaveChangesAnswer = MessagePresenter::SaveAnswer::Discard;
    QVERIFY(form->close());
    // Discard removes the window's own copy but leaves the leftover under the other name.
    QVERIFY(!QFile::exists(own));

    form = NewForm();
    form->UseAutosaveFolder(autosaves.path());
    // No answer is set yet, so this uses the presenter's default answer, under which the copy is
    // recovered.
    form->OfferRecovery();
    QCOMPARE(presenter->RecoverQuestions.size(), 1);
    QCOMPARE(ShownTexts(*form), shown);
    QCOMPARE(form->CommentsEdit->text(), QStringLiteral("kept in the copy"));
    QVERIFY(form->PrintButton->isEnabled());
    QCOMPARE(presenter->MessageTexts(), QStringList());
    // The leftover is removed once recovered, so it is not offered again.
    QVERIFY(!QFile::exists(left));
    // Still unsaved, with a copy of this window's own.
    QVERIFY(QFile::exists(own));
    const QString saved = dir->filePath(QStringLiteral("recovered.mva"));
    dialogs->SaveFiles.push_back(saved);
    // The click handler is called directly to get its success result.
    QVERIFY(form->SaveAnalysisButtonClick());
    // The suggested name must not point back into the autosave folder the analysis came from.
    QVERIFY2(!dialogs->SuggestedSavePath.contains(QStringLiteral("autosave")),
             qPrintable(dialogs->SuggestedSavePath));
    QVERIFY(!QFile::exists(own));

    // Later keeps the copy for the next start; Discard deletes it.
    QVERIFY(QFile::copy(saved, left));
    presenter->RecoverAnswerGiven = MessagePresenter::RecoverAnswer::Later;
    form = NewForm();
    form->UseAutosaveFolder(autosaves.path());
    form->OfferRecovery();
    QCOMPARE(presenter->RecoverQuestions.size(), 2);
    QVERIFY(QFile::exists(left));
    // Later loads nothing: the window stays empty and the leftover stays on disk.
    QVERIFY(!form->PrintButton->isEnabled());
    presenter->RecoverAnswerGiven = MessagePresenter::RecoverAnswer::Discard;
    form->OfferRecovery();
    QCOMPARE(presenter->RecoverQuestions.size(), 3);
    // Discard deletes the leftover and still loads nothing, so neither printing nor saving is
    // available.
    QVERIFY(!QFile::exists(left));
    QVERIFY(!form->PrintButton->isEnabled());
    QVERIFY(!form->SaveAnalysisButton->isEnabled());
  }

  // The window has no model control: an analysis fitted with the
  // four-parameter curve keeps it through Calculate and Save, and a plate
  // loaded afterwards is fitted with three parameters again.
  void keepsTheModelOfAnOpenedAnalysis() {
    PrepareNonlinear();
    // The IC50 from the three-parameter fit, used below both to tell the models apart and to check
    // a later plain fit.
    const Extended hill3IC50 = form->State().results[0].IC50;
    const QString hill3Path = dir->filePath(QStringLiteral("hill3.mva"));
    dialogs->SaveFiles.push_back(hill3Path);
    QTest::mouseClick(form->SaveAnalysisButton, Qt::LeftButton);

    // The same analysis as the tool saves it with the four-parameter model.
    const AnalysisFile saved = ReadAnalysisFile(hill3Path.toStdString());
    QCOMPARE(saved.Settings.Model, CurveModel::Hill3);
    // The saved file is rebuilt into a state and refitted outside the window with a fixed seed, as
    // the tool would.
    AssayState state = StateFromAnalysisFile(saved);
    state.settings.Model = CurveModel::Hill4;
    AnalysisContext context;
    context.Seed = 11;
    const RunOutput run = RunCalculation(state, context);
    QVERIFY(run.Completed);
    // The two models must give different IC50s, else the checks below could not tell which model
    // the window used.
    QVERIFY(state.results[0].IC50 != hill3IC50);
    const QString hill4Path = dir->filePath(QStringLiteral("hill4.mva"));
    WriteAnalysisFile(hill4Path.toStdString(),
                      MakeAnalysisFile(saved.Source, saved.Plate, state, saved.Info, &run, {}));

    auto reopened = NewForm();
    Open(*reopened, hill4Path);
    // Though the window has no model control, the settings it reports carry the model of the
    // opened analysis.
    QCOMPARE(reopened->SettingsFromControls().Model, CurveModel::Hill4);
    // Records are saved to double precision.
    QCOMPARE(double(reopened->State().results[0].IC50), double(state.results[0].IC50));
    // The next Calculate fits the same model with the saved seed.
    QTest::mouseClick(reopened->CountButton, Qt::LeftButton);
    QCOMPARE(reopened->State().settings.Model, CurveModel::Hill4);
    QCOMPARE(reopened->State().results[0].IC50, state.results[0].IC50);
    QCOMPARE(reopened->State().results[0].CIHigh, state.results[0].CIHigh);
    const QString againPath = dir->filePath(QStringLiteral("again.mva"));
    dialogs->SaveFiles.push_back(againPath);
    QTest::mouseClick(reopened->SaveAnalysisButton, Qt::LeftButton);
    const AnalysisFile again = ReadAnalysisFile(againPath.toStdString());
    QCOMPARE(again.Settings.Model, CurveModel::Hill4);
    QVERIFY(again.Results);
    // The model and the IC50 survive a second save from the reopened window.
    QCOMPARE(double(again.Results->Records[0].IC50), double(state.results[0].IC50));

    Open(*reopened, dir->filePath(QStringLiteral("plate.txt")));
    // No question: the analysis was just saved, so nothing is unsaved.
    QCOMPARE(presenter->SaveQuestions, 0);
    // Opening a plate resets the model to three parameters.
    QCOMPARE(reopened->SettingsFromControls().Model, CurveModel::Hill3);
    Choose(reopened->ControlComboBox, QStringLiteral("H"));
    reopened->CompoundEdits[0]->setText(QStringLiteral("Cisplatin"));
    Choose(reopened->ConcentrationComboBoxes[0], QStringLiteral("100; 10; 1; 0.1"));
    for (int i : {1, 2, 3, 4, 5, 6}) reopened->CheckBoxes[i]->setChecked(false);
    Choose(reopened->CalculationMethodComboBox, QStringLiteral("Nonlinear regression"));
    QTest::mouseClick(reopened->CountButton, Qt::LeftButton);
    QCOMPARE(reopened->State().settings.Model, CurveModel::Hill3);
    // The plain three-parameter fit matches the first window's IC50.
    QCOMPARE(reopened->State().results[0].IC50, hill3IC50);
    QCOMPARE(presenter->MessageTexts(), QStringList());
  }
};

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // The application is prepared before the test object exists.
  PrepareApplication(application);
  AnalysisFileWindowTest test;
  // QTest runs each private slot in turn, with init before and cleanup after each one.
  return QTest::qExec(&test, argc, argv);
}

#include "analysis_file_window_test.moc"
