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

// Rows × columns of a plate: 8 × 12, or 16 × 24 for a plate map that needs it.
struct PlateSize {
  int Rows = kPlateRows;
  int Columns = kPlateColumns;
  bool operator==(const PlateSize&) const = default;
};

// Room for the largest plate; Rows × Columns of it are read (the exports
// always give 8 × 12), the rest stays empty and 0.
struct PlateImport {
  ImportKind Kind = ImportKind::DelimitedText;
  bool HasPlate = false;
  int Rows = kPlateRows;
  int Columns = kPlateColumns;
  std::array<std::string, kMaxPlateColumns> ColumnCaptions{};
  std::array<std::string, kMaxPlateRows> RowCaptions{};
  std::array<std::array<std::string, kMaxPlateColumns>, kMaxPlateRows> WellTexts{};
  std::array<std::array<Extended, kMaxPlateColumns>, kMaxPlateRows> Absorbances{};
  std::optional<std::string> WaveLength;
  std::optional<std::string> Comments;
  std::optional<std::string> TestName;
  // Export readers: the first row whose count of values is not 12, or well
  // text that is no reading (see ReadWell), ends the read with one of
  //   "row B: 13 values; a row holds 12"
  //   "well B3: \"<text>\" is an invalid float"
  //   "well B3: \"<text>\" is beyond the range of a double"
  std::optional<std::string> Failure;
  // Delimited reader: wells whose text is no reading (not a number, or one
  // no double holds), in reading order (their absorbance is 0).
  std::vector<WellPosition> FailedWells;
};

ImportKind DetectImportKind(std::string_view firstLine);

// lines: every line of the file after the first. A row holds its caption and
// 12 values.
PlateImport ReadGenesisExport(const TextLines& lines);
// The test name is the path's file name without its extension. A row holds
// its caption and 12 values, and may end with the block's wavelength ("570"
// in a block "MTT_read:570"), which is not a value.
PlateImport ReadProcedureSummaryExport(const TextLines& lines, const std::string& path,
                                       PathStyle style = kNativePathStyle);

// The tab reads a line as tab-separated fields: every tab separates, so empty
// fields count (field 1 is the text before the first tab) and a comma is no
// decimal separator. Every other delimiter follows the word rule of NthWord,
// with commas read as periods.
inline constexpr char kTabDelimiter = '\t';

// lines: every line of the file, the first included. firstRow is 0-based,
// startPosition 1..50. size.Rows lines of size.Columns values are read (at
// most kMaxPlateRows × kMaxPlateColumns, else std::invalid_argument). Returns
// nullopt when a row lies past the end of the file ("Out of bounds.").
// referenceStart: the field of the same lines where a reference block begins;
// each well then holds measurement - reference, computed in extended precision
// and shown as the shortest text that reads back to the same value, so the
// plate is the one a file holding the differences gives. A well that is not a
// reading in either block, or whose difference no double holds, fails (see
// ReadWell: a number no double holds is no reading).
std::optional<PlateImport> ReadDelimitedRows(const TextLines& lines, int firstRow,
                                             int startPosition, char delimiter,
                                             std::optional<int> referenceStart = std::nullopt,
                                             PlateSize size = {});

// The same read for a caller that reports the failing wells of the rows read
// before a missing one: then HasPlate is false, Failure is "Out of bounds."
// and FailedWells lists the failures met so far.
PlateImport ScanDelimitedRows(const TextLines& lines, int firstRow, int startPosition,
                              char delimiter, std::optional<int> referenceStart = std::nullopt,
                              PlateSize size = {});

inline constexpr const char* kOutOfBoundsMessage = "Out of bounds.";

// How far a delimited plate's numbers reach from its first well, read as by
// ReadDelimitedRows: Rows counts the lines from firstRow whose first
// size.Columns fields are all numbers (never fewer than size.Rows), Columns
// the most numbers side by side on the plate's lines, up to the reference
// block. Larger than size when the file holds a larger plate than the one read.
PlateSize DelimitedPlateExtent(const TextLines& lines, int firstRow, int startPosition,
                               char delimiter, std::optional<int> referenceStart, PlateSize size);

// Puts a read plate into the model: absorbances, cleared flags, RowLetters,
// Rows and Columns. Wells listed in FailedWells are marked Discarded with
// absorbance 0; wells outside the plate read are cleared.
// Does nothing when HasPlate is false.
void ApplyPlateImport(const PlateImport& import, Plate& plate);

}  // namespace milvastrin
