#pragma once
// The one-line progress of a batch on a terminal's stderr: "Plate k of n:
// file (elapsed)", rewritten in place. Other stderr lines go through it so
// that they do not run into the progress text.

#include <chrono>
#include <cstddef>
#include <string>

namespace milvastrin {

class ProgressLine {
 public:
  // Shows nothing unless enabled.
  explicit ProgressLine(bool enabled);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Show(size_t done, size_t count, const std::string& file);
  // A line of its own on stderr, the progress drawn again below it.
  void PrintLine(const std::string& text);
  void Clear();

 private:
  bool enabled_;
  std::chrono::steady_clock::time_point start_;
  std::string shown_;
};

// stderr is a terminal: a progress line can be drawn over itself.
bool StderrIsTerminal();

}  // namespace milvastrin
