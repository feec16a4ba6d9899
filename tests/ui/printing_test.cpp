// "Print" and "Printer setup" against a real print system: the private
// scheduler of tools/test-print-system.sh, reached through CUPS_SERVER. Its
// queues write the last job they printed to <scheduler folder>/out/<queue>.

#include <cups/cups.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/main_form.h"
#include "ui/startup.h"
#include "ui_test_support.h"

using namespace milvastrin;
using namespace milvastrin::testing;

namespace {

// A one-shot timer owned by the caller's scope: when the click it probes
// returns early, the timer dies with the variables it writes instead of
// firing into a later test.
std::unique_ptr<QTimer> ProbeAfter(int ms, const std::function<void()>& probe) {
  auto timer = std::make_unique<QTimer>();
  timer->setSingleShot(true);
  QObject::connect(timer.get(), &QTimer::timeout, probe);
  timer->start(ms);
  return timer;
}

QString SchedulerFolder() {
  return QFileInfo(QString::fromLocal8Bit(qgetenv("CUPS_SERVER"))).absolutePath();
}

struct Job {
  int id;
  QString title;
  ipp_jstate_t state;
};

std::vector<Job> Jobs(const QString& queue) {
  cups_job_t* jobs = nullptr;
  const int count =
      cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
  std::vector<Job> list;
  for (int i = 0; i < count; ++i)
    list.push_back({jobs[i].id, QString::fromUtf8(jobs[i].title), jobs[i].state});
  cupsFreeJobs(count, jobs);
  return list;
}

// Waits until the job has left the queue; false when it takes too long.
bool WaitForJob(const QString& queue, int id) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 60000) {
    for (const Job& job : Jobs(queue)) {
      if (job.id == id && job.state >= IPP_JSTATE_CANCELED) return true;
    }
    QTest::qWait(100);
  }
  return false;
}

struct Word {
  QString text;
  double x, y;
};

