#pragma once
// The printer the report goes to, as "Printer setup" chooses it: the dialog
// works on a copy, which replaces the window's printer only on OK.

#include <QString>
#include <memory>

class QPrintDialog;
class QPrinter;

namespace milvastrin {

// A new printer with the choices of the given one: printer or output file,
// page layout, colour, duplex, full page, resolution and document name.
std::unique_ptr<QPrinter> CopyPrinter(const QPrinter& printer);

// The document name the print system builds file names from ("Print to
// file" proposes it): the job title with its "/" replaced, so that it names
// one file.
QString DocumentFileName(const QString& title);

// Turns the system's print dialog into a printer and page set-up: titled
// "Printer setup", accepted with "OK", without copies or page ranges.
void MakeSetupDialog(QPrintDialog& dialog);

}  // namespace milvastrin
