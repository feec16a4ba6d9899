/*
 * Turns the plate file named by the options into a LoadedPlate. The text comes from the file, or
 * from standard input when the path is "-", and the first line alone picks the format. The
 * delimited or plate-reader parser then fills a PlateImport, which is checked and copied into the
 * plate with the fields the report uses. Every refusal is raised as InputError naming the path.
 * Hand edits and discards are applied later through ApplyWellEdits, and PlateSizeOf gives the size
 * LoadPlateFile expects.
 */
#include "cli/plate_input.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "import/plate_file.h"

namespace milvastrin {

namespace {

std::string FailedWellsText(const std::vector<WellPosition>& wells) {
  // A single well gets the singular wording. Two or more names are joined by ", " under the plural
  // wording.
  if (wells.size() == 1) return "well " + WellName(wells[0]) + " is not a number";
  std::string names;
  for (const WellPosition& well : wells) names += (names.empty() ? "" : ", ") + WellName(well);
  return "wells " + names + " are not numbers";
}

const char* MissingBlockText(ImportKind kind) {
  return kind == ImportKind::GenesisExport
             ? "no plate data found (no \"Raw data values\" block)"
             : "no plate data found (no \"MTT_read:570\" or \"SRB_read:540\" block)";
}

}  // namespace

LoadedPlate LoadPlateFile(const CliOptions& options, PlateSize size) {
  const std::string& path = options.PlateFile;
  PlateFileText file;
  try {
    // A read failure of any std::exception kind becomes InputError with the same message, so
    // callers catch one error type.
    file =
        path == "-" ? ReadPlateStreamText(STDIN_FILENO, "standard input") : ReadPlateFileText(path);
  } catch (const std::exception& e) {
    throw InputError(e.what());
  }
  const ImportKind kind = DetectImportKind(file.Lines.front());

  PlateImport import;
  if (kind == ImportKind::DelimitedText) {
    const std::optional<PlateImport> rows =
        ReadDelimitedRows(file.Lines, options.CsvLine - 1, options.CsvStart, options.CsvDelimiter,
                          options.ReferenceStart, size);
    if (!rows)
      throw InputError(path + ": " + kOutOfBoundsMessage + " Plate rows A.." + RowName(size.Rows) +
                       " from line " + std::to_string(options.CsvLine) + " need " +
                       std::to_string(size.Rows) + " lines; the file has " +
                       std::to_string(file.Lines.size()) + ".");
    import = *rows;
    if (!import.FailedWells.empty())
      throw InputError(path + ": " + FailedWellsText(import.FailedWells));
  } else {
    // The empty PlateSize is the default 8 × 12 request. Any plate-map size refuses an export
    // before it is parsed.
    if (size != PlateSize{})
      throw InputError(path + ": a " + std::to_string(size.Rows * size.Columns) +
                       "-well plate map needs a delimited text file; this plate-reader export "
                       "holds 96 wells");
    // Computing on uncorrected absorbances would pass for a corrected run.
    if (options.ReferenceStart)
      throw InputError(path +
                       ": --reference-start applies to delimited files, not to a plate-reader "
                       "export");
    // The first line, already used to pick the format, is not passed to the export readers.
    const TextLines rest = file.Lines.WithoutFirst();
    import = kind == ImportKind::GenesisExport ? ReadGenesisExport(rest)
                                               : ReadProcedureSummaryExport(rest, path);
    // A parser failure is reported before the missing-block check.
    if (import.Failure) throw InputError(path + ": " + *import.Failure);
    if (!import.HasPlate) throw InputError(path + ": " + MissingBlockText(kind));
  }

  LoadedPlate loaded;
  loaded.kind = kind;
  ApplyPlateImport(import, loaded.plate);
  loaded.plate.LoadedFileName = path;
  loaded.waveLength = import.WaveLength;
  loaded.comments = import.Comments;
  loaded.testName = import.TestName;
  loaded.modificationTime = file.ModificationTime;
  return loaded;
}

void EditWellAbsorbance(Well& well, Extended value) {
  if (value == well.Absorbance) return;
  // Only the first real edit saves the loaded value. With 0.5 loaded, then set to 0.7 and then
  // 0.9, AbsorbanceBeforeEdit holds 0.5. An equal value returns early and leaves the well
  // unmarked.
  if (!well.ChangedManually) well.AbsorbanceBeforeEdit = well.Absorbance;
  well.Absorbance = value;
  well.ChangedManually = true;
}

PlateSize PlateSizeOf(const CliOptions& options) {
  // Without a layout the empty PlateSize is returned, which is the size LoadPlateFile accepts for
  // plate-reader exports.
  if (!options.Layout) return {};
  return {options.Layout->Rows, options.Layout->Columns};
}

// Edits run before discards, so a well that is both set and discarded keeps the new value and is
// also marked discarded.
void ApplyWellEdits(const CliOptions& options, Plate& plate) {
  for (const WellEdit& edit : options.Edits)
    EditWellAbsorbance(plate.At(edit.Well.Row, edit.Well.Column), edit.Value);
  for (const WellPosition& well : options.Discards)
    plate.At(well.Row, well.Column).Discarded = true;
}

}  // namespace milvastrin
