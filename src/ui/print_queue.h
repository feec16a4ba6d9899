#pragma once
// What the print system says of a printer and of the job sent to it. Qt
// hands the job over without reporting the answer, so the window asks before
// and after. Every question opens its own connection with a deadline, so
// that it may run on any thread and a hung server cannot hold it for long.

#include <cups/http.h>

#include <string>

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
  // The highest id among this user's jobs on the printer, 0 when none.
  int lastJob = 0;
};

// The answer of a server that took no answer within the deadline.
PrinterAnswer SilentAnswer(const PrintServer& server);

// Asks about the printer (its name may carry an instance after a "/"); with
// no name, about the default printer.
PrinterAnswer AskPrinter(const PrintServer& server, const std::string& printer);

// Called right after Qt handed a job over on this thread: empty when the
// print system took it; else why not.
std::string SubmissionFailure(const std::string& printer);

struct JobProgress {
  enum class Stage { Unknown, Busy, Printed, NotPrinted };
  Stage stage = Stage::Unknown;
  // For Printed and NotPrinted: what to tell the user.
  std::string text;
};

// Where this user's first job newer than lastJobBefore on the printer is:
// Busy while it waits or prints on a working printer, NotPrinted when it was
// aborted, cancelled or held or waits on a stopped printer.
JobProgress AskJobProgress(const PrintServer& server, const std::string& printer,
                           int lastJobBefore);

}  // namespace milvastrin
