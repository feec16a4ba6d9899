#pragma once
// An analysis context that keeps every message in order, for tests.

#include <vector>

#include "analysis/analysis_context.h"

namespace milvastrin {

struct MessageRecorder {
  std::vector<ReportedMessage> Messages;
  AnalysisContext Context;

  MessageRecorder() {
    Context.ReportMessage = [this](MessageKind kind, const std::string& text) {
      Messages.push_back({kind, text});
    };
  }
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;
};

}  // namespace milvastrin
