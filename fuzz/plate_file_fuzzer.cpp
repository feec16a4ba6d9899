// Feeds arbitrary file bytes through everything "Open data file" does with
// them: line splitting, recognition, both export readers and the delimited
// reader, with the dialog's choices taken from the first bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "import/plate_file.h"
#include "import/plate_import.h"
#include "import/text_helpers.h"
#include "import/text_lines.h"
#include "model/dose_sequence.h"
#include "model/number_format.h"

namespace {

constexpr std::array<char, 7> kDelimiters{';', ',', '-', '.', '/', '\\', ' '};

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
  if (const auto import = ReadDelimitedRows(lines, firstRow, startPosition, delimiter))
    Consume(*import);

  const auto width = [](const std::string& text) { return static_cast<int>(text.size()); };
  FileLabelText(firstLine, byteAt(3) % 64, width, "01/01/2000 00:00");
  ParseDoseSequence(firstLine);
  return 0;
}
