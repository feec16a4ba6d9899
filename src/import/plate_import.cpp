#include "import/plate_import.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "import/text_helpers.h"
#include "import/well_reading.h"

namespace milvastrin {
namespace {

constexpr std::string_view kGenesisMarker = "LABSYSTEMS GENESI";
constexpr std::string_view kProcedureSummaryMarker = "Procedure Summary";
constexpr std::string_view kRawDataMarker = "Raw data values";
constexpr std::string_view kMttReadMarker = "MTT_read:570";
constexpr std::string_view kSrbReadMarker = "SRB_read:540";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The file's lines in order; reading past the last one gives an empty line.
class LineCursor {
 public:
  LineCursor(const TextLines& lines, size_t first) : lines_(lines), next_(first) {}
  bool AtEnd() const { return next_ >= lines_.size(); }
  std::string_view Next() {
    if (AtEnd()) return {};
    return lines_[next_++];
  }

 private:
  const TextLines& lines_;
  size_t next_;
};

// Words first..first+N-1 of a line (empty where there is none) in one pass,
// so a long line is not scanned once per well.
template <size_t N>
std::array<std::string_view, N> WordsFrom(std::string_view line, int64_t first, char delimiter) {
  std::array<std::string_view, N> words{};
  const int64_t last = first + static_cast<int64_t>(N) - 1;
  size_t pos = 0;
  for (int64_t n = 1; n <= last; ++n) {
    while (pos < line.size() && line[pos] == delimiter) ++pos;
    if (pos == line.size()) break;
    const size_t start = pos;
    while (pos < line.size() && line[pos] != delimiter) ++pos;
    if (n >= first) words[static_cast<size_t>(n - first)] = line.substr(start, pos - start);
  }
  return words;
}

// Fields first..first+N-1 of a tab-separated line (empty where there is none).
template <size_t N>
std::array<std::string_view, N> TabFieldsFrom(std::string_view line, int64_t first) {
  std::array<std::string_view, N> fields{};
  const int64_t last = first + static_cast<int64_t>(N) - 1;
  size_t pos = 0;
  for (int64_t n = 1; n <= last; ++n) {
    const size_t tab = line.find(kTabDelimiter, pos);
    const size_t end = tab == std::string_view::npos ? line.size() : tab;
    if (n >= first) fields[static_cast<size_t>(n - first)] = line.substr(pos, end - pos);
    if (tab == std::string_view::npos) break;
    pos = tab + 1;
  }
  return fields;
}

std::string CommasToPeriods(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == ',') c = '.';
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

template <size_t N>
std::array<std::string_view, N> DelimitedFieldsFrom(std::string_view line, int64_t first,
                                                    char delimiter) {
  return delimiter == kTabDelimiter ? TabFieldsFrom<N>(line, first)
                                    : WordsFrom<N>(line, first, delimiter);
}

// The shortest text that ParseNumber reads back to exactly this value.
std::string ShortestText(Extended value) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

struct DelimitedWell {
  std::string Text;  // as the grid shows it
  std::optional<Extended> Value;
};

// Trimmed, and with commas as periods for the delimiters of the word rule.
// A number no double holds fails like a text that is not one: the window
// discards the well, the tool refuses the file, and no calculation sees it.
DelimitedWell ReadDelimitedWell(std::string_view field, char delimiter) {
  const std::string_view trimmed = TrimBlanks(field);
  std::string text = delimiter == kTabDelimiter ? std::string(trimmed) : CommasToPeriods(trimmed);
  const std::optional<Extended> value = ReadWell(text).Value;
  return {std::move(text), value};
}

// Measurement minus reference. A failed well shows the text that is not a
// number, the measurement's first.
DelimitedWell SubtractReference(DelimitedWell measured, const DelimitedWell& reference) {
  if (!measured.Value) return measured;
  if (!reference.Value) return {reference.Text, std::nullopt};
  const Extended difference = *measured.Value - *reference.Value;
  // Beyond a double: a file holding this difference would not read either.
  if (!IsDoubleReading(difference)) return {measured.Text, std::nullopt};
  return {ShortestText(difference), difference};
}

// How many values a row line of an export holds after its row caption.
// trailer: a last field that some exports add to each row (the wavelength),
// never counted: so a row of 11 values and the trailer is short, not one whose
// 12th absorbance is 570 (no plate reads that).
int RowValueCount(std::string_view line, char delimiter, std::string_view trailer) {
  const std::string separators(1, delimiter);
  const int words = WordCountOf(line, separators);
  const bool hasTrailer =
      !trailer.empty() && words > 1 && NthWord(line, words, separators) == trailer;
  return std::max(words - 1 - (hasTrailer ? 1 : 0), 0);
}

std::string RowCountMessage(int row, int count) {
  return "row " + std::string(1, static_cast<char>('A' + row)) + ": " + std::to_string(count) +
         (count == 1 ? " value" : " values") + "; a row holds " + std::to_string(kPlateColumns);
}

// A header line and eight row lines. The first row of another count of values
// than the plate's, or well text that is no reading, in row then column
// order, ends the read: Failure set, HasPlate false. A row of 13 values would
// otherwise be read shifted or cut, and one of 11 short.
bool ReadDataBlock(LineCursor& cursor, char delimiter, bool commasToPeriods,
                   std::string_view trailer, PlateImport& import) {
  const auto captions = WordsFrom<kPlateColumns>(cursor.Next(), 1, delimiter);
  for (int c = 0; c < kPlateColumns; ++c) import.ColumnCaptions[c] = captions[c];
  std::array<int, kPlateRows> counts{};
  for (int r = 0; r < kPlateRows; ++r) {
    const std::string_view line = cursor.Next();
    counts[r] = RowValueCount(line, delimiter, trailer);
    const auto words = WordsFrom<kPlateColumns + 1>(line, 1, delimiter);
    import.RowCaptions[r] = words[0];
    for (int c = 0; c < kPlateColumns; ++c)
      import.WellTexts[r][c] =
          commasToPeriods ? CommasToPeriods(words[c + 1]) : std::string(words[c + 1]);
  }
  import.HasPlate = false;
  for (int r = 0; r < kPlateRows; ++r) {
    if (counts[r] != kPlateColumns) {
      import.Failure = RowCountMessage(r, counts[r]);
      return false;
    }
    for (int c = 0; c < kPlateColumns; ++c) {
      const WellReading reading = ReadWell(import.WellTexts[r][c]);
      if (!reading.Value) {
        import.Failure = WellReadingMessage({r + 1, c + 1}, import.WellTexts[r][c], reading);
        return false;
      }
      import.Absorbances[r][c] = *reading.Value;
    }
  }
  import.HasPlate = true;
  return true;
}

// The file name without folder and extension.
std::string FileNameWithoutExtension(const std::string& path, PathStyle style) {
  const std::string name = path.substr(FileNameStart(path, style));
  return name.substr(0, name.rfind('.'));
}

}  // namespace

ImportKind DetectImportKind(std::string_view firstLine) {
  const std::string_view start = firstLine.substr(0, 17);
  if (start == kProcedureSummaryMarker) return ImportKind::ProcedureSummaryExport;
  if (start == kGenesisMarker) return ImportKind::GenesisExport;
  return ImportKind::DelimitedText;
}

PlateImport ReadGenesisExport(const TextLines& lines) {
  PlateImport import;
  import.Kind = ImportKind::GenesisExport;
  LineCursor cursor(lines, 0);
  while (!cursor.AtEnd()) {
    std::string_view line = cursor.Next();
    const std::string firstWord = NthWord(line, 1, " ");
    if (firstWord == "Filter") import.WaveLength = NthWord(line, WordCountOf(line, " "), " ");
    if (firstWord == "Comments:") {
      line = cursor.Next();
      import.Comments = std::string(line);
    }
    if (StartsWith(line, kRawDataMarker) && !ReadDataBlock(cursor, ' ', false, {}, import))
      return import;
  }
  return import;
}

PlateImport ReadProcedureSummaryExport(const TextLines& lines, const std::string& path,
                                       PathStyle style) {
  PlateImport import;
  import.Kind = ImportKind::ProcedureSummaryExport;
  import.TestName = FileNameWithoutExtension(path, style);
  LineCursor cursor(lines, 0);
  while (!cursor.AtEnd()) {
    const std::string_view line = cursor.Next();
    // Each row may end with the block's wavelength, "570" after "MTT_read:570".
    for (const std::string_view marker : {kMttReadMarker, kSrbReadMarker})
      if (StartsWith(line, marker) &&
          !ReadDataBlock(cursor, ';', true, marker.substr(marker.find(':') + 1), import))
        return import;
  }
  return import;
}

PlateImport ScanDelimitedRows(const TextLines& lines, int firstRow, int startPosition,
                              char delimiter, std::optional<int> referenceStart, PlateSize size) {
  if (size.Rows < 1 || size.Rows > kMaxPlateRows || size.Columns < 1 ||
      size.Columns > kMaxPlateColumns)
    throw std::invalid_argument("plate size " + std::to_string(size.Rows) + " x " +
                                std::to_string(size.Columns) + " is beyond the largest plate");
  PlateImport import;
  import.Kind = ImportKind::DelimitedText;
  import.Rows = size.Rows;
  import.Columns = size.Columns;
  for (int c = 0; c < size.Columns; ++c) import.ColumnCaptions[c] = std::to_string(c + 1);
  for (int r = 0; r < size.Rows; ++r) import.RowCaptions[r] = Plate{}.RowLetters[r];
  for (int r = 0; r < size.Rows; ++r) {
    const int64_t index = static_cast<int64_t>(firstRow) + r;
    if (index < 0 || index >= static_cast<int64_t>(lines.size())) {
      import.Failure = kOutOfBoundsMessage;
      return import;
    }
    const std::string_view line = lines[static_cast<size_t>(index)];
    const auto fields = DelimitedFieldsFrom<kMaxPlateColumns>(line, startPosition, delimiter);
    std::array<std::string_view, kMaxPlateColumns> referenceFields{};
    if (referenceStart)
      referenceFields = DelimitedFieldsFrom<kMaxPlateColumns>(line, *referenceStart, delimiter);
    for (int c = 0; c < size.Columns; ++c) {
      DelimitedWell well = ReadDelimitedWell(fields[c], delimiter);
      if (referenceStart)
        well = SubtractReference(std::move(well), ReadDelimitedWell(referenceFields[c], delimiter));
      import.Absorbances[r][c] = well.Value.value_or(0);
      if (!well.Value) import.FailedWells.push_back({r + 1, c + 1});
      import.WellTexts[r][c] = std::move(well.Text);
    }
  }
  import.HasPlate = true;
  return import;
}

std::optional<PlateImport> ReadDelimitedRows(const TextLines& lines, int firstRow,
                                             int startPosition, char delimiter,
                                             std::optional<int> referenceStart, PlateSize size) {
  PlateImport import =
      ScanDelimitedRows(lines, firstRow, startPosition, delimiter, referenceStart, size);
  if (!import.HasPlate) return std::nullopt;
  return import;
}

PlateSize DelimitedPlateExtent(const TextLines& lines, int firstRow, int startPosition,
                               char delimiter, std::optional<int> referenceStart, PlateSize size) {
  PlateSize extent = size;
  const auto line = [&](int64_t index) -> std::optional<std::string_view> {
    if (index < 0 || index >= static_cast<int64_t>(lines.size())) return std::nullopt;
    return lines[static_cast<size_t>(index)];
  };
  // Wide enough to tell any plate from a larger one.
  constexpr size_t kCounted = 2 * kMaxPlateColumns;
  const auto isNumber = [&](std::string_view field) {
    return ReadDelimitedWell(field, delimiter).Value.has_value();
  };
  // The reference block's numbers lie beside the plate's, but are not wells.
  const int64_t beforeReference = referenceStart && *referenceStart > startPosition
                                      ? *referenceStart - startPosition
                                      : static_cast<int64_t>(kCounted);
  for (int r = 0; r < size.Rows; ++r) {
    const std::optional<std::string_view> text = line(static_cast<int64_t>(firstRow) + r);
    if (!text) break;
    const auto fields = DelimitedFieldsFrom<kCounted>(*text, startPosition, delimiter);
    int columns = 0;
    while (columns < beforeReference && static_cast<size_t>(columns) < kCounted &&
           isNumber(fields[static_cast<size_t>(columns)]))
      ++columns;
    extent.Columns = std::max(extent.Columns, columns);
  }
  for (int64_t index = static_cast<int64_t>(firstRow) + size.Rows;; ++index) {
    const std::optional<std::string_view> text = line(index);
    if (!text) break;
    const auto fields = DelimitedFieldsFrom<kMaxPlateColumns>(*text, startPosition, delimiter);
    if (!std::all_of(fields.begin(), fields.begin() + size.Columns, isNumber)) break;
    ++extent.Rows;
  }
  return extent;
}

void ApplyPlateImport(const PlateImport& import, Plate& plate) {
  if (!import.HasPlate) return;
  // Every well, so that a 96-well plate leaves nothing of an earlier 384-well one.
  for (int r = 0; r < kMaxPlateRows; ++r)
    for (int c = 0; c < kMaxPlateColumns; ++c)
      plate.Wells[r][c] = Well{.Absorbance = import.Absorbances[r][c]};
  // A well whose text failed holds no reading: excluded, so no old value leaks into a run.
  for (const WellPosition& failed : import.FailedWells) {
    if (failed.Row < 1 || failed.Row > import.Rows || failed.Column < 1 ||
        failed.Column > import.Columns)
      continue;
    Well& well = plate.At(failed.Row, failed.Column);
    well.Absorbance = 0;
    well.Discarded = true;
  }
  plate.RowLetters = Plate{}.RowLetters;
  plate.Rows = import.Rows;
  plate.Columns = import.Columns;
}

}  // namespace milvastrin
