// Feeds arbitrary file bytes through everything "Open data file" does with
// them: line splitting, recognition, both export readers and the delimited
// reader, with the dialog's choices (a reference block, a 96- or 384-well
// plate) taken from the first bytes.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "import/plate_file.h"
#include "import/plate_import.h"
#include "import/text_helpers.h"
#include "import/text_lines.h"
#include "model/dose_sequence.h"
#include "model/number_format.h"

namespace {

constexpr std::array<char, 8> kDelimiters{';', ',',  '-', '.',
                                          '/', '\\', ' ', milvastrin::kTabDelimiter};

void Consume(const milvastrin::PlateImport& import) {
  if (!import.HasPlate) return;
  milvastrin::Plate plate;
  milvastrin::ApplyPlateImport(import, plate);
  for (const auto& row : import.Absorbances) {
    for (const milvastrin::Extended value : row) {
      milvastrin::FormatGeneral(value, 15);
      milvastrin::FormatFixed(value, 3);
    }
  }
}

// Every well read shows a text that reads back to its absorbance, so a file
// holding the shown texts (the differences, with a reference block) gives the
// same plate.
void CheckShownTextsReadBack(const milvastrin::PlateImport& import) {
  std::array<std::array<bool, milvastrin::kMaxPlateColumns>, milvastrin::kMaxPlateRows> failed{};
  for (const milvastrin::WellPosition& well : import.FailedWells)
    failed[static_cast<size_t>(well.Row - 1)][static_cast<size_t>(well.Column - 1)] = true;
  for (size_t r = 0; r < static_cast<size_t>(import.Rows); ++r) {
    for (size_t c = 0; c < static_cast<size_t>(import.Columns); ++c) {
      if (failed[r][c]) continue;
      const std::optional<milvastrin::Extended> value =
          milvastrin::ParseNumber(import.WellTexts[r][c]);
      if (!value || *value != import.Absorbances[r][c] ||
          std::signbit(*value) != std::signbit(import.Absorbances[r][c]))
        __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace milvastrin;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto byteAt = [&](size_t i) { return i < size ? data[i] : uint8_t{0}; };

  const TextLines lines = SplitLines(std::string(bytes));
  const std::string firstLine(lines.front());
  const TextLines rest = lines.WithoutFirst();

  DetectImportKind(firstLine);
  Consume(ReadGenesisExport(rest));
  Consume(ReadProcedureSummaryExport(rest, firstLine));

  const int firstRow = byteAt(0) % 24 - 2;
  const int startPosition = 1 + byteAt(1) % 50;
  const char delimiter = kDelimiters[byteAt(2) % kDelimiters.size()];
  const std::optional<int> referenceStart =
      byteAt(4) % 2 == 0 ? std::nullopt : std::optional<int>(1 + byteAt(4) / 2 % 50);
  const PlateSize plateSize =
      byteAt(5) % 2 == 0 ? PlateSize{} : PlateSize{kMaxPlateRows, kMaxPlateColumns};
  if (const auto import =
          ReadDelimitedRows(lines, firstRow, startPosition, delimiter, referenceStart, plateSize)) {
    CheckShownTextsReadBack(*import);
    Consume(*import);
  }

  const auto width = [](const std::string& text) { return static_cast<int>(text.size()); };
  FileLabelText(firstLine, byteAt(3) % 64, width, "01/01/2000 00:00");
  ParseDoseSequence(firstLine);
  return 0;
}
