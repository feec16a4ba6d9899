/*
 * Polls a print job every 250 ms. Each tick either collects the answer of the previous off-thread
 * AskJobProgress or starts a new one, so at most one request is in flight. A final answer, or a
 * job the queue no longer knows, goes to told_ through Tell, which stops the timer and deletes the
 * watch. When looksLeft_ runs out, an Unknown last answer is told as NotPrinted; otherwise the
 * watch deletes itself silently.
 */
#include "ui/print_job_watch.h"

#include <utility>

#include "ui/off_thread.h"

namespace milvastrin {
namespace {
constexpr int kLookMs = 250;

std::string LostText(int job) {
  return "The print system stopped answering while job " + std::to_string(job) +
         " was printing; the report may not have printed.";
}
}  // namespace

PrintJobWatch::PrintJobWatch(QObject* parent, PrintServer server, std::string printer, int job,
                             Outcome told, int giveUpMs)
    : QObject(parent),
      server_(std::move(server)),
      printer_(std::move(printer)),
      job_(job),
      told_(std::move(told)),
      looksLeft_(giveUpMs / kLookMs) {
  connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
  timer_.start(kLookMs);
}

void PrintJobWatch::Tell(const JobProgress& progress) {
  timer_.stop();
  told_(progress);
  deleteLater();
}

void PrintJobWatch::Look() {
  // Ticks spent waiting on an unfinished look cost no looks.
  if (pending_ && !IsReady(*pending_)) return;
  if (pending_) {
    const JobProgress progress = pending_->get();
    pending_.reset();
    switch (progress.stage) {
      case JobProgress::Stage::Printed:
      case JobProgress::Stage::NotPrinted:
        Tell(progress);
        return;
      case JobProgress::Stage::Missing:
        // The queue keeps the jobs it ended: one that is gone went with a
        // scheduler that stopped and came back without it.
        Tell({JobProgress::Stage::NotPrinted, LostText(job_)});
        return;
      case JobProgress::Stage::Unknown:
        silentNow_ = true;
        break;
      case JobProgress::Stage::Busy:
        silentNow_ = false;
        break;
    }
  }
  if (--looksLeft_ < 0) {
    if (silentNow_) {
      Tell({JobProgress::Stage::NotPrinted, LostText(job_)});
      return;
    }
    timer_.stop();
    deleteLater();
    return;
  }
  pending_ = StartOffThread<JobProgress>([server = server_, printer = printer_, job = job_] {
    return AskJobProgress(server, printer, job);
  });
}

}  // namespace milvastrin
