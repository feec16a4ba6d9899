// "Print" and "Printer setup".

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "import/plate_file.h"
#include "output/report.h"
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
  int lastJob = 0;
  if (!toFile) {
    const std::string chosen = printer_->outputFormat() == QPrinter::NativeFormat
                                   ? printer_->printerName().toStdString()
                                   : std::string();
    const PrinterAnswer answer = [&] {
      const ButtonsHeld held(*PrintButton, *PrinterSetupBtn);
      return AskResponsively(server, chosen);
    }();
    if (!answer.unreachable.empty()) {
      presenter_.ShowPrintError(QString::fromStdString(answer.unreachable) +
                                QStringLiteral(". The report can be saved as a PDF file instead."));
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
      lastJob = answer.lastJob;
    }
  }

  ReportData report;
  report.plate = state_.plate;
  report.settings = SettingsFromControls();
  report.controls = state_.controls;
  report.results = state_.results;
  report.testInfo = TestInfoFromControls();
  report.layout = state_.layout;
  report.growth = growth_;

  AnalysisContext context;
  context.ReportMessage = [this](MessageKind kind, const std::string& text) {
    presenter_.ShowMessage(kind, QString::fromStdString(text));
  };
  try {
    printer_->setDocName(CommentsEdit->text());
    printer_->setResolution(600);
    // The layout's coordinates start at the paper's corner, as in the PDF;
    // what falls outside the printable area is lost, nothing is moved.
    printer_->setFullPage(true);
    // The file time is read now: a file gone since the load ends the print.
    // An opened analysis needs no plate file: its saved time stands.
    report.fileModificationTime = analysisPath_.isEmpty()
                                      ? FileModificationTime(state_.plate.LoadedFileName)
                                      : source_.ModificationTime;
    if (!pdfPath.isEmpty()) {
      WriteReportPdf(pdfPath.toStdString(), report, context);
    } else if (printer_->outputFormat() == QPrinter::NativeFormat) {
      const std::string queue = printer_->printerName().toStdString();
      DrawReportOnDevice(*printer_, report, context);
      if (const std::string failure = SubmissionFailure(queue); !failure.empty())
        throw std::runtime_error(failure);
      ShowPrintNote(*MainPanel, QStringLiteral("Report sent to %1.").arg(printer_->printerName()));
      new PrintJobWatch(this, server, queue, lastJob, [this](const JobProgress& progress) {
        const QString text = QString::fromStdString(progress.text);
        if (progress.stage == JobProgress::Stage::Printed) {
          ShowPrintNote(*MainPanel, text);
        } else {
          ShowPrintNote(*MainPanel, QString());
          presenter_.ShowPrintError(text);
        }
      });
    } else {
      DrawReportOnDevice(*printer_, report, context);
    }
  } catch (const std::exception& error) {
    presenter_.ShowPrintError(QString::fromUtf8(error.what()));
    return;
  }
  // The report's control statistics flag outliers as a calculation does.
  state_.plate = report.plate;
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
  printer_ = std::move(choice);
}

}  // namespace milvastrin
