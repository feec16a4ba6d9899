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
  // the job is still busy after giveUpMs.
  PrintJobWatch(QObject* parent, PrintServer server, std::string printer, int lastJobBefore,
                Outcome told, int giveUpMs = 10 * 60 * 1000);

 private:
  void Look();

  PrintServer server_;
  std::string printer_;
  int lastJobBefore_;
  Outcome told_;
  QTimer timer_;
  int looksLeft_;
  std::optional<std::future<JobProgress>> pending_;
};

}  // namespace milvastrin
