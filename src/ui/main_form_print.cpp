// "Print" and "Printer setup".

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "output/report.h"
#include "output/report_paper.h"
#include "output/safe_file.h"
#include "qtcanvas/byte_view.h"
#include "qtcanvas/report_export.h"
#include "ui/main_form.h"
#include "ui/off_thread.h"
#include "ui/paper_choice.h"
#include "ui/print_job_watch.h"
#include "ui/print_note.h"
#include "ui/print_queue.h"
#include "ui/printer_choice.h"

namespace milvastrin {
namespace {

// The print system's answer, asked off the window's thread: a hung server
// must not freeze the window.
PrinterAnswer AskResponsively(const PrintServer& server, const std::string& printer) {
  std::optional<PrinterAnswer> answer = WaitOffThread<PrinterAnswer>(
      [server, printer] { return AskPrinter(server, printer); }, server.timeoutMs);
  return answer ? *answer : SilentAnswer(server);
}

// The window answers events while it waits for the print system: neither
// button may start a second exchange meanwhile.
class ButtonsHeld {
 public:
  ButtonsHeld(QPushButton& print, QPushButton& setup)
      : print_(print), setup_(setup), printWas_(print.isEnabled()), setupWas_(setup.isEnabled()) {
    print_.setEnabled(false);
    setup_.setEnabled(false);
  }
  ~ButtonsHeld() {
    print_.setEnabled(printWas_);
    setup_.setEnabled(setupWas_);
  }
  ButtonsHeld(const ButtonsHeld&) = delete;
  ButtonsHeld& operator=(const ButtonsHeld&) = delete;

