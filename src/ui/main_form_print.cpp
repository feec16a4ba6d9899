// "Print" and "Printer setup".

#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <exception>

#include "import/plate_file.h"
#include "output/report.h"
#include "qtcanvas/report_export.h"
#include "ui/main_form.h"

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
    // The file time is read now: a file gone since the load ends the print.
    // An opened analysis needs no plate file: its saved time stands.
    report.fileModificationTime = analysisPath_.isEmpty()
                                      ? FileModificationTime(state_.plate.LoadedFileName)
                                      : source_.ModificationTime;
    if (toPdf) {
      WriteReportPdf(pdfPath.toStdString(), report, context);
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
  QPrintDialog dialog(printer_.get(), this);
  dialog.setWindowTitle(QStringLiteral("Printer setup"));
  dialogs_.Exec(dialog);
}

}  // namespace milvastrin
