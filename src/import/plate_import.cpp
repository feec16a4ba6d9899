#include "import/plate_import.h"

#include <cstdint>
#include <string_view>

#include "import/text_helpers.h"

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

// A header line and eight row lines. The first well text that is not a number
// ends the read: Failure set, HasPlate false.
bool ReadDataBlock(LineCursor& cursor, char delimiter, bool commasToPeriods, PlateImport& import) {
  const auto captions = WordsFrom<kPlateColumns>(cursor.Next(), 1, delimiter);
  for (int c = 0; c < kPlateColumns; ++c) import.ColumnCaptions[c] = captions[c];
  for (int r = 0; r < kPlateRows; ++r) {
    const auto words = WordsFrom<kPlateColumns + 1>(cursor.Next(), 1, delimiter);
    import.RowCaptions[r] = words[0];
    for (int c = 0; c < kPlateColumns; ++c)
      import.WellTexts[r][c] =
          commasToPeriods ? CommasToPeriods(words[c + 1]) : std::string(words[c + 1]);
  }
  import.HasPlate = false;
  for (int r = 0; r < kPlateRows; ++r) {
    for (int c = 0; c < kPlateColumns; ++c) {
      const std::optional<Extended> value = ParseNumber(import.WellTexts[r][c]);
      if (!value) {
        import.Failure = InvalidFloatMessage(import.WellTexts[r][c]);
        return false;
      }
      import.Absorbances[r][c] = *value;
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
    if (StartsWith(line, kRawDataMarker) && !ReadDataBlock(cursor, ' ', false, import))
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
    if ((StartsWith(line, kMttReadMarker) || StartsWith(line, kSrbReadMarker)) &&
        !ReadDataBlock(cursor, ';', true, import))
      return import;
  }
  return import;
}

PlateImport ScanDelimitedRows(const TextLines& lines, int firstRow, int startPosition,
                              char delimiter) {
  PlateImport import;
  import.Kind = ImportKind::DelimitedText;
  for (int c = 0; c < kPlateColumns; ++c) import.ColumnCaptions[c] = std::to_string(c + 1);
  import.RowCaptions = Plate{}.RowLetters;
  for (int r = 0; r < kPlateRows; ++r) {
    const int64_t index = static_cast<int64_t>(firstRow) + r;
    if (index < 0 || index >= static_cast<int64_t>(lines.size())) {
      import.Failure = kOutOfBoundsMessage;
      return import;
    }
    const auto words =
        WordsFrom<kPlateColumns>(lines[static_cast<size_t>(index)], startPosition, delimiter);
    for (int c = 0; c < kPlateColumns; ++c) {
      const std::string text = CommasToPeriods(TrimBlanks(words[c]));
      const std::optional<Extended> value = ParseNumber(text);
      import.Absorbances[r][c] = value.value_or(0);
      if (!value) import.FailedWells.push_back({r + 1, c + 1});
      import.WellTexts[r][c] = text;
    }
  }
  import.HasPlate = true;
  return import;
}

std::optional<PlateImport> ReadDelimitedRows(const TextLines& lines, int firstRow,
                                             int startPosition, char delimiter) {
  PlateImport import = ScanDelimitedRows(lines, firstRow, startPosition, delimiter);
  if (!import.HasPlate) return std::nullopt;
  return import;
}

std::string InvalidFloatMessage(const std::string& text) {
  return "\"" + text + "\" is an invalid float";
}

void ApplyPlateImport(const PlateImport& import, Plate& plate) {
  if (!import.HasPlate) return;
  for (int r = 0; r < kPlateRows; ++r)
    for (int c = 0; c < kPlateColumns; ++c)
      plate.Wells[r][c] = Well{.Absorbance = import.Absorbances[r][c]};
  // A well whose text failed holds no reading: excluded, so no old value leaks into a run.
  for (const WellPosition& failed : import.FailedWells) {
    if (failed.Row < 1 || failed.Row > kPlateRows || failed.Column < 1 ||
        failed.Column > kPlateColumns)
      continue;
    Well& well = plate.At(failed.Row, failed.Column);
    well.Absorbance = 0;
    well.Discarded = true;
  }
  plate.RowLetters = Plate{}.RowLetters;
}

}  // namespace milvastrin