 private:
  QPushButton& print_;
  QPushButton& setup_;
  bool printWas_;
  bool setupWas_;
};

// The printer's choices that a job takes as options: paper, sides, colour.
PrintOptions PrintOptionsFor(const QPrinter& printer) {
  PrintOptions options;
  const QPageLayout layout = printer.pageLayout();
  const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
  if (const std::string media = MediaName(paper.width(), paper.height()); !media.empty())
    options.emplace_back("media", media);
  // The page is the paper, corner to corner: nothing is to be moved or scaled.
  options.emplace_back("print-scaling", "none");
  switch (printer.duplex()) {
    case QPrinter::DuplexNone:
      break;
    case QPrinter::DuplexShortSide:
      options.emplace_back("sides", "two-sided-short-edge");
      break;
    case QPrinter::DuplexAuto:
    case QPrinter::DuplexLongSide:
      options.emplace_back("sides", "two-sided-long-edge");
      break;
  }
  if (printer.colorMode() == QPrinter::GrayScale)
    options.emplace_back("print-color-mode", "monochrome");
  return options;
}

// Choosing a printer resets the page layout to the printer's defaults.
void UsePrinter(QPrinter& printer, const QString& name) {
  const QPageLayout layout = printer.pageLayout();
  printer.setPrinterName(name);
  printer.setPageLayout(layout);
}

}  // namespace

QString TMainForm::AskReportPdfPath() {
  const QString base =
      QFileInfo(QString::fromStdString(state_.plate.LoadedFileName)).completeBaseName() +
      QStringLiteral(".pdf");
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return dialogs_.GetSaveFileName(this, QStringLiteral("Save report as PDF"),
                                  QDir(folder).filePath(base), QStringLiteral("PDF files (*.pdf)"));
}

void TMainForm::PrintButtonClick() {
  const PrintServer server = CurrentPrintServer(PrintSystemTimeoutMs);
  const bool toFile =
      printer_->outputFormat() != QPrinter::NativeFormat && !printer_->outputFileName().isEmpty();
  QString pdfPath;
  std::optional<PrinterPaper> queuePaper;
  if (!toFile) {
    const std::string chosen = printer_->outputFormat() == QPrinter::NativeFormat
                                   ? printer_->printerName().toStdString()
                                   : std::string();
    const PrinterAnswer answer = [&] {
      const ButtonsHeld held(*PrintButton, *PrinterSetupBtn);
      return AskResponsively(server, chosen);
    }();
    if (!answer.unreachable.empty()) {
      if (!presenter_.ShowPrintError(
              QString::fromStdString(answer.unreachable) +
              QStringLiteral(". The report can be saved as a PDF file instead.")))
        return;
      pdfPath = AskReportPdfPath();
      if (pdfPath.isEmpty()) return;
    } else if (chosen.empty() && answer.defaultPrinter.empty()) {
      // No printer installed: the same page goes into a PDF file.
      pdfPath = AskReportPdfPath();
      if (pdfPath.isEmpty()) return;
    } else if (!answer.refusal.empty()) {
      presenter_.ShowPrintError(QString::fromStdString(answer.refusal));
      return;
    } else {
      // A window opened before the print system came up has no printer yet.
      if (chosen.empty()) UsePrinter(*printer_, QString::fromStdString(answer.defaultPrinter));
      queuePaper = answer.defaultPaper;
    }
  }

  ReportData report = ReportOfWindow();
  AnalysisContext context;
  context.ReportMessage = [this](MessageKind kind, const std::string& text) {
    presenter_.ShowMessage(kind, QString::fromStdString(text));
  };
  printer_->setDocName(CommentsEdit->text());
  try {
    if (!pdfPath.isEmpty()) {
      WriteReportPdf(pdfPath.toStdString(), report, context);
    } else {
      // The queue's own paper unless the user chose one in Printer setup.
      if (queuePaper && !paperChosen_) {
        printer_->setPageSize(QPageSize(QSizeF(queuePaper->widthMm, queuePaper->heightMm),
                                        QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
      }
      std::optional<ReportPaper> paper = ReportPaperFor(*printer_);
      if (!paper) return;
      // Painted here, on the window's thread, in memory: only the bytes go on.
      const QByteArray pdf = ReportPdf(report, context, *paper);
      if (toFile) {
        WriteFileSafely(printer_->outputFileName().toStdString(), "report", ByteView(pdf));
      } else if (!HandOverReport(server, pdf, report, context)) {
        return;
      }
    }
  } catch (const std::exception& error) {
    presenter_.ShowPrintError(QString::fromUtf8(error.what()));
    return;
  }
  // The report's control statistics flag outliers as a calculation does.
  state_.plate = report.plate;
}

ReportData TMainForm::ReportOfWindow() const {
  ReportData report;
  report.plate = state_.plate;
  report.settings = SettingsFromControls();
  report.controls = state_.controls;
  report.results = state_.results;
  report.testInfo = TestInfoFromControls();
  report.layout = state_.layout;
  report.growth = growth_;
  // The time the file had when it was loaded (or saved in the analysis):
  // the report is of what was loaded, also when the file has moved since.
  report.fileModificationTime = source_.ModificationTime;
  // The numbers as the Results page shows them.
  report.shownGrids = shownGrids_;
  report.shownControls = shownControls_;
  return report;
}

std::optional<ReportPaper> TMainForm::ReportPaperFor(const QPrinter& printer) {
  const QPageLayout layout = printer.pageLayout();
  ReportPaper paper{layout.pageSize(), layout.orientation(), 1.0};
  const QRectF sheet = QPageLayout(paper.size, paper.orientation, QMarginsF()).fullRectPoints();
  const std::optional<double> scale = ReportScaleForPaper(sheet.width(), sheet.height());
  if (!scale) return paper;
  const QSizeF millimetres = QPageLayout(paper.size, paper.orientation, QMarginsF())
                                 .fullRect(QPageLayout::Millimeter)
                                 .size();
  const QString text =
      QStringLiteral(
          "The report is drawn for A4 paper; the paper chosen, %1 (%2 x %3 mm), is smaller, so "
          "part of the report would be cut off.\n\nScale the page to fit the paper (%4 %), print "
          "it anyway, or cancel?")
          .arg(paper.size.name())
          .arg(qRound(millimetres.width()))
          .arg(qRound(millimetres.height()))
          .arg(qRound(*scale * 100));
  switch (presenter_.AskPaperTooSmall(text)) {
    case MessagePresenter::PaperAnswer::ScaleToFit:
      paper.scale = *scale;
      return paper;
    case MessagePresenter::PaperAnswer::PrintAnyway:
      return paper;
    case MessagePresenter::PaperAnswer::Cancel:
      break;
  }
  return std::nullopt;
}

bool TMainForm::HandOverReport(const PrintServer& server, const QByteArray& pdf, ReportData& report,
                               const AnalysisContext& context) {
  const QString queue = printer_->printerName();
  PrintServer handOver = server;
  handOver.timeoutMs = PrintHandOverTimeoutMs;
  // The job runs on a thread of its own and may outlive the wait: it owns
  // copies of all it uses.
  std::function<Submission()> submit =
      [handOver, queue = queue.toStdString(), title = CommentsEdit->text().toStdString(),
       document = std::string(ByteView(pdf)), options = PrintOptionsFor(*printer_)] {
        return SubmitPdf(handOver, queue, title, document, options);
      };
  std::optional<Submission> sent;
  {
    const ButtonsHeld held(*PrintButton, *PrinterSetupBtn);
    ShowPrintNote(*MainPageControl, QStringLiteral("Sending the report to %1...").arg(queue));
    sent = WaitOffThread<Submission>(std::move(submit), PrintHandOverTimeoutMs);
    ShowPrintNote(*MainPageControl, QString());
  }
  if (!sent) {
    if (!presenter_.ShowPrintError(
            QStringLiteral("The print system at %1 did not take the report within %2 s; the "
                           "printer \"%3\" may still print it later. The report can be saved as "
                           "a PDF file instead.")
                .arg(QString::fromStdString(server.host))
                .arg((PrintHandOverTimeoutMs + 999) / 1000)
                .arg(queue)))
      return false;
    const QString path = AskReportPdfPath();
    if (path.isEmpty()) return false;
    WriteReportPdf(path.toStdString(), report, context);
    return true;
  }
  if (!sent->failure.empty()) throw std::runtime_error(sent->failure);
  ShowPrintNote(*MainPageControl, QStringLiteral("Report sent to %1.").arg(queue));
  new PrintJobWatch(this, server, queue.toStdString(), sent->job,
                    [this](const JobProgress& progress) {
                      const QString text = QString::fromStdString(progress.text);
                      if (progress.stage == JobProgress::Stage::Printed) {
                        ShowPrintNote(*MainPageControl, text);
                      } else {
                        ShowPrintNote(*MainPageControl, QString());
                        presenter_.ShowPrintError(text);
                      }
                    });
  return true;
}

void TMainForm::BitBtn1Click() {
  // Qt's dialog lists the printers on the window's thread: a server that
  // takes no answer would freeze the window.
  const PrinterAnswer answer = [&] {
    const ButtonsHeld held(*PrintButton, *PrinterSetupBtn);
    return AskResponsively(CurrentPrintServer(PrintSystemTimeoutMs), {});
  }();
  if (answer.silent) {
    presenter_.ShowPrintError(QString::fromStdString(answer.unreachable) + QStringLiteral("."));
    return;
  }
  // Qt's dialog changes its printer while the user chooses, also when the
  // choice is then cancelled.
  std::unique_ptr<QPrinter> choice = CopyPrinter(*printer_);
  choice->setDocName(DocumentFileName(CommentsEdit->text()));
  QPrintDialog dialog(choice.get(), this);
  dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
  MakeSetupDialog(dialog);
  const KeepPaper paper(dialog, choice->pageLayout());
  if (dialogs_.Exec(dialog) != QDialog::Accepted) return;
  paper.Restore(*choice);
  paperChosen_ = paperChosen_ || paper.PaperChosen();
  printer_ = std::move(choice);
}

}  // namespace milvastrin
