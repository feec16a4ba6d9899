#pragma once
// Work items run on several threads while their results are taken in item
// order on the calling thread, each as soon as it and all before it are
// done: a list of known length (RunInOrder) or items read one at a time from
// a source of unknown length (RunStreamInOrder). At most about `window` items
// are started and not yet taken, so memory stays bounded however many there are.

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

// next: the next item, nullopt at the end; called by one thread at a time.
// An exception of next, work or take ends the run and is rethrown here.
template <class Item, class Result>
void RunStreamInOrder(size_t threads, size_t window,
                      const std::function<std::optional<Item>()>& next,
                      const std::function<Result(Item&& item)>& work,
                      const std::function<void(size_t index, Result&& result)>& take) {
  threads = std::max<size_t>(1, threads);
  if (threads == 1) {
    for (size_t i = 0;; ++i) {
      std::optional<Item> item = next();
      if (!item) return;
      take(i, work(std::move(*item)));
    }
  }
  window = std::max(window, threads);

  struct Done {
    std::exception_ptr error;
    std::optional<Result> result;
  };
  std::mutex mutex;
  std::mutex reading;
  std::condition_variable changed;
  std::map<size_t, Done> done;
  size_t started = 0;
  size_t taken = 0;
  bool exhausted = false;
  bool stopping = false;
  std::exception_ptr readError;

  const auto worker = [&] {
    while (true) {
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stopping || exhausted || started < taken + window; });
        if (stopping || exhausted) return;
      }
      std::optional<Item> item;
      size_t index = 0;
      {
        std::lock_guard readLock(reading);
        {
          std::lock_guard lock(mutex);
          if (stopping || exhausted) return;
        }
        std::exception_ptr error;
        try {
          item = next();
        } catch (...) {
          error = std::current_exception();
        }
        std::lock_guard lock(mutex);
        if (error || !item) {
          readError = error;
          exhausted = true;
          changed.notify_all();
          return;
        }
        index = started++;
      }
      Done result;
      try {
        result.result.emplace(work(std::move(*item)));
      } catch (...) {
        result.error = std::current_exception();
      }
      std::lock_guard lock(mutex);
      done.emplace(index, std::move(result));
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
    for (size_t i = 0;; ++i) {
      Done item;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return done.contains(i) || (exhausted && i >= started); });
        if (!done.contains(i)) break;
        item = std::move(done.at(i));
        done.erase(i);
        taken = i + 1;
        changed.notify_all();
      }
      if (item.error) std::rethrow_exception(item.error);
      take(i, std::move(*item.result));
    }
  } catch (...) {
    stop();
    throw;
  }
  if (readError) std::rethrow_exception(readError);
}

// count items by index, on one pool as a stream of indices.
template <class Result>
void RunInOrder(size_t count, size_t threads, size_t window,
                const std::function<Result(size_t index)>& work,
                const std::function<void(size_t index, Result&& result)>& take) {
  size_t next = 0;
  RunStreamInOrder<size_t, Result>(
      std::min(threads, count), window,
      [&]() -> std::optional<size_t> {
        if (next == count) return std::nullopt;
        return next++;
      },
      [&](size_t&& index) { return work(index); }, take);
}

}  // namespace milvastrin
