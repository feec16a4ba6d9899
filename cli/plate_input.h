#pragma once
// The plate a command line asks for: the file read in its own format, then
// the hand edits and discards applied as the well editor would.

#include <optional>
#include <stdexcept>
#include <string>

#include "cli/cli_options.h"
#include "import/plate_import.h"
#include "model/assay_model.h"

namespace milvastrin {

// The file cannot be used: one line naming it and what is wrong (exit status 2).
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LoadedPlate {
  Plate plate;
  ImportKind kind = ImportKind::DelimitedText;
  // What the file says beyond the wells, for the report.
  std::optional<std::string> waveLength, comments, testName;
  std::string modificationTime;  // "DD/MM/YYYY hh:nn"
};

// Throws InputError. A delimited file with any well that is not a number is
// refused: a batch must not compute on a well it could not read. size is the
// plate a plate map asks for; a plate-reader export holds 8 × 12 wells and is
// refused for any other size.
LoadedPlate LoadPlateFile(const CliOptions& options, PlateSize size = {});

// The plate the options read: the plate map's size, else 8 × 12.
PlateSize PlateSizeOf(const CliOptions& options);

// A typed value that differs from the absorbance replaces it; the first such
// edit keeps the loaded value in AbsorbanceBeforeEdit.
void EditWellAbsorbance(Well& well, Extended value);

void ApplyWellEdits(const CliOptions& options, Plate& plate);

}  // namespace milvastrin
