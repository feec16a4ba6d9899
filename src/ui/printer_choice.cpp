/*
 * Helpers for a printer set-up dialog. CopyPrinter makes a separate high-resolution printer with
 * another printer's settings, so the dialog can work on a copy. DocumentFileName turns a job title
 * into one file name. MakeSetupDialog trims Qt's print dialog down to printer and page choices.
 */
#include "ui/printer_choice.h"

#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>

namespace milvastrin {

std::unique_ptr<QPrinter> CopyPrinter(const QPrinter& printer) {
  // The copy is always made HighResolution, but the source's own resolution is still applied
  // further down.
  auto copy = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // The printer first: choosing one resets the page layout to its defaults.
  if (printer.outputFormat() == QPrinter::NativeFormat) {
    copy->setPrinterName(printer.printerName());
  } else {
    // Any source that is not native, PDF included, becomes a PDF printer writing to the same file.
    copy->setOutputFormat(QPrinter::PdfFormat);
    copy->setOutputFileName(printer.outputFileName());
  }
  copy->setPageLayout(printer.pageLayout());
  copy->setColorMode(printer.colorMode());
  copy->setDuplex(printer.duplex());
  copy->setFullPage(printer.fullPage());
  copy->setResolution(printer.resolution());
  copy->setDocName(printer.docName());
  return copy;
}

QString DocumentFileName(const QString& title) {
  QString name = title;
  // Only '/' is replaced; for example "Plate 1/2" becomes "Plate 1-2".
  name.replace(QLatin1Char('/'), QLatin1Char('-'));
  return name;
}

void MakeSetupDialog(QPrintDialog& dialog) {
  dialog.setWindowTitle(QStringLiteral("Printer setup"));
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  // Each lookup is checked, so a dialog without this button box, button or tab is left as it is.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
  }
  // The copies and page range tab of Qt's own dialog; the options tab (colour,
  // duplex) stays.
  auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabs"));
  auto* copies = dialog.findChild<QWidget*>(QStringLiteral("copiesTab"));
  if (tabs != nullptr && copies != nullptr) tabs->removeTab(tabs->indexOf(copies));
}

}  // namespace milvastrin
