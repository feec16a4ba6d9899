/*
 * Turns a plate file into a LoadedPlate. ReadPlateText reads the bytes, from standard input for
 * "-". ReadPlate detects the format from the first line, reads it with the delimited or
 * plate-reader importer, and keeps both the import as read and the plate the calculation starts
 * from. With WellFailures::Refuse every problem throws InputError at once. With Keep, the import
 * is returned as read and KeptPlateFailure later says why it cannot be used. Hand edits and
 * discards are applied to the plate separately, through ApplyWellEdits.
 */
#include "runs/plate_loading.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "import/plate_file.h"
#include "output/run_json.h"

namespace milvastrin {

namespace {

std::string FailedWellsText(const std::vector<WellPosition>& wells) {
  // One well gives a singular sentence; several are joined with commas. For example, B3 and C4
  // give "wells B3, C4 are not numbers".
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

std::string OutOfBoundsText(const std::string& path, const PlateReading& reading,
                            size_t lineCount) {
  // Reports the 1-based CsvLine and how many lines plate rows A to the last row need, against the
  // file's actual line count.
  return path + ": " + kOutOfBoundsMessage + " Plate rows A.." + RowName(reading.Size.Rows) +
         " from line " + std::to_string(reading.CsvLine) + " need " +
         std::to_string(reading.Size.Rows) + " lines; the file has " + std::to_string(lineCount) +
         ".";
}

// Reading the top-left corner of a larger plate would compute on the wrong
// wells: the file's plate must be the one the map (or fixed design) is for.
void CheckPlateFitsFile(const std::string& path, const TextLines& lines,
                        const PlateReading& reading) {
  const PlateSize size = reading.Size;
  // CsvLine is 1-based, so it is converted to a 0-based line index.
  const PlateSize extent = DelimitedPlateExtent(lines, reading.CsvLine - 1, reading.CsvStart,
                                                reading.CsvDelimiter, reading.ReferenceStart, size);
  // The extent must equal the expected size exactly; a file holding more or fewer rows or columns
  // is refused.
  if (extent == size) return;
  throw InputError(path + ": the plate file holds " + std::to_string(extent.Rows) + " rows of " +
                   std::to_string(extent.Columns) + " values; " +
                   (reading.Mapped ? "the map" : "the fixed design") + " is for a " +
                   std::to_string(size.Rows * size.Columns) + "-well plate");
}

}  // namespace

PlateReading ReadingOf(const RunOptions& options) {
  PlateReading reading;
  reading.CsvLine = options.CsvLine;
  reading.CsvStart = options.CsvStart;
  reading.CsvDelimiter = options.CsvDelimiter;
  reading.ReferenceStart = options.ReferenceStart;
  reading.Size = PlateSizeOf(options);
  reading.Mapped = options.Layout.has_value();
  return reading;
}

PlateFileText ReadPlateText(const std::string& path) {
  try {
    // Any exception from reading becomes an InputError, so callers handle a single error type.
    return path == "-" ? ReadPlateStandardInput("standard input") : ReadPlateFileText(path);
  } catch (const std::exception& e) {
    throw InputError(e.what());
  }
}

LoadedPlate ReadPlate(const std::string& path, const PlateFileText& file,
                      const PlateReading& reading) {
  const ImportKind kind = DetectImportKind(file.Lines.front());
  const bool refuse = reading.Failures == WellFailures::Refuse;
  const PlateSize size = reading.Size;

  PlateImport import;
  if (kind == ImportKind::DelimitedText) {
    // The size check runs before reading, in both Refuse and Keep modes.
    CheckPlateFitsFile(path, file.Lines, reading);
    if (refuse) {
      const std::optional<PlateImport> rows =
          ReadDelimitedRows(file.Lines, reading.CsvLine - 1, reading.CsvStart, reading.CsvDelimiter,
                            reading.ReferenceStart, size);
      // No rows means a plate row lies past the end of the file.
      if (!rows) throw InputError(OutOfBoundsText(path, reading, file.Lines.size()));
      import = *rows;
      if (!import.FailedWells.empty())
        throw InputError(path + ": " + FailedWellsText(import.FailedWells));
    } else {
      import = ScanDelimitedRows(file.Lines, reading.CsvLine - 1, reading.CsvStart,
                                 reading.CsvDelimiter, reading.ReferenceStart, size);
    }
  } else {
    // A non-default size means a plate map, which only delimited files can serve.
    if (size != PlateSize{})
      throw InputError(path + ": a " + std::to_string(size.Rows * size.Columns) +
                       "-well plate map needs a delimited text file; this plate-reader export "
                       "holds 96 wells");
    // Computing on uncorrected absorbances would pass for a corrected run.
    if (reading.ReferenceStart)
      throw InputError(path +
                       ": --reference-start applies to delimited files, not to a plate-reader "
                       "export");
    // The first line was used only to detect the format, so it is dropped.
    const TextLines rest = file.Lines.WithoutFirst();
    import = kind == ImportKind::GenesisExport ? ReadGenesisExport(rest)
                                               : ReadProcedureSummaryExport(rest, path);
    // Only Refuse throws here. Keep leaves Failure and HasPlate for KeptPlateFailure.
    if (refuse && import.Failure) throw InputError(path + ": " + *import.Failure);
    if (refuse && !import.HasPlate) throw InputError(path + ": " + MissingBlockText(kind));
  }

  LoadedPlate loaded;
  loaded.kind = kind;
  loaded.reading = reading;
  loaded.path = path;
  if (path != "-") {
    std::error_code ignored;
    // Errors from resolving the path are ignored rather than thrown.
    loaded.absolutePath = std::filesystem::absolute(path, ignored).lexically_normal().string();
  }
  loaded.sha256 = file.Sha256;
  // The plate is filled only when the import found one.
  if (import.HasPlate) ApplyPlateImport(import, loaded.plate);
  loaded.plate.LoadedFileName = path;
  loaded.modificationTime = file.ModificationTime;
  loaded.import = std::move(import);
  return loaded;
}

std::optional<std::string> KeptPlateFailure(const LoadedPlate& loaded, size_t lineCount) {
  const PlateImport& import = loaded.import;
  if (loaded.kind == ImportKind::DelimitedText) {
    // Its only failure: a plate row past the end of the file.
    if (import.HasPlate) return std::nullopt;
    return OutOfBoundsText(loaded.path, loaded.reading, lineCount);
  }
  if (import.Failure) return loaded.path + ": " + *import.Failure;
  if (!import.HasPlate) return loaded.path + ": " + MissingBlockText(loaded.kind);
  return std::nullopt;
}

std::string DiscardedWellsText(const std::vector<WellPosition>& wells) {
  const std::string text = FailedWellsText(wells);
  // Capitalises the sentence and adds its ending. For example, one well B3 gives "Well B3 is not a
  // number and was discarded."
  return static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))) + text.substr(1) +
         (wells.size() == 1 ? " and was discarded." : " and were discarded.");
}

