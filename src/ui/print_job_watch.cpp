#include "ui/print_job_watch.h"

#include <utility>

#include "ui/off_thread.h"

namespace milvastrin {
namespace {
constexpr int kLookMs = 250;
}

PrintJobWatch::PrintJobWatch(QObject* parent, PrintServer server, std::string printer,
                             int lastJobBefore, Outcome told, int giveUpMs)
    : QObject(parent),
      server_(std::move(server)),
      printer_(std::move(printer)),
      lastJobBefore_(lastJobBefore),
      told_(std::move(told)),
      looksLeft_(giveUpMs / kLookMs) {
  connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
  timer_.start(kLookMs);
}

void PrintJobWatch::Look() {
  if (pending_ && !IsReady(*pending_)) return;
  if (pending_) {
    const JobProgress progress = pending_->get();
    pending_.reset();
    if (progress.stage == JobProgress::Stage::Printed ||
        progress.stage == JobProgress::Stage::NotPrinted) {
      timer_.stop();
      told_(progress);
      deleteLater();
      return;
    }
  }
  if (--looksLeft_ < 0) {
    timer_.stop();
    deleteLater();
    return;
  }
  pending_ =
      StartOffThread<JobProgress>([server = server_, printer = printer_, last = lastJobBefore_] {
        return AskJobProgress(server, printer, last);
      });
}

}  // namespace milvastrin
