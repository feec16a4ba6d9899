#pragma once
// Reading one plate out of a text file: recognition, the two plate-reader
// exports and the delimited-rows reader. Functions of the file's lines; they
// touch neither a window nor the model.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/text_helpers.h"
#include "import/text_lines.h"
#include "model/assay_model.h"

namespace milvastrin {

enum class ImportKind { GenesisExport, ProcedureSummaryExport, DelimitedText };

struct WellPosition {
  int Row = 0;     // 1..8
  int Column = 0;  // 1..12
  bool operator==(const WellPosition&) const = default;
};

struct PlateImport {
  ImportKind Kind = ImportKind::DelimitedText;
  bool HasPlate = false;
  std::array<std::string, kPlateColumns> ColumnCaptions{};
  std::array<std::string, kPlateRows> RowCaptions{};
  std::array<std::array<std::string, kPlateColumns>, kPlateRows> WellTexts{};
  std::array<std::array<Extended, kPlateColumns>, kPlateRows> Absorbances{};
  std::optional<std::string> WaveLength;
  std::optional<std::string> Comments;
  std::optional<std::string> TestName;
  // Export readers: the first well text that is not a number ends the read;
  // its message is "\"<text>\" is an invalid float".
  std::optional<std::string> Failure;
  // Delimited reader: wells whose text is not a number, in reading order
  // (their absorbance is 0).
  std::vector<WellPosition> FailedWells;
};

ImportKind DetectImportKind(std::string_view firstLine);

// lines: every line of the file after the first.
PlateImport ReadGenesisExport(const TextLines& lines);
// The test name is the path's file name without its extension.
PlateImport ReadProcedureSummaryExport(const TextLines& lines, const std::string& path,
                                       PathStyle style = kNativePathStyle);

// lines: every line of the file, the first included. firstRow is 0-based,
// startPosition 1..50. Returns nullopt when a row lies past the end of the
// file ("Out of bounds.").
std::optional<PlateImport> ReadDelimitedRows(const TextLines& lines, int firstRow,
                                             int startPosition, char delimiter);

// The same read for a caller that reports the failing wells of the rows read
// before a missing one: then HasPlate is false, Failure is "Out of bounds."
// and FailedWells lists the failures met so far.
PlateImport ScanDelimitedRows(const TextLines& lines, int firstRow, int startPosition,
                              char delimiter);

// "Out of bounds." and "\"%s\" is an invalid float".
inline constexpr const char* kOutOfBoundsMessage = "Out of bounds.";
std::string InvalidFloatMessage(const std::string& text);

// Puts a read plate into the model: absorbances, cleared flags, RowLetters.
// Wells listed in FailedWells are marked Discarded with absorbance 0.
// Does nothing when HasPlate is false.
void ApplyPlateImport(const PlateImport& import, Plate& plate);

}  // namespace milvastrin
