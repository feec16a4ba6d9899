#pragma once
// Follows a job handed to the print system until it is printed or known not
// to be, without holding up the window: each look runs off the window's
// thread, and the watch deletes itself when it has told its outcome.

#include <QObject>
#include <QTimer>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "ui/print_queue.h"

namespace milvastrin {

class PrintJobWatch : public QObject {
 public:
  using Outcome = std::function<void(const JobProgress&)>;

  // Calls told once with a Printed or NotPrinted progress; says nothing when
  // the job is still busy after giveUpMs. A print system that stops
  // answering, or forgets the job, is told as NotPrinted.
  PrintJobWatch(QObject* parent, PrintServer server, std::string printer, int job, Outcome told,
                int giveUpMs = 10 * 60 * 1000);

 private:
  void Look();
  void Tell(const JobProgress& progress);

  PrintServer server_;
  std::string printer_;
  int job_;
  // The last look found no answer.
  bool silentNow_ = false;
  Outcome told_;
  QTimer timer_;
  int looksLeft_;
  std::optional<std::future<JobProgress>> pending_;
};

}  // namespace milvastrin
