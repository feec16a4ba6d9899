#pragma once
// The growth numbers of a finished run against a time-zero reading: one step
// shared by the tool's runs and the window's Calculate.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/calculation_run.h"
#include "analysis/growth_metrics.h"

namespace milvastrin {

// Reports a message of the compound in slot i.
using CompoundMessageSink = std::function<void(size_t i, MessageKind kind, const std::string&)>;

// One entry per slot of rowsWritten: the growth numbers of each compound the
// run wrote, none for the others.
std::vector<std::optional<GrowthMetrics>> GrowthOfRun(const AssayState& state,
                                                      const std::vector<bool>& rowsWritten,
                                                      double tz, const CompoundMessageSink& report);

}  // namespace milvastrin
