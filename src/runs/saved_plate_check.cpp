/*
 * Checks an analysis file's saved plate, and its time-zero plate when present, against the files
 * they name. Standard input and files that are gone are skipped. A byte change that
 * PlateFileChange reports is returned as it is. Otherwise the file is read again with the saved
 * reading settings and compared well by well. Each plate gives at most one line.
 */
#include "runs/saved_plate_check.h"

#include <optional>

#include "import/well_reading.h"
#include "runs/plate_loading.h"
#include "runs/plate_source.h"

namespace milvastrin {
namespace {

// With five differing wells, three are named and " and 2 more wells" is added.
constexpr size_t kWellsNamed = 3;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// What of saved differs from the plate its file gives now: wells named by
// their text there and saved, a few of them and how many more.
std::optional<std::string> PlateMismatch(const PlateAsRead& saved, const PlateAsRead& file) {
  // Sizes are compared first, since the well loops below index both grids by the saved size.
  if (saved.Rows != file.Rows || saved.Columns != file.Columns)
    return "its file gives " + std::to_string(file.Rows) + " × " + std::to_string(file.Columns) +
           " wells, the saved plate " + std::to_string(saved.Rows) + " × " +
           std::to_string(saved.Columns);
  std::string named;
  size_t count = 0;
  for (int r = 1; r <= saved.Rows; ++r)
    for (int c = 1; c <= saved.Columns; ++c) {
      const size_t i = static_cast<size_t>(r - 1);
      const size_t j = static_cast<size_t>(c - 1);
      // A well differs when either its text or its absorbance differs.
      if (saved.WellTexts[i][j] == file.WellTexts[i][j] &&
          saved.Absorbances[i][j] == file.Absorbances[i][j])
        continue;
      // Every differing well is counted, but the post-increment names only the first three.
      if (count++ < kWellsNamed)
        named += (named.empty() ? "well " : ", well ") + WellLabel({r, c}) + " " +
                 Quoted(file.WellTexts[i][j]) + " in the file, " + Quoted(saved.WellTexts[i][j]) +
                 " saved";
    }
  if (count > kWellsNamed) named += " and " + std::to_string(count - kWellsNamed) + " more wells";
  // Captions and failed wells are compared only when every well matches, so a line names one kind
  // of difference.
  if (!named.empty()) return named;
  if (saved.RowCaptions != file.RowCaptions || saved.ColumnCaptions != file.ColumnCaptions)
    return std::string("the captions of its rows or columns differ");
  if (saved.FailedWells != file.FailedWells)
    return std::string("the wells whose text is not a number differ");
  return std::nullopt;
}

std::optional<std::string> PlateDifference(const PlateSource& source, const PlateAsRead& saved,
                                           const std::string& which) {
  // Standard input cannot be read again, so such a plate is not checked.
  if (source.FileName == "-") return std::nullopt;
  // A change that PlateFileChange reports is returned before any reading.
  if (std::optional<std::string> change = PlateFileChange(source)) return change;
  const std::string path = PlateFileOf(source);
  if (!FileSha256(path)) return std::nullopt;  // gone: the saved plate is all there is
  PlateReading reading;
  // The saved 0-based first row goes back to the 1-based line the reader takes.
  reading.CsvLine = source.CsvFirstRow + 1;
  reading.CsvStart = source.CsvStartPosition;
  reading.CsvDelimiter = source.CsvDelimiter;
  reading.ReferenceStart = source.ReferenceStart;
  // The size is forced to the saved one, and failing wells are kept rather than refused, so
  // FailedWells can be compared.
  reading.Size = {saved.Rows, saved.Columns};
  reading.Failures = WellFailures::Keep;
  const std::string opening = "The saved " + which + " is not the plate in " + path + ": ";
  try {
    const LoadedPlate loaded = ReadPlate(path, ReadPlateText(path), reading);
    if (loaded.kind != source.Kind) return opening + "the file is of another kind";
    if (!loaded.import.HasPlate) return opening + "the file holds no plate read so";
    const std::optional<std::string> mismatch = PlateMismatch(saved, AsReadOf(loaded));
    if (mismatch) return opening + *mismatch;
  } catch (const InputError& e) {
    return opening + e.what();
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> SavedPlateDifferences(const AnalysisFile& file) {
  std::vector<std::string> lines;
  if (std::optional<std::string> line = PlateDifference(file.Source, file.Plate, "plate"))
    lines.push_back(std::move(*line));
  // The plate's line, if any, comes before the time-zero plate's.
  if (file.TimeZero)
    if (std::optional<std::string> line =
            PlateDifference(file.TimeZero->Source, file.TimeZero->Plate, "time-zero plate"))
      lines.push_back(std::move(*line));
  return lines;
}

}  // namespace milvastrin
