/*
 * Computes the growth numbers of each compound slot the run wrote, against the time-zero reading
 * tz, and sends each compound's analysis messages to the sink tagged with its slot.
 */
#include "runs/growth_run.h"

namespace milvastrin {

std::vector<std::optional<GrowthMetrics>> GrowthOfRun(const AssayState& state,
                                                      const std::vector<bool>& rowsWritten,
                                                      double tz,
                                                      const CompoundMessageSink& report) {
  std::vector<std::optional<GrowthMetrics>> growth(rowsWritten.size());
  // Stops at the shorter of rowsWritten and state.results, so slots past the results stay empty.
  for (size_t i = 0; i < rowsWritten.size() && i < state.results.size(); ++i) {
    if (!rowsWritten[i]) continue;
    AnalysisContext context;
    // Captures i by value so each message names its own slot.
    context.ReportMessage = [&report, i](MessageKind kind, const std::string& text) {
      report(i, kind, text);
    };
    growth[i] = ComputeGrowthMetrics(state.results[i], state.controls, tz, context);
  }
  return growth;
}

}  // namespace milvastrin
