#pragma once
// Work items run on several threads while their results are taken in item
// order on the calling thread, each as soon as it and all before it are
// done. At most `window` items are done or running ahead of the one to take
// next, so memory stays bounded however many items there are.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace milvastrin {

template <class Result>
void RunInOrder(size_t count, size_t threads, size_t window,
                const std::function<Result(size_t index)>& work,
                const std::function<void(size_t index, Result&& result)>& take) {
  threads = std::max<size_t>(1, std::min(threads, count));
  if (threads == 1) {
    for (size_t i = 0; i < count; ++i) take(i, work(i));
    return;
  }
  window = std::max(window, threads);

  struct Done {
    std::exception_ptr error;
    std::optional<Result> result;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::map<size_t, Done> done;
  size_t nextToStart = 0;
  size_t nextToTake = 0;
  bool stopping = false;

  const auto worker = [&] {
    while (true) {
      size_t index = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] {
          return stopping || nextToStart == count || nextToStart < nextToTake + window;
        });
        if (stopping || nextToStart == count) return;
        index = nextToStart++;
      }
      Done item;
      try {
        item.result.emplace(work(index));
      } catch (...) {
        item.error = std::current_exception();
      }
      std::lock_guard lock(mutex);
      done.emplace(index, std::move(item));
      changed.notify_all();
    }
  };

  std::vector<std::jthread> pool;
  for (size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
  const auto stop = [&] {
    std::lock_guard lock(mutex);
    stopping = true;
    changed.notify_all();
  };
  try {
    for (size_t i = 0; i < count; ++i) {
      Done item;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return done.contains(i); });
        item = std::move(done.at(i));
        done.erase(i);
        nextToTake = i + 1;
        changed.notify_all();
      }
      if (item.error) std::rethrow_exception(item.error);
      take(i, std::move(*item.result));
    }
  } catch (...) {
    stop();
    throw;
  }
}

}  // namespace milvastrin
