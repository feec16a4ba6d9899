/*
 * Draws one status line on stderr and redraws it in place. Show writes the text after an erase
 * sequence and remembers it in shown_. PrintLine erases that text, prints its own line, and
 * redraws the status below. Clear and the destructor erase it for good. When disabled, only
 * PrintLine writes anything.
 */
#include "cli/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace milvastrin {

namespace {

// Carriage return, then erase to the end of the line.
constexpr const char* kEraseLine = "\r\x1b[K";

// Minutes are not wrapped into hours: 125 seconds gives "2:05", and 3700 gives "61:40".
std::string Elapsed(std::chrono::steady_clock::duration duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return buffer;
}

}  // namespace

// isatty returns 1 only for a terminal.
bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

// Elapsed time counts from construction, not from the first Show.
ProgressLine::ProgressLine(bool enabled)
    : enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Show(size_t done, size_t count, const std::string& file) {
  if (!enabled_) return;
  // The text is kept so that PrintLine can draw it again.
  shown_ = "Plate " + std::to_string(done) + " of " + std::to_string(count) + ": " + file + "  " +
           Elapsed(std::chrono::steady_clock::now() - start_);
  std::fprintf(stderr, "%s%s", kEraseLine, shown_.c_str());
  std::fflush(stderr);
}

void ProgressLine::PrintLine(const std::string& text) {
  if (enabled_ && !shown_.empty()) std::fputs(kEraseLine, stderr);
  std::fprintf(stderr, "%s\n", text.c_str());
  // The status is redrawn without a newline, so the next Show erases it on the same line.
  if (enabled_ && !shown_.empty()) std::fputs(shown_.c_str(), stderr);
  std::fflush(stderr);
}

void ProgressLine::Clear() {
  if (!enabled_ || shown_.empty()) return;
  std::fputs(kEraseLine, stderr);
  std::fflush(stderr);
  // With shown_ cleared, a later PrintLine prints its line without drawing the status again.
  shown_.clear();
}

}  // namespace milvastrin