// The words of a PDF page with the top-left corners of their boxes, in points.
std::vector<Word> PageWords(const QString& pdf) {
  QProcess tool;
  tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  tool.waitForFinished(60000);
  const QString html = QString::fromUtf8(tool.readAllStandardOutput());
  static const QRegularExpression word(QStringLiteral(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"));
  std::vector<Word> words;
  for (const QRegularExpressionMatch& match : word.globalMatch(html)) {
    words.push_back(
        {match.captured(3), match.captured(1).toDouble(), match.captured(2).toDouble()});
  }
  return words;
}

// The first page's width and height in points.
QSizeF PageSize(const QString& pdf) {
  QProcess tool;
  tool.start(QStringLiteral("pdfinfo"), {pdf});
  tool.waitForFinished(60000);
  static const QRegularExpression size(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
  const QRegularExpressionMatch match = size.match(QString::fromUtf8(tool.readAllStandardOutput()));
  return {match.captured(1).toDouble(), match.captured(2).toDouble()};
}

// The box of the page's dark pixels at 100 dpi (1 pixel is 0.72 pt).
QRect InkBox(const QString& pdf, const QString& imageBase) {
  QProcess tool;
  tool.start(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"),
              QStringLiteral("-singlefile"), pdf, imageBase});
  tool.waitForFinished(60000);
  const QImage image =
      QImage(imageBase + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    const uchar* line = image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      if (line[x] < 128) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

int RunTool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(program, arguments);
  tool.waitForFinished(60000);
  return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// Files may grow to the given size only while alive, as on a full disk;
// writing past it fails instead of ending the program.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : bytes_(bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    signal_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, signal_);
  }
  bool Set() const {
    const rlimit limit{bytes_, before_.rlim_max};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlim_t bytes_;
  rlimit before_{};
  void (*signal_)(int) = SIG_DFL;
};

// Talks to no print system while alive, as on a machine without printers
// (by default) or one whose scheduler stopped and left its socket file.
class NoPrintSystem {
 public:
  explicit NoPrintSystem(const QString& socket = QStringLiteral("none.sock")) {
    cupsSetServer(QDir(SchedulerFolder()).filePath(socket).toUtf8());
  }
  ~NoPrintSystem() { cupsSetServer(nullptr); }
  NoPrintSystem(const NoPrintSystem&) = delete;
  NoPrintSystem& operator=(const NoPrintSystem&) = delete;
};

// The socket file a scheduler leaves when it ends: it refuses connections.
bool MakeStaleSocket(const QString& path) {
  QFile::remove(path);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = path.toLocal8Bit();
  if (socket < 0 || static_cast<std::size_t>(name.size()) >= sizeof(address.sun_path)) return false;
  std::copy(name.begin(), name.end(), address.sun_path);
  const bool bound = ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(socket);
  return bound;
}

// The test scheduler takes connections but answers nothing while alive, as a
// hung print server.
class PausedScheduler {
 public:
  PausedScheduler() {
    QFile file(QDir(SchedulerFolder()).filePath(QStringLiteral("cupsd.pid")));
    if (file.open(QIODevice::ReadOnly)) pid_ = file.readAll().trimmed().toInt();
    if (pid_ <= 0) return;
    // Resumed in any case before long: a window that waits on it for good
    // must fail the test, not hang it.
    QProcess::startDetached(
        QStringLiteral("sh"),
        {QStringLiteral("-c"),
         QStringLiteral("exec >/dev/null 2>&1 <&-; sleep 30; kill -CONT %1").arg(pid_)});
    kill(pid_, SIGSTOP);
  }
  ~PausedScheduler() {
    if (pid_ > 0) kill(pid_, SIGCONT);
  }
  bool Paused() const { return pid_ > 0; }
  PausedScheduler(const PausedScheduler&) = delete;
  PausedScheduler& operator=(const PausedScheduler&) = delete;

 private:
  pid_t pid_ = 0;
};

// The note about the last print on the button bar; empty when none is shown.
QString PrintNote(const TMainForm& form) {
  const auto* label = form.findChild<QLabel*>(QStringLiteral("PrintStatusLabel"));
  return label != nullptr && label->isVisible() ? label->text() : QString();
}

// The visible controls of the button bar and the page tabs that the shown
// note covers, by name.
QStringList ControlsUnderNote(const TMainForm& form) {
  const auto* label = form.findChild<QLabel*>(QStringLiteral("PrintStatusLabel"));
  if (label == nullptr || !label->isVisible()) return {QStringLiteral("no note")};
  const QRect note(label->mapTo(&form, QPoint(0, 0)), label->size());
  QList<const QWidget*> controls;
  for (const QWidget* child : form.MainPanel->findChildren<QWidget*>()) controls << child;
  controls << form.MainPageControl->tabBar();
  QStringList covered;
  for (const QWidget* control : controls) {
    if (!control->isVisible() || control == label) continue;
    if (QRect(control->mapTo(&form, QPoint(0, 0)), control->size()).intersects(note))
      covered << control->objectName() + QStringLiteral(" ") + control->metaObject()->className();
  }
  if (!QRect(QPoint(0, 0), form.size()).contains(note)) covered << QStringLiteral("outside");
  return covered;
}

// The words of the PDF's text, in reading order.
QStringList TextWords(const QString& pdf) {
  QStringList words;
  for (const Word& word : PageWords(pdf)) words << word.text;
  return words;
}

}  // namespace

class PrintingTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RecordingPresenter> presenter;
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<TMainForm> form;
  QTemporaryDir dir;

  // The example plate (or the one given) with three compounds, calculated,
  // commented.
  void Calculate(const QString& comments,
                 const QString& plate = ExamplePath("genesis_export.txt")) {
    dialogs->OpenFiles.push_back(plate);
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);
    Choose(form->ControlComboBox, QStringLiteral("H"));
    const std::array<std::pair<QString, QString>, 3> compounds{
        {{QStringLiteral("Cisplatin"), QStringLiteral("100; 10; 1; 0.1")},
         {QStringLiteral("Doxorubicin"), QStringLiteral("10; 1; 0.1; 0.01")},
         {QStringLiteral("Etoposide"), QStringLiteral("1000; 100; 10; 1")}}};
    for (int i = 0; i < 3; ++i) {
      form->CompoundEdits[i]->setText(compounds[i].first);
      Choose(form->ConcentrationComboBoxes[i], compounds[i].second);
    }
    for (int i = 3; i < 7; ++i) form->CheckBoxes[i]->setChecked(false);
    form->CommentsEdit->setText(comments);
    form->TestNameEdit->setText(QStringLiteral("HL-0314"));
    QTest::mouseClick(form->CountButton, Qt::LeftButton);
    QVERIFY(form->PrintButton->isEnabled());
  }

  // Chooses a printer in "Printer setup" and presses OK or Cancel there.
  void SetUpPrinter(const QString& printer, bool accept) {
    dialogs->Scripts.push_back([=](QDialog& dialog) {
      auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
      if (printers != nullptr) printers->setCurrentIndex(printers->findText(printer));
      accept ? dialog.accept() : dialog.reject();
      return dialog.result();
    });
    QTest::mouseClick(form->PrinterSetupBtn, Qt::LeftButton);
  }

 private slots:
  void initTestCase() {
    QVERIFY2(!qgetenv("CUPS_SERVER").isEmpty(), "runs against the test print system only");
    QVERIFY(dir.isValid());
  }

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

  void printSendsOnePageWhereTheLayoutPutsIt_data() {
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("postScript");
    // Both have hardware margins larger than Qt's default ones.
    QTest::newRow("PDF printer, 18/36 pt margins") << QStringLiteral("MilvastrinPDF") << false;
    QTest::newRow("PostScript printer, 12 pt margins") << QStringLiteral("MilvastrinPS") << true;
  }

  void printSendsOnePageWhereTheLayoutPutsIt() {
    QFETCH(QString, queue);
    QFETCH(bool, postScript);
    const QString comments = QStringLiteral("HL-60 5/3, second plate");
    Calculate(comments);

    // The same report through the PDF written where no printer is installed.
    const QString expected = dir.filePath(queue + QStringLiteral("-expected.pdf"));
    {
      const NoPrintSystem none;
      dialogs->SaveFiles.push_back(expected);
      QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    }
    QCOMPARE(dialogs->SaveRequests, 1);
    QCOMPARE(presenter->PrintErrors.size(), 1);
    presenter->Clear();

    SetUpPrinter(queue, true);
    QCOMPARE(form->Printer().printerName(), queue);
    const QString output = QDir(SchedulerFolder()).filePath(QStringLiteral("out/") + queue);
    QFile::remove(output);
    const std::vector<Job> before = Jobs(queue);
    QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    QVERIFY2(presenter->PrintErrors.isEmpty(), qPrintable(presenter->PrintErrors.join('|')));
    QCOMPARE(dialogs->SaveRequests, 1);

    const std::vector<Job> after = Jobs(queue);
    QCOMPARE(after.size(), before.size() + 1);
    const Job& job = after.back();
    QCOMPARE(job.title, comments);
    QVERIFY(WaitForJob(queue, job.id));
    QCOMPARE(Jobs(queue).back().state, IPP_JSTATE_COMPLETED);
    QTRY_COMPARE_WITH_TIMEOUT(PrintNote(*form), QStringLiteral("Report printed on %1.").arg(queue),
                              30000);
    QVERIFY(presenter->PrintErrors.isEmpty());

    QString printed = output;
    if (postScript) {
      printed = dir.filePath(queue + QStringLiteral(".pdf"));
      QCOMPARE(RunTool(QStringLiteral("ps2pdf"), {output, printed}), 0);
    }
    // A4 is 595.276 x 841.890 pt; printer descriptions round it to whole points.
    const QSizeF paper = PageSize(printed);
    QVERIFY2(std::abs(paper.width() - 595.276) < 0.5 && std::abs(paper.height() - 841.89) < 0.5,
             qPrintable(QStringLiteral("%1 x %2").arg(paper.width()).arg(paper.height())));
    // The rules and the plate table bound the ink: where the page puts them.
    const QRect inkWanted = InkBox(expected, dir.filePath(queue + QStringLiteral("-expected")));
    const QRect inkPrinted = InkBox(printed, dir.filePath(queue));
    QVERIFY(inkWanted.width() > 600 && inkWanted.height() > 900);
    for (const auto& [wanted, got] :
         {std::pair{inkWanted.topLeft(), inkPrinted.topLeft()},
          std::pair{inkWanted.bottomRight(), inkPrinted.bottomRight()}}) {
      QVERIFY2((got - wanted).manhattanLength() <= 2,
               qPrintable(QStringLiteral("ink corner at %1, %2 instead of %3, %4")
                              .arg(got.x())
                              .arg(got.y())
                              .arg(wanted.x())
                              .arg(wanted.y())));
    }
    // PostScript keeps no text; the PDF keeps each word where it was.
    if (postScript) return;
    const std::vector<Word> want = PageWords(expected);
    const std::vector<Word> got = PageWords(printed);
    QVERIFY(want.size() > 300);
    QCOMPARE(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      QCOMPARE(got[i].text, want[i].text);
      QVERIFY2(got[i].x == want[i].x && got[i].y == want[i].y,
               qPrintable(QStringLiteral("%1 at %2, %3 instead of %4, %5")
                              .arg(got[i].text)
                              .arg(got[i].x)
                              .arg(got[i].y)
                              .arg(want[i].x)
                              .arg(want[i].y)));
    }
  }

  void printerFaultShowsTheErrorBox_data() {
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("message");
    QTest::newRow("queue rejecting jobs")
        << QStringLiteral("MilvastrinReject") << false
        << QStringLiteral(
               "The printer \"MilvastrinReject\" does not accept jobs: Paper jam in tray 2");
    QTest::newRow("stopped printer refusing jobs")
        << QStringLiteral("MilvastrinDisabled") << false
        << QStringLiteral(
               "The printer \"MilvastrinDisabled\" does not accept jobs: Out of service (paused)");
    QTest::newRow("printer removed after its choice")
        << QStringLiteral("MilvastrinGone") << true
        << QStringLiteral(
               "The printer \"MilvastrinGone\" is not available: The printer or class does not "
               "exist.");
  }

  void printerFaultShowsTheErrorBox() {
    QFETCH(QString, queue);
    QFETCH(bool, removed);
    QFETCH(QString, message);
    if (removed) {
      QCOMPARE(RunTool(QStringLiteral("lpadmin"), {"-p", queue, "-E", "-v", "file:///dev/null"}),
               0);
    }
    Calculate(QStringLiteral("fault"));
    SetUpPrinter(queue, true);
    QCOMPARE(form->Printer().printerName(), queue);
    if (removed) QCOMPARE(RunTool(QStringLiteral("lpadmin"), {"-x", queue}), 0);
    QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    QCOMPARE(presenter->PrintErrors, QStringList{message});
    QVERIFY(presenter->ErrorReports.isEmpty());
    QVERIFY(Jobs(queue).empty());
    QCOMPARE(dialogs->SaveRequests, 0);
  }

  // The paper chosen under Properties stays in effect through later unchanged
  // OKs, is what Properties shows, and is what the printer gets.
  void paperChosenInPropertiesIsKept() {
    Calculate(QStringLiteral("paper"));
    // Opens Properties (with the paper to choose there, if any) and presses
    // OK in both; returns the paper Properties showed.
    const auto setUp = [&](bool openProperties, const QString& choose) {
      auto shown = std::make_shared<QString>();
      dialogs->Scripts.push_back([=](QDialog& dialog) {
        if (openProperties) {
          QTimer::singleShot(0, [=] {
            auto* page = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (page == nullptr) return;
            auto* sizes = page->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            if (sizes != nullptr) {
              *shown = sizes->currentText();
              if (!choose.isEmpty()) sizes->setCurrentIndex(sizes->findText(choose));
            }
            page->accept();
          });
          dialog.findChild<QPushButton*>(QStringLiteral("properties"))->click();
        }
        dialog.accept();
        return dialog.result();
      });
      QTest::mouseClick(form->PrinterSetupBtn, Qt::LeftButton);
      return *shown;
    };
    QCOMPARE(setUp(true, QStringLiteral("A5")), QStringLiteral("A4"));
    QCOMPARE(form->Printer().pageLayout().pageSize().id(), QPageSize::A5);
    QCOMPARE(setUp(true, QString()), QStringLiteral("A5"));
    QCOMPARE(form->Printer().pageLayout().pageSize().id(), QPageSize::A5);
    setUp(false, QString());
    QCOMPARE(form->Printer().pageLayout().pageSize().id(), QPageSize::A5);

    const QString queue = QStringLiteral("MilvastrinPDF");
    const QString output = QDir(SchedulerFolder()).filePath(QStringLiteral("out/") + queue);
    QFile::remove(output);
    // A5 is smaller than the report's drawing: asked first.
    presenter->PaperAnswerGiven = MessagePresenter::PaperAnswer::PrintAnyway;
    QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    QCOMPARE(presenter->PaperQuestions.size(), 1);
    QVERIFY2(presenter->PrintErrors.isEmpty(), qPrintable(presenter->PrintErrors.join('|')));
    QVERIFY(WaitForJob(queue, Jobs(queue).back().id));
    // A5 is 419.528 x 595.276 pt.
    const QSizeF paper = PageSize(output);
    QVERIFY2(std::abs(paper.width() - 419.528) < 1 && std::abs(paper.height() - 595.276) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(paper.width()).arg(paper.height())));
  }

  void printerSetupCancelledChangesNothing() {
    form->CommentsEdit->setText(QStringLiteral("HL-60 5/3"));
    QPrinter& before = form->Printer();
    const QString name = before.printerName();
    const QPageLayout layout = before.pageLayout();
    QCOMPARE(name, QStringLiteral("MilvastrinPDF"));

    QString title, accept, documentName;
    bool copiesShown = true;
    dialogs->Scripts.push_back([&](QDialog& dialog) {
      title = dialog.windowTitle();
      auto* buttons = dialog.findChild<QDialogButtonBox*>();
      accept = buttons->button(QDialogButtonBox::Ok)->text();
      auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabs"));
      copiesShown = tabs == nullptr ||
                    tabs->indexOf(dialog.findChild<QWidget*>(QStringLiteral("copiesTab"))) >= 0;
      auto& print = static_cast<QPrintDialog&>(dialog);
      documentName = print.printer()->docName();
      // A printer with other paper margins, then "Print to file", then Cancel.
      auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
      printers->setCurrentIndex(printers->findText(QStringLiteral("MilvastrinPS")));
      printers->setCurrentIndex(printers->count() - 1);
      dialog.reject();
      return dialog.result();
    });
    QTest::mouseClick(form->PrinterSetupBtn, Qt::LeftButton);
    QCOMPARE(dialogs->ExecutedDialogs, QStringList{QStringLiteral("PrinterSetupDialog")});
    QCOMPARE(title, QStringLiteral("Printer setup"));
    QCOMPARE(accept, QStringLiteral("OK"));
    QVERIFY(!copiesShown);
    // "Print to file" proposes <folder>/<document name>.pdf: one file name.
    QCOMPARE(documentName, QStringLiteral("HL-60 5-3"));

    QCOMPARE(&form->Printer(), &before);
    QCOMPARE(form->Printer().printerName(), name);
    QCOMPARE(form->Printer().outputFormat(), QPrinter::NativeFormat);
    QVERIFY(form->Printer().pageLayout().isEquivalentTo(layout));
    QVERIFY(form->Printer().outputFileName().isEmpty());
  }

  // A job the print system took is followed until it is printed or known not
  // to be; the user hears of the latter with the printer's reason.
  void jobThatDoesNotPrintIsReported_data() {
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("error");
    QTest::newRow("failing backend")
        << QStringLiteral("MilvastrinFailing")
        << QStringLiteral(
               R"(The printer "MilvastrinFailing" did not print the report: job \d+ was aborted: )"
               R"(Printer cable unplugged)");
    QTest::newRow("stopped printer")
        << QStringLiteral("MilvastrinStopped")
        << QStringLiteral(R"(The report \(job \d+\) waits in the queue of the printer )"
                          R"("MilvastrinStopped", which is stopped: Cover open \(paused\))");
    QTest::newRow("job held")
        << QStringLiteral("MilvastrinHold")
        << QStringLiteral(
               R"(The printer "MilvastrinHold" holds the report \(job \d+\) in its queue.*)");
  }

  void jobThatDoesNotPrintIsReported() {
    QFETCH(QString, queue);
    QFETCH(QString, error);
    Calculate(QStringLiteral("followed"));
    SetUpPrinter(queue, true);
    QCOMPARE(form->Printer().printerName(), queue);
    QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    // Taken first: the window says so at once, clear of the other controls.
    QVERIFY(presenter->PrintErrors.isEmpty());
    QCOMPARE(PrintNote(*form), QStringLiteral("Report sent to %1.").arg(queue));
    QCOMPARE(ControlsUnderNote(*form), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(!presenter->PrintErrors.isEmpty(), 30000);
    RunTool(QStringLiteral("cancel"), {QStringLiteral("-a"), queue});
    QCOMPARE(presenter->PrintErrors.size(), 1);
    const QRegularExpression wanted(QRegularExpression::anchoredPattern(error));
    QVERIFY2(wanted.match(presenter->PrintErrors.front()).hasMatch(),
             qPrintable(presenter->PrintErrors.front()));
    QVERIFY(PrintNote(*form).isEmpty());
    QCOMPARE(dialogs->SaveRequests, 0);
  }

  // A print system that is down or hung: the window says so, stays
  // responsive, and offers the PDF in the documents folder.
  void unreachablePrintSystemOffersPdf_data() {
    QTest::addColumn<QString>("socket");
    QTest::addColumn<QString>("error");
    QTest::newRow("none") << QStringLiteral("none.sock")
                          << QStringLiteral(
                                 R"(The print system at .*/none\.sock cannot be reached\. )"
                                 R"(The report can be saved as a PDF file instead\.)");
    QTest::newRow("scheduler stopped")
        << QStringLiteral("stopped.sock")
        << QStringLiteral(R"(The print system at .*/stopped\.sock cannot be reached\. )"
                          R"(The report can be saved as a PDF file instead\.)");
    // The test's own scheduler, paused.
    QTest::newRow("hung") << QString()
                          << QStringLiteral(
                                 R"(The print system at .*/cups\.sock did not answer within 1 s\. )"
                                 R"(The report can be saved as a PDF file instead\.)");
  }

  void unreachablePrintSystemOffersPdf() {
    QFETCH(QString, socket);
    QFETCH(QString, error);
    const bool hung = socket.isEmpty();
    if (socket == QStringLiteral("stopped.sock"))
      QVERIFY(MakeStaleSocket(QDir(SchedulerFolder()).filePath(socket)));
    Calculate(QStringLiteral("job title"));
    form->PrintSystemTimeoutMs = 1000;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QFile::remove(pdf);
    dialogs->SaveFiles.push_back(pdf);
    bool ticked = false;
    {
      std::optional<NoPrintSystem> none;
      std::optional<PausedScheduler> paused;
      if (hung) {
        paused.emplace();
        QVERIFY(paused->Paused());
      } else {
        none.emplace(socket);
      }
      // While it waits, neither button starts a second exchange.
      bool held = false;
      const std::unique_ptr<QTimer> probe = ProbeAfter(100, [&] {
        ticked = true;
        held = !form->PrintButton->isEnabled() && !form->PrinterSetupBtn->isEnabled();
      });
      QTest::mouseClick(form->PrintButton, Qt::LeftButton);
      if (hung) {
        QVERIFY2(ticked, "the window answered no event while it waited");
        QVERIFY(held);
      }
      QVERIFY(form->PrintButton->isEnabled() && form->PrinterSetupBtn->isEnabled());

      // Printer setup does not open Qt's dialog on a hung server.
      QTest::mouseClick(form->PrinterSetupBtn, Qt::LeftButton);
      QCOMPARE(dialogs->ExecutedDialogs.isEmpty(), hung);
    }
    const QRegularExpression wanted(QRegularExpression::anchoredPattern(error));
    QVERIFY(!presenter->PrintErrors.isEmpty());
    QVERIFY2(wanted.match(presenter->PrintErrors.front()).hasMatch(),
             qPrintable(presenter->PrintErrors.front()));
    QCOMPARE(presenter->PrintErrors.size(), hung ? 2 : 1);
    QCOMPARE(dialogs->SaveRequests, 1);
    QCOMPARE(QFileInfo(dialogs->SuggestedSavePath).absolutePath(),
             QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QCOMPARE(QFileInfo(dialogs->SuggestedSavePath).fileName(),
             QStringLiteral("genesis_export.pdf"));
    QCOMPARE(form->Printer().docName(), QStringLiteral("job title"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");

    // No file chosen: nothing is written and nothing more is said.
    presenter->Clear();
    {
      const NoPrintSystem none;
      QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    }
    QCOMPARE(dialogs->SaveRequests, 2);
    QCOMPARE(presenter->PrintErrors.size(), 1);

    // Cancel in the box ends the print: no file is asked for.
    presenter->Clear();
    presenter->PrintErrorAnswer = false;
    {
      const NoPrintSystem none;
      QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    }
    QCOMPARE(presenter->PrintErrors.size(), 1);
    QCOMPARE(dialogs->SaveRequests, 2);
  }

  // A window opened before the print system came up prints on the default
  // printer it has once it runs, in the page layout chosen before.
  void windowOpenedBeforeThePrintSystemPrintsOnItsDefault() {
    {
      const NoPrintSystem none;
      form = std::make_unique<TMainForm>(*presenter, *dialogs);
      form->BootstrapSeed = 1;
      form->show();
    }
    QVERIFY(form->Printer().printerName().isEmpty());
    Calculate(QStringLiteral("late"));
    const std::vector<Job> before = Jobs(QStringLiteral("MilvastrinPDF"));
    QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    QVERIFY2(presenter->PrintErrors.isEmpty(), qPrintable(presenter->PrintErrors.join('|')));
    QCOMPARE(dialogs->SaveRequests, 0);
    QCOMPARE(form->Printer().printerName(), QStringLiteral("MilvastrinPDF"));
    QCOMPARE(form->Printer().pageLayout().pageSize().id(), QPageSize::A4);
    const std::vector<Job> after = Jobs(QStringLiteral("MilvastrinPDF"));
    QCOMPARE(after.size(), before.size() + 1);
    QCOMPARE(after.back().title, QStringLiteral("late"));
    QTRY_COMPARE_WITH_TIMEOUT(PrintNote(*form), QStringLiteral("Report printed on MilvastrinPDF."),
                              30000);
  }

  // Each queue starts from its own paper; paper too small for the report's
  // drawing is said before printing, and the answer decides what prints.
  void queuePaperIsUsedAndSmallPaperAsked_data() {
    using Answer = MessagePresenter::PaperAnswer;
    QTest::addColumn<QString>("queue");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("asked");
    // In points; empty when nothing is to print.
    QTest::addColumn<QSizeF>("paper");
    // Every word of the report on the page.
    QTest::addColumn<bool>("whole");
    const QSizeF letter(612, 792);
    const QSizeF a5(419.528, 595.276);
    QTest::newRow("Letter queue: the drawing fits")
        << QStringLiteral("MilvastrinLetter") << Answer::Cancel << false << letter << true;
    QTest::newRow("A5 queue, scaled to fit")
        << QStringLiteral("MilvastrinA5") << Answer::ScaleToFit << true << a5 << true;
    QTest::newRow("A5 queue, printed anyway")
        << QStringLiteral("MilvastrinA5") << Answer::PrintAnyway << true << a5 << false;
    QTest::newRow("A5 queue, cancelled")
        << QStringLiteral("MilvastrinA5") << Answer::Cancel << true << QSizeF() << false;
  }

  void queuePaperIsUsedAndSmallPaperAsked() {
    QFETCH(QString, queue);
    QFETCH(MessagePresenter::PaperAnswer, answer);
    QFETCH(bool, asked);
    QFETCH(QSizeF, paper);
    QFETCH(bool, whole);
    Calculate(QStringLiteral("paper of the queue"));
    // The whole report: the PDF written where no printer is installed.
    const QString expected = dir.filePath(queue + QStringLiteral("-whole.pdf"));
    {
      const NoPrintSystem none;
      dialogs->SaveFiles.push_back(expected);
      QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    }
    presenter->Clear();
    // The printer only: its paper stays the queue's.
    SetUpPrinter(queue, true);
    const QString output = QDir(SchedulerFolder()).filePath(QStringLiteral("out/") + queue);
    QFile::remove(output);
    const std::vector<Job> before = Jobs(queue);
    presenter->PaperAnswerGiven = answer;
    QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    QCOMPARE(presenter->PaperQuestions.size(), asked ? 1 : 0);
    if (asked) {
      QVERIFY2(presenter->PaperQuestions.front().contains(QStringLiteral("A5 (148 x 210 mm)")),
               qPrintable(presenter->PaperQuestions.front()));
    }
    QVERIFY2(presenter->PrintErrors.isEmpty(), qPrintable(presenter->PrintErrors.join('|')));
    const std::vector<Job> after = Jobs(queue);
    if (paper.isEmpty()) {
      QCOMPARE(after.size(), before.size());
      QVERIFY(PrintNote(*form).isEmpty());
      return;
    }
    QCOMPARE(after.size(), before.size() + 1);
    QVERIFY(WaitForJob(queue, after.back().id));
    QCOMPARE(Jobs(queue).back().state, IPP_JSTATE_COMPLETED);
    const QSizeF printed = PageSize(output);
    QVERIFY2(std::abs(printed.width() - paper.width()) < 1 &&
                 std::abs(printed.height() - paper.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(printed.width()).arg(printed.height())));
    // Scaled lines may be read in another order: the words as a set.
    QStringList want = TextWords(expected);
    QStringList got = TextWords(output);
    want.sort();
    got.sort();
    QVERIFY(want.size() > 300);
    if (whole) {
      QCOMPARE(got, want);
    } else {
      QVERIFY2(got.size() < want.size() * 9 / 10,
               qPrintable(QStringLiteral("%1 of %2 words").arg(got.size()).arg(want.size())));
    }
  }

  // "Print to file" writes through the safe writer: a full disk keeps the
  // file that was there and is said; with room the whole report is written.
  void printToFileNeverLeavesABrokenFile() {
    Calculate(QStringLiteral("to file"));
    const QString path = dir.filePath(QStringLiteral("printed-to-file.pdf"));
    const QByteArray earlier = "%PDF-1.4 an earlier report, which must stay\n";
    WriteFile(dir, QStringLiteral("printed-to-file.pdf"), earlier);
    form->Printer().setOutputFormat(QPrinter::PdfFormat);
    form->Printer().setOutputFileName(path);
    {
      const FileSizeLimit full(4096);
      QVERIFY(full.Set());
      QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    }
    QCOMPARE(presenter->PrintErrors.size(), 1);
    QVERIFY2(presenter->PrintErrors.front().startsWith(
                 QStringLiteral("Cannot write the report to %1: ").arg(path)),
             qPrintable(presenter->PrintErrors.front()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
    file.close();

    presenter->Clear();
    QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    QVERIFY2(presenter->PrintErrors.isEmpty(), qPrintable(presenter->PrintErrors.join('|')));
    const QSizeF paper = PageSize(path);
    QVERIFY2(std::abs(paper.width() - 595.276) < 0.5 && std::abs(paper.height() - 841.89) < 0.5,
             qPrintable(QStringLiteral("%1 x %2").arg(paper.width()).arg(paper.height())));
    QVERIFY(TextWords(path).size() > 300);
    QCOMPARE(dialogs->SaveRequests, 0);
  }

  // The report is of what was loaded: a plate file moved since does not
  // stop it.
  void movedPlateFileStillPrints() {
    const QString plate = dir.filePath(QStringLiteral("moved.txt"));
    QFile::remove(plate);
    QVERIFY(QFile::copy(ExamplePath("genesis_export.txt"), plate));
    Calculate(QStringLiteral("moved"), plate);
    QFile::remove(dir.filePath(QStringLiteral("moved-away.txt")));
    QVERIFY(QFile::rename(plate, dir.filePath(QStringLiteral("moved-away.txt"))));
    const QString pdf = dir.filePath(QStringLiteral("moved.pdf"));
    QFile::remove(pdf);
    dialogs->SaveFiles.push_back(pdf);
    {
      const NoPrintSystem none;
      QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    }
    // Only that there is no print system.
    QCOMPARE(presenter->PrintErrors.size(), 1);
    QVERIFY(presenter->ErrorReports.isEmpty());
    const QStringList words = TextWords(pdf);
    QVERIFY2(
        std::any_of(words.begin(), words.end(),
                    [](const QString& word) { return word.endsWith(QStringLiteral("moved.txt")); }),
        qPrintable(words.join(' ')));
  }

  // A reopened analysis prints its numbers as the Results page shows them,
  // also where the saved number rounds the other way (0.5805 read back from
  // the file, 0.580 as the run gave it).
  void reopenedAnalysisPrintsTheShownNumbers() {
    QFile example(ExamplePath("genesis_export.txt"));
    QVERIFY(example.open(QIODevice::ReadOnly));
    QByteArray text = example.readAll();
    QVERIFY(text.contains("A 0.076 0.078 0.076"));
    text.replace("A 0.076 0.078 0.076", "A 0.5800 0.5800 0.5815");
    const QString plate = WriteFile(dir, QStringLiteral("halves.txt"), text);
    Calculate(QStringLiteral("halves"), plate);
    const QString analysis = dir.filePath(QStringLiteral("halves.mva"));
    QFile::remove(analysis);
    dialogs->SaveFiles.push_back(analysis);
    QVERIFY(form->SaveAnalysisButtonClick());
    form->OpenFile(analysis);
    QVERIFY(presenter->RecalculateQuestions.isEmpty());
    const QString shown = form->ResultGrids[0]->item(1, 1)->text();
    QCOMPARE(shown, QStringLiteral("0.580 ± 0.001"));

    const QString pdf = dir.filePath(QStringLiteral("halves.pdf"));
    QFile::remove(pdf);
    dialogs->SaveFiles.push_back(pdf);
    {
      const NoPrintSystem none;
      QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    }
    const QStringList words = TextWords(pdf);
    const auto printed = [&](const QStringList& run) {
      for (qsizetype i = 0; i + run.size() <= words.size(); ++i) {
        if (words.mid(i, run.size()) == run) return true;
      }
      return false;
    };
    QVERIFY(printed({QStringLiteral("100"), QStringLiteral("0.580"), QStringLiteral("±"),
                     QStringLiteral("0.001")}));
    QVERIFY(!printed({QStringLiteral("0.581"), QStringLiteral("±"), QStringLiteral("0.001")}));
  }

  // A print system that hangs after the printer was asked (here while the
  // paper is questioned) does not freeze the window: after the deadline it
  // says so and offers the PDF.
  void hungHandOverOffersPdf() {
    const QString queue = QStringLiteral("MilvastrinA5");
    Calculate(QStringLiteral("hung hand-over"));
    SetUpPrinter(queue, true);
    form->PrintHandOverTimeoutMs = 1000;
    const QString pdf = dir.filePath(QStringLiteral("hung.pdf"));
    QFile::remove(pdf);
    dialogs->SaveFiles.push_back(pdf);
    std::optional<PausedScheduler> paused;
    bool ticked = false;
    bool held = false;
    std::unique_ptr<QTimer> probe;
    presenter->PaperAnswerGiven = MessagePresenter::PaperAnswer::ScaleToFit;
    presenter->OnPaperQuestion = [&] {
      paused.emplace();
      probe = ProbeAfter(100, [&] {
        ticked = true;
        held = !form->PrintButton->isEnabled() && !form->PrinterSetupBtn->isEnabled();
      });
    };
    QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    QVERIFY(paused && paused->Paused());
    QVERIFY2(ticked, "the window answered no event while it handed the report over");
    QVERIFY(held);
    paused.reset();
    QVERIFY(form->PrintButton->isEnabled() && form->PrinterSetupBtn->isEnabled());
    QCOMPARE(presenter->PrintErrors.size(), 1);
    const QRegularExpression wanted(QRegularExpression::anchoredPattern(
        R"(The print system at .*/cups\.sock did not take the report within 1 s; the printer )"
        R"("MilvastrinA5" may still print it later\. The report can be saved as a PDF file )"
        R"(instead\.)"));
    QVERIFY2(wanted.match(presenter->PrintErrors.front()).hasMatch(),
             qPrintable(presenter->PrintErrors.front()));
    QCOMPARE(dialogs->SaveRequests, 1);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    RunTool(QStringLiteral("cancel"), {QStringLiteral("-a"), queue});
  }

  // Last: it starts the print system anew. A scheduler that dies while the
  // job prints and comes back without it: the window says the job may not
  // have printed, not that none was sent.
  void schedulerDyingMidJobIsReported() {
    const QString queue = QStringLiteral("MilvastrinSlow");
    Calculate(QStringLiteral("lost"));
    SetUpPrinter(queue, true);
    QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    QVERIFY2(presenter->PrintErrors.isEmpty(), qPrintable(presenter->PrintErrors.join('|')));
    QCOMPARE(PrintNote(*form), QStringLiteral("Report sent to %1.").arg(queue));
    const int id = Jobs(queue).back().id;
    QTRY_VERIFY_WITH_TIMEOUT(Jobs(queue).back().state == IPP_JSTATE_PROCESSING, 30000);
    QFile pidFile(QDir(SchedulerFolder()).filePath(QStringLiteral("cupsd.pid")));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const pid_t scheduler = pidFile.readAll().trimmed().toInt();
    QVERIFY(scheduler > 0);
    QCOMPARE(kill(scheduler, SIGKILL), 0);
    QCOMPARE(RunTool(QStringLiteral(MILVASTRIN_SOURCE_DIR "/tools/test-print-system.sh"),
                     {QStringLiteral("start"), SchedulerFolder()}),
             0);
    QTRY_VERIFY_WITH_TIMEOUT(!presenter->PrintErrors.isEmpty(), 30000);
    QCOMPARE(presenter->PrintErrors,
             QStringList{QStringLiteral("The print system stopped answering while job %1 was "
                                        "printing; the report may not have printed.")
                             .arg(id)});
  }
};

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  PrepareApplication(application);
  PrintingTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "printing_test.moc"
