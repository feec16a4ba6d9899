#pragma once
// How the analysis talks to whoever runs it: one message sink, a progress
// callback, a chance to process pending events, and the bootstrap's seed.
// Everything is optional, so the analysis runs headless and tests can record
// every message in order.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace milvastrin {

enum class MessageKind { Warning, Error };

struct ReportedMessage {
  MessageKind Kind = MessageKind::Error;
  std::string Text;
  bool operator==(const ReportedMessage&) const = default;
};

struct AnalysisContext {
  // Shown to the user; the calculation goes on after it returns.
  std::function<void(MessageKind kind, const std::string& text)> ReportMessage;
  // Progress bar position 0..100 (bootstrap refits).
  std::function<void(int position)> ReportProgress;
  // Text next to the progress bar ("Estimating IC50 for " + name).
  std::function<void(const std::string& text)> SetProgressLabel;
  // Lets the caller keep its window alive; called once per reported refit.
  std::function<void()> ProcessPendingEvents;
  // Bootstrap seed; taken from the clock at every bootstrap when empty.
  std::optional<uint64_t> Seed;
  // Worker threads for the bootstrap refits; 0 means all cores.
  int Threads = 0;
};

// Sends a message through the context's sink, if it has one.
void ReportMessage(const AnalysisContext& context, MessageKind kind, const std::string& text);

}  // namespace milvastrin