LoadedPlate LoadPlateFile(const RunOptions& options) {
  return ReadPlate(options.PlateFile, ReadPlateText(options.PlateFile), ReadingOf(options));
}

void EditWellAbsorbance(Well& well, Extended value) {
  // Typing the same value is not an edit. AbsorbanceBeforeEdit is set only on the first edit, so
  // it keeps the loaded value through later edits.
  if (value == well.Absorbance) return;
  if (!well.ChangedManually) well.AbsorbanceBeforeEdit = well.Absorbance;
  well.Absorbance = value;
  well.ChangedManually = true;
}

PlateSize PlateSizeOf(const RunOptions& options) {
  // With no layout this returns the default PlateSize, which ReadPlate treats as the fixed design.
  if (!options.Layout) return {};
  return {options.Layout->Rows, options.Layout->Columns};
}

void ApplyWellEdits(const RunOptions& options, Plate& plate) {
  // Edits are applied before discards. Both address wells through plate.At with the row and column
  // given in the options.
  for (const WellEdit& edit : options.Edits)
    EditWellAbsorbance(plate.At(edit.Well.Row, edit.Well.Column), edit.Value);
  for (const WellPosition& well : options.Discards)
    plate.At(well.Row, well.Column).Discarded = true;
}

}  // namespace milvastrin
