#pragma once
// The calculation of one loaded plate, shared by the tool, the Python module
// and the workflow: the run with its messages recorded in order, a run-ending
// error kept as text, and the plate as it was read.

#include <optional>
#include <string>
#include <vector>

#include "analysis/calculation_run.h"
#include "analysis/growth_metrics.h"
#include "output/run_json.h"
#include "runs/plate_loading.h"
#include "runs/run_options.h"

namespace milvastrin {

struct PlateRun {
  // The plate as read, before hand edits and discards: what an analysis
  // file saves.
  LoadedPlate Source;
  AssayState State;
  RunOutput Output;
  std::vector<ReportedMessage> Messages;
  // The error that ended the run ("Division by zero", ...), if any.
  std::optional<std::string> Error;
  // The control statistics were computed (the run got past the row checks).
  bool ControlsComputed = false;
  // The seed the bootstrap used: given, or drawn from the clock.
  std::optional<uint64_t> Seed;
  // Rows whose record was complete when the run ended.
  std::vector<bool> RowsWritten = std::vector<bool>(kPlateRows);
  bool Completed() const { return Output.Completed && !Error; }
  // With a time-zero plate: the plate as read, its reading Tz, and the growth
  // numbers of each compound slot whose record was written.
  std::optional<LoadedPlate> TimeZero;
  std::optional<double> Tz;
  std::vector<std::optional<GrowthMetrics>> Growth;
  // --compare: the compounds' curves compared two by two.
  std::optional<std::vector<NamedComparison>> Comparisons;
};

// bootstrapThreads: worker threads of each bootstrap, 0 for all cores.
// timeZero: the time-zero plate already read (an analysis file's); otherwise
// options.TimeZeroFile is read when given. Throws InputError for a time-zero
// plate that cannot be used.
PlateRun ExecuteRun(const RunOptions& options, LoadedPlate loaded, int bootstrapThreads,
                    std::optional<LoadedPlate> timeZero = std::nullopt);

// What the JSON object of the run says beside the model.
RunRecord RecordOf(const RunOptions& options, const PlateRun& run);
RunRecord UnusableFileRecord(const RunOptions& options);

// The options of one plate file of the command.
RunOptions OptionsForFile(const RunOptions& options, const std::string& file);

// "genesis", "procedure-summary", "delimited".
const char* ImportKindName(ImportKind kind);
const char* MessageKindName(MessageKind kind);

// Outlier wells after the run, row by row then column by column.
std::vector<WellPosition> OutlierWells(const Plate& plate);

}  // namespace milvastrin
