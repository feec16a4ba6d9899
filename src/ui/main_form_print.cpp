// "Print" and "Printer setup".

#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "import/plate_file.h"
#include "output/report.h"
#include "qtcanvas/report_export.h"
#include "ui/main_form.h"
#include "ui/print_queue.h"
#include "ui/printer_choice.h"

namespace milvastrin {

void TMainForm::PrintButtonClick() {
  ReportData report;
  report.plate = state_.plate;
  report.settings = SettingsFromControls();
  report.controls = state_.controls;
  report.results = state_.results;
  report.testInfo = TestInfoFromControls();

  // With no printer installed there is nothing to print on: the same page
  // goes into a PDF file the user names.
  const bool toPdf =
      QPrinterInfo::availablePrinters().isEmpty() && printer_->outputFileName().isEmpty();
  QString pdfPath;
  if (toPdf) {
    const QString suggested =
        QFileInfo(QString::fromStdString(state_.plate.LoadedFileName)).completeBaseName() +
        QStringLiteral(".pdf");
    pdfPath = dialogs_.GetSaveFileName(this, QStringLiteral("Save report as PDF"), suggested,
                                       QStringLiteral("PDF files (*.pdf)"));
    if (pdfPath.isEmpty()) return;
  }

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
    if (toPdf) {
      WriteReportPdf(pdfPath.toStdString(), report, context);
    } else if (printer_->outputFormat() == QPrinter::NativeFormat) {
      const std::string queue = printer_->printerName().toStdString();
      if (const std::string refusal = PrinterRefusal(queue); !refusal.empty())
        throw std::runtime_error(refusal);
      const int lastJob = LastJobId(queue);
      DrawReportOnDevice(*printer_, report, context);
      if (const std::string failure = JobFailure(queue, lastJob); !failure.empty())
        throw std::runtime_error(failure);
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
  // Qt's dialog changes its printer while the user chooses, also when the
  // choice is then cancelled.
  std::unique_ptr<QPrinter> choice = CopyPrinter(*printer_);
  choice->setDocName(DocumentFileName(CommentsEdit->text()));
  QPrintDialog dialog(choice.get(), this);
  dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
  MakeSetupDialog(dialog);
  if (dialogs_.Exec(dialog) == QDialog::Accepted) printer_ = std::move(choice);
}

}  // namespace milvastrin
