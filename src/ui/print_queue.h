#pragma once
// What the print system says of a printer and of the job sent to it, and
// the hand-over of the report's document. Every request opens its own connection with a deadline,
// so that it may run on any thread and a hung server cannot hold it for long.

#include <cups/http.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace milvastrin {

// Where the calling thread's print system is, and how long to wait for it.
struct PrintServer {
  std::string host;
  int port = 0;
  http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
  int timeoutMs = 5000;
};

// The calling thread's server (CUPS_SERVER, or as set with cupsSetServer).
PrintServer CurrentPrintServer(int timeoutMs);

// A paper size as the print system names it.
struct PrinterPaper {
  std::string name;
  double widthMm = 0;
  double heightMm = 0;
};

struct PrinterAnswer {
  // Empty when the print system answered; else why it could not be asked.
  std::string unreachable;
  // The server took the connection but did not answer in time (hung).
  bool silent = false;
  // The print system's default printer; empty when it has none.
  std::string defaultPrinter;
  // Empty when the printer exists and accepts jobs; else the reason, with
  // the printer's own message where it gives one.
  std::string refusal;
  // The paper the printer's queue starts from; none when it names none.
  std::optional<PrinterPaper> defaultPaper;
};

// The answer of a server that took no answer within the deadline.
PrinterAnswer SilentAnswer(const PrintServer& server);

// Asks about the printer (its name may carry an instance after a "/"); with
// no name, about the default printer.
PrinterAnswer AskPrinter(const PrintServer& server, const std::string& printer);

struct Submission {
  // The print system's id of the job; 0 when it did not take the job.
  int job = 0;
  // Empty when the job was taken; else why not.
  std::string failure;
};

using PrintOptions = std::vector<std::pair<std::string, std::string>>;

// Hands a PDF document to the printer as one job with the given title and
// options (IPP names and values).
Submission SubmitPdf(const PrintServer& server, const std::string& printer,
                     const std::string& title, const std::string& pdf, const PrintOptions& options);

// The PWG name of the paper of that size, as the media option takes it;
// empty when the print system knows no such size.
std::string MediaName(double widthMm, double heightMm);

struct JobProgress {
  // Unknown: the print system could not be asked; Missing: it no longer
  // knows the job.
  enum class Stage { Unknown, Busy, Printed, NotPrinted, Missing };
  Stage stage = Stage::Unknown;
  // For Printed and NotPrinted: what to tell the user.
  std::string text;
};

// Where the job on the printer is: Busy while it waits or prints on a
// working printer, NotPrinted when it was aborted, cancelled or held or waits
// on a stopped printer.
JobProgress AskJobProgress(const PrintServer& server, const std::string& printer, int job);

}  // namespace milvastrin
