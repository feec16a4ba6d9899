/*
 * Forwards a message to the context's sink; without a sink it does nothing.
 */
#include "analysis/analysis_context.h"

namespace milvastrin {

void ReportMessage(const AnalysisContext& context, MessageKind kind, const std::string& text) {
  if (context.ReportMessage) context.ReportMessage(kind, text);
}

}  // namespace milvastrin
