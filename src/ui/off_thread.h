#pragma once
// Runs work that may block (the print system's requests) on a thread of its
// own. The window keeps handling events while it waits, and stops waiting
// at a deadline: the work then finishes on its own, so it must own all it
// uses.

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace milvastrin {

// Starts the work at once; the future is ready when it is done.
template <class T>
std::future<T> StartOffThread(std::function<T()> work) {
  std::packaged_task<T()> task(std::move(work));
  std::future<T> result = task.get_future();
  std::thread(std::move(task)).detach();
  return result;
}

template <class T>
bool IsReady(const std::future<T>& result) {
  return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The work's result, or nothing when it was not done by the deadline.
template <class T>
std::optional<T> WaitOffThread(std::function<T()> work, int deadlineMs) {
  std::future<T> result = StartOffThread(std::move(work));
  QEventLoop loop;
  QTimer poll;
  QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (IsReady(result)) loop.quit();
  });
  poll.start(10);
  if (!IsReady(result)) loop.exec();
  if (!IsReady(result)) return std::nullopt;
  return result.get();
}

}  // namespace milvastrin
