/*
 * Talks to the CUPS server over IPP. AskPrinter finds the default printer, whether the chosen
 * printer exists and accepts jobs, and its default paper. SubmitPdf creates a job and streams the
 * PDF to it in chunks. AskJobProgress finds the job in the printer's job list and turns its state,
 * with the printer's, into a JobProgress. Each public call opens its own Connection with the
 * server's deadline and closes it on return. A "/instance" suffix is split off by SplitInstance:
 * requests go to the base name, and the instance only selects saved options or a destination
 * lookup.
 */
#include "ui/print_queue.h"

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace milvastrin {
namespace {

struct DestName {
  std::string name;
  std::string instance;
};

// "office/duplex" gives {"office", "duplex"}, "office" gives {"office", ""}; only the first slash
// splits.
DestName SplitInstance(const std::string& printer) {
  const auto slash = printer.find('/');
  if (slash == std::string::npos) return {printer, {}};
  return {printer.substr(0, slash), printer.substr(slash + 1)};
}

std::string Quoted(const std::string& printer) { return "The printer \"" + printer + "\""; }

// Prefers the library's last message; when that is null or empty, uses the text of the last status
// code.
std::string LastErrorText() {
  const char* text = cupsLastErrorString();
  return text != nullptr && *text != '\0' ? text : ippErrorString(cupsLastError());
}

// A wait that passes the deadline ends the request instead of waiting again.
int GiveUp(http_t*, void*) { return 0; }

struct Connection {
  http_t* http = nullptr;
  explicit Connection(const PrintServer& server) {
    // A blocking connect bounded by timeoutMs; on failure http stays null and each caller checks
    // it.
    http = httpConnect2(server.host.c_str(), server.port, nullptr, AF_UNSPEC, server.encryption, 1,
                        server.timeoutMs, nullptr);
    // Every later wait is bounded too: 5000 ms becomes 5.0 s, and GiveUp ends the wait instead of
    // retrying.
    if (http != nullptr) httpSetTimeout(http, server.timeoutMs / 1000.0, GiveUp, nullptr);
  }
  // Closes the connection on every return path of the calling request.
  ~Connection() { httpClose(http); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
};

using Response = std::unique_ptr<ipp_t, decltype(&ippDelete)>;

Response Ask(http_t* http, ipp_t* request) {
  // cupsDoRequest takes the request and frees it; the response, possibly null, is freed with
  // ippDelete.
  return Response(cupsDoRequest(http, request, "/"), &ippDelete);
}

// The first value of the attribute under any tag; empty when the attribute is missing.
std::string Text(ipp_t* response, const char* name) {
  ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO);
  const char* text = attribute != nullptr ? ippGetString(attribute, 0, nullptr) : nullptr;
  return text != nullptr ? text : "";
}

// The keywords, "none" left out, joined with ", ".
std::string Keywords(ipp_t* response, const char* name) {
  ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_KEYWORD);
  std::string joined;
  // A missing attribute gives an empty text; ["media-empty", "none"] gives "media-empty".
  for (int i = 0; attribute != nullptr && i < ippGetCount(attribute); ++i) {
    const char* word = ippGetString(attribute, i, nullptr);
    if (word == nullptr || std::string(word) == "none") continue;
    if (!joined.empty()) joined += ", ";
    joined += word;
  }
  return joined;
}

// The request asks only for the listed attributes; Ask takes it over and frees it.
ipp_t* RequestOn(ipp_op_t operation, const char* uriName, const std::string& uri,
                 const std::vector<const char*>& attributes) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri.c_str());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(attributes.size()), nullptr, attributes.data());
  return request;
}

struct PrinterState {
  bool known = false;
  bool stopped = false;
  // The printer's message and its reasons, as one text; empty when it has
  // neither.
  std::string why;
};

PrinterState AskPrinterState(http_t* http, const std::string& name) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0,
                   "/printers/%s", name.c_str());
  const Response response =
      Ask(http, RequestOn(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", uri,
                          {"printer-state", "printer-state-message", "printer-state-reasons"}));
  // No response, or a status beyond the success range, gives the default state with known left
  // false.
  if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) return {};
  PrinterState state;
  state.known = true;
  // Only a stopped printer counts as stopped; idle and processing count as working.
  state.stopped = ippGetInteger(ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM),
                                0) == IPP_PSTATE_STOPPED;
  const std::string message = Text(response.get(), "printer-state-message");
  const std::string reasons = Keywords(response.get(), "printer-state-reasons");
  state.why = message;
  // "Out of paper" with media-empty gives "Out of paper (media-empty)"; with no message it gives
  // "(media-empty)".
  if (!reasons.empty()) state.why += (message.empty() ? "" : " ") + ("(" + reasons + ")");
  return state;
}

