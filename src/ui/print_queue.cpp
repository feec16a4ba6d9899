#include "ui/print_queue.h"

#include <cups/cups.h>

#include <algorithm>
#include <memory>

namespace milvastrin {
namespace {

struct DestName {
  std::string name;
  std::string instance;
};

DestName SplitInstance(const std::string& printer) {
  const auto slash = printer.find('/');
  if (slash == std::string::npos) return {printer, {}};
  return {printer.substr(0, slash), printer.substr(slash + 1)};
}

std::string Quoted(const std::string& printer) { return "The printer \"" + printer + "\""; }

std::string LastErrorText() {
  const char* text = cupsLastErrorString();
  return text != nullptr && *text != '\0' ? text : ippErrorString(cupsLastError());
}

// The message a printer shows with its state (the reason given when it was
// set to refuse jobs); empty when it has none.
std::string StateMessage(const std::string& printerUri) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-state-message");
  const std::unique_ptr<ipp_t, decltype(&ippDelete)> response(
      cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"), &ippDelete);
  if (!response) return {};
  ipp_attribute_t* message =
      ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT);
  const char* text = message != nullptr ? ippGetString(message, 0, nullptr) : nullptr;
  return text != nullptr ? text : "";
}

struct JobList {
  cups_job_t* jobs = nullptr;
  int count = 0;
  explicit JobList(const std::string& name) {
    count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.c_str(), 1, CUPS_WHICHJOBS_ALL);
  }
  ~JobList() { cupsFreeJobs(count, jobs); }
  JobList(const JobList&) = delete;
  JobList& operator=(const JobList&) = delete;
};

}  // namespace

std::string PrinterRefusal(const std::string& printer) {
  const DestName dest = SplitInstance(printer);
  cups_dest_t* found = cupsGetNamedDest(CUPS_HTTP_DEFAULT, dest.name.c_str(),
                                        dest.instance.empty() ? nullptr : dest.instance.c_str());
  if (found == nullptr) return Quoted(printer) + " is not available: " + LastErrorText();
  const char* accepting =
      cupsGetOption("printer-is-accepting-jobs", found->num_options, found->options);
  const char* uri = cupsGetOption("printer-uri-supported", found->num_options, found->options);
  const std::string printerUri = uri != nullptr ? uri : "";
  const bool refuses = accepting != nullptr && std::string(accepting) == "false";
  cupsFreeDests(1, found);
  if (!refuses) return {};
  std::string reason = printerUri.empty() ? std::string() : StateMessage(printerUri);
  if (reason.empty()) reason = "it was set to reject them";
  return Quoted(printer) + " does not accept jobs: " + reason;
}

int LastJobId(const std::string& printer) {
  const JobList list(SplitInstance(printer).name);
  int last = 0;
  for (int i = 0; i < list.count; ++i) last = std::max(last, list.jobs[i].id);
  return last;
}

std::string JobFailure(const std::string& printer, int lastJobBefore) {
  // Qt's submission is the library's last request and Qt keeps no answer of
  // its own: the library's last status is the job's.
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
    return Quoted(printer) + " refused the job: " + LastErrorText();
  const JobList list(SplitInstance(printer).name);
  for (int i = 0; i < list.count; ++i) {
    const cups_job_t& job = list.jobs[i];
    if (job.id <= lastJobBefore) continue;
    if (job.state == IPP_JSTATE_ABORTED || job.state == IPP_JSTATE_CANCELED)
      return Quoted(printer) + " stopped the job " + std::to_string(job.id) + ".";
    return {};
  }
  return Quoted(printer) + " received no job.";
}

}  // namespace milvastrin
