#pragma once
// One calculation of the command-line tool: the run on a loaded plate, with
// its messages recorded in order and a run-ending error kept as text.

#include <optional>
#include <string>
#include <vector>

#include "analysis/calculation_run.h"
#include "cli/cli_options.h"
#include "cli/plate_input.h"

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
  bool Completed() const { return Output.Completed && !Error; }
};

CliRun ExecuteRun(const CliOptions& options, LoadedPlate loaded);

// One plate file of a command: its run, or why the file could not be used.
struct PlateOutcome {
  std::string File;
  std::optional<std::string> InputError;
  std::optional<CliRun> Run;  // set when the file was read
};

// The options of one plate file of the command.
CliOptions OptionsForFile(const CliOptions& options, const std::string& file);

// "genesis", "procedure-summary", "delimited".
const char* ImportKindName(ImportKind kind);
const char* MessageKindName(MessageKind kind);

// Outlier wells after the run, row by row then column by column.
std::vector<WellPosition> OutlierWells(const Plate& plate);

}  // namespace milvastrin