struct JobList {
  cups_job_t* jobs = nullptr;
  int count = 0;
  JobList(http_t* http, const std::string& name) {
    // Asks for this user's jobs, finished ones included, so a completed or cancelled job is still
    // found; a negative count marks a failed request.
    count = cupsGetJobs2(http, &jobs, name.c_str(), 1, CUPS_WHICHJOBS_ALL);
  }
  ~JobList() { cupsFreeJobs(count, jobs); }
  JobList(const JobList&) = delete;
  JobList& operator=(const JobList&) = delete;
};

// The job's own message: why the printer gave it up, where it says so.
std::string JobMessage(http_t* http, int id) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0,
                   "/jobs/%d", id);
  const Response response = Ask(
      http, RequestOn(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", uri, {"job-printer-state-message"}));
  return response ? Text(response.get(), "job-printer-state-message") : "";
}

}  // namespace

// Copies the calling thread's settings, so a request made on another thread connects to the same
// server.
PrintServer CurrentPrintServer(int timeoutMs) {
  PrintServer server;
  server.host = cupsServer();
  server.port = ippPort();
  server.encryption = cupsEncryption();
  server.timeoutMs = timeoutMs;
  return server;
}

PrinterAnswer SilentAnswer(const PrintServer& server) {
  PrinterAnswer answer;
  // Seconds are rounded up: 5000 ms gives 5, 5001 ms gives 6.
  answer.unreachable = "The print system at " + server.host + " did not answer within " +
                       std::to_string((server.timeoutMs + 999) / 1000) + " s";
  answer.silent = true;
  return answer;
}

PrinterAnswer AskPrinter(const PrintServer& server, const std::string& printer) {
  PrinterAnswer answer;
  const Connection connection(server);
  if (connection.http == nullptr) {
    // The library closes the socket of a failed connection, and errno then
    // tells of the close, not of the connection.
    answer.unreachable = "The print system at " + server.host + " cannot be reached";
    return answer;
  }
  // The default's lookup is the first request: a server that does not
  // answer it is not asked again.
  if (cups_dest_t* fallback = cupsGetNamedDest(connection.http, nullptr, nullptr)) {
    // Written as "name/instance", the same form SplitInstance takes apart.
    answer.defaultPrinter = fallback->name;
    if (fallback->instance != nullptr)
      answer.defaultPrinter += "/" + std::string(fallback->instance);
    cupsFreeDests(1, fallback);
  } else if (cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
    // Any failure other than "not found" counts as a hung server; "not found" only means there is
    // no default.
    return SilentAnswer(server);
  }
  const std::string chosen = printer.empty() ? answer.defaultPrinter : printer;
  // With no printer given and no default, the answer carries no refusal and no paper.
  if (chosen.empty()) return answer;
  const DestName dest = SplitInstance(chosen);
  cups_dest_t* found = cupsGetNamedDest(connection.http, dest.name.c_str(),
                                        dest.instance.empty() ? nullptr : dest.instance.c_str());
  if (found == nullptr) {
    answer.refusal = Quoted(chosen) + " is not available: " + LastErrorText();
    return answer;
  }
  const char* accepting =
      cupsGetOption("printer-is-accepting-jobs", found->num_options, found->options);
  // Only an explicit "false" refuses; a missing option counts as accepting.
  const bool refuses = accepting != nullptr && std::string(accepting) == "false";
  // The queue's "media-default" (the library's own media default answers
  // from the locale, not from the queue).
  if (cups_dinfo_t* info = cupsCopyDestInfo(connection.http, found)) {
    ipp_attribute_t* media = cupsFindDestDefault(connection.http, found, info, "media");
    const char* name = media != nullptr ? ippGetString(media, 0, nullptr) : nullptr;
    const pwg_media_t* size = name != nullptr ? pwgMediaForPWG(name) : nullptr;
    if (size != nullptr && size->width > 0 && size->length > 0)
      answer.defaultPaper = PrinterPaper{name, size->width / 100.0, size->length / 100.0};
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, found);
  if (refuses) {
    // Only the base name is needed here, so the destination could be freed before this call.
    std::string reason = AskPrinterState(connection.http, dest.name).why;
    if (reason.empty()) reason = "it was set to reject them";
    answer.refusal = Quoted(chosen) + " does not accept jobs: " + reason;
  }
  return answer;
}

