#pragma once
// The time-zero plate of a run: read like the plate (same formats, CSV
// settings and layout), its reading Tz taken from its controls, and the
// growth numbers it gives every compound the run finished.

#include <optional>
#include <string>
#include <vector>

#include "analysis/growth_metrics.h"
#include "runs/plate_loading.h"
#include "runs/run_options.h"

namespace milvastrin {

// ReadPlate of options.TimeZeroFile as the options read the plate. Throws
// InputError.
LoadedPlate LoadTimeZeroPlate(const RunOptions& options);

// Tz of the time-zero plate on the run's layout (the plate map, else the
// fixed design of the control row); none when the layout has no controls
// yet (the run reports the missing control row). Throws InputError when the
// cells are not above the medium.
std::optional<double> TimeZeroOf(const LoadedPlate& timeZero, const RunOptions& options);

}  // namespace milvastrin
