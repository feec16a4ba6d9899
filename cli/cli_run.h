#pragma once
// One calculation of the command-line tool: the run on a loaded plate, with
// its messages recorded in order and a run-ending error kept as text.

#include <optional>
#include <string>
#include <vector>

#include "analysis/calculation_run.h"
#include "cli/cli_options.h"
#include "cli/plate_input.h"
#include "output/run_json.h"

namespace milvastrin {

struct CliRun {
  ImportKind Kind = ImportKind::DelimitedText;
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
};

// bootstrapThreads: worker threads of each bootstrap, 0 for all cores.
CliRun ExecuteRun(const CliOptions& options, LoadedPlate loaded, int bootstrapThreads);

// What the JSON object of the run says beside the model.
RunRecord RecordOf(const CliOptions& options, const CliRun& run);
RunRecord UnusableFileRecord(const CliOptions& options);

// The options of one plate file of the command.
CliOptions OptionsForFile(const CliOptions& options, const std::string& file);

// "genesis", "procedure-summary", "delimited".
const char* ImportKindName(ImportKind kind);
const char* MessageKindName(MessageKind kind);

// Outlier wells after the run, row by row then column by column.
std::vector<WellPosition> OutlierWells(const Plate& plate);

}  // namespace milvastrin