Submission SubmitPdf(const PrintServer& server, const std::string& printer,
                     const std::string& title, const std::string& pdf,
                     const PrintOptions& options) {
  const Connection connection(server);
  if (connection.http == nullptr)
    return {0, "The print system at " + server.host + " cannot be reached"};
  const DestName dest = SplitInstance(printer);
  cups_option_t* chosen = nullptr;
  int count = 0;
  // The caller's options go first; the instance's saved options then fill only the names still
  // missing.
  for (const auto& [name, value] : options)
    count = cupsAddOption(name.c_str(), value.c_str(), count, &chosen);
  // An instance is the printer with the user's saved options.
  if (!dest.instance.empty()) {
    if (cups_dest_t* found =
            cupsGetNamedDest(connection.http, dest.name.c_str(), dest.instance.c_str())) {
      for (int i = 0; i < found->num_options; ++i) {
        const cups_option_t& option = found->options[i];
        if (cupsGetOption(option.name, count, chosen) == nullptr)
          count = cupsAddOption(option.name, option.value, count, &chosen);
      }
      cupsFreeDests(1, found);
    }
  }
  // The job goes to the base name; the instance acts only through the options merged above.
  const int job = cupsCreateJob(connection.http, dest.name.c_str(), title.c_str(), count, chosen);
  cupsFreeOptions(count, chosen);
  if (job == 0) return {0, Quoted(printer) + " refused the job: " + LastErrorText()};
  // The job id is kept in the failure, since the job already exists on the server.
  const auto failed = [&] {
    return Submission{job, Quoted(printer) + " did not take the report (job " +
                               std::to_string(job) + "): " + LastErrorText()};
  };
  // The final argument marks this as the last document of the job.
  if (cupsStartDocument(connection.http, dest.name.c_str(), job, title.c_str(), CUPS_FORMAT_PDF,
                        1) != HTTP_STATUS_CONTINUE)
    return failed();
  // A 150 KiB PDF is written as 64, 64 and 22 KiB; an empty one skips the loop.
  constexpr std::size_t kChunk = 64 * 1024;
  for (std::size_t at = 0; at < pdf.size(); at += kChunk) {
    if (cupsWriteRequestData(connection.http, pdf.data() + at, std::min(kChunk, pdf.size() - at)) !=
        HTTP_STATUS_CONTINUE) {
      // Ends the open document request before the failure is returned.
      cupsFinishDocument(connection.http, dest.name.c_str());
      return failed();
    }
  }
  // A status beyond the success range means the document was not taken.
  if (cupsFinishDocument(connection.http, dest.name.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE)
    return failed();
  return {job, {}};
}

std::string MediaName(double widthMm, double heightMm) {
  // Millimetres are rounded to hundredths: 210 by 297 becomes 21000 by 29700.
  const pwg_media_t* media = pwgMediaForSize(static_cast<int>(std::lround(widthMm * 100)),
                                             static_cast<int>(std::lround(heightMm * 100)));
  return media != nullptr && media->pwg != nullptr ? media->pwg : "";
}

JobProgress AskJobProgress(const PrintServer& server, const std::string& printer, int id) {
  const Connection connection(server);
  // An unreachable server or a failed list gives Unknown, the default stage.
  if (connection.http == nullptr) return {};
  const std::string name = SplitInstance(printer).name;
  const JobList list(connection.http, name);
  if (list.count < 0) return {};
  const cups_job_t* job = nullptr;
  for (int i = 0; i < list.count; ++i) {
    if (list.jobs[i].id == id) job = &list.jobs[i];
  }
  // A job absent from the list, finished jobs included, is Missing.
  if (job == nullptr) return {JobProgress::Stage::Missing, {}};
  const std::string number = "job " + std::to_string(job->id);
  switch (job->state) {
    // Completed, cancelled and aborted are final states and need no printer query.
    case IPP_JSTATE_COMPLETED:
      return {JobProgress::Stage::Printed, "Report printed on " + printer + "."};
    case IPP_JSTATE_CANCELED:
      return {JobProgress::Stage::NotPrinted,
              Quoted(printer) + " did not print the report: " + number + " was cancelled."};
    case IPP_JSTATE_ABORTED: {
      std::string why = JobMessage(connection.http, job->id);
      // Without a job message, the printer's own message and reasons are used.
      if (why.empty()) why = AskPrinterState(connection.http, name).why;
      return {JobProgress::Stage::NotPrinted,
              Quoted(printer) + " did not print the report: " + number + " was aborted" +
                  (why.empty() ? "." : ": " + why)};
    }
    default:
      break;
  }
  // A pending, processing or held job needs the printer's state; if that cannot be read, the stage
  // is Unknown.
  const PrinterState state = AskPrinterState(connection.http, name);
  if (!state.known) return {};
  const std::string why = state.why.empty() ? "." : ": " + state.why;
  // A held job is told as NotPrinted, since it waits on the queue rather than the printer.
  if (job->state == IPP_JSTATE_HELD)
    return {JobProgress::Stage::NotPrinted,
            Quoted(printer) + " holds the report (" + number + ") in its queue" + why};
  if (state.stopped)
    return {JobProgress::Stage::NotPrinted, "The report (" + number +
                                                ") waits in the queue of the printer \"" + printer +
                                                "\", which is stopped" + why};
  // The job waits or prints on a working printer.
  return {JobProgress::Stage::Busy, {}};
}

}  // namespace milvastrin
