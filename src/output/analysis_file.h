#pragma once
// An analysis file (.mva): everything needed to reopen, audit and reproduce
// one plate's analysis without the plate file: the plate as read with its
// hand edits and discards, the rows, the options, the test information and,
// after a calculation, the seed and the results. Plain data; the JSON form is
// in analysis_file_json.h.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/calculation_run.h"
#include "analysis/growth_metrics.h"
#include "analysis/result_texts.h"
#include "import/json_value.h"
#include "import/plate_import.h"
#include "model/assay_model.h"
#include "model/plate_layout.h"

namespace milvastrin {

// The newest format version this build reads. A file with a plate map is
// written as version 2, so that a program that knows only the fixed design
// refuses it instead of reading its plate as that design; every other file
// is written as version 1, as before.
inline constexpr int kAnalysisFormatVersion = 2;
inline constexpr int kFixedDesignFormatVersion = 1;

// Where the plate came from and how it was read.
struct PlateSource {
  std::string FileName;  // the path as given when loaded
  // The same file from the root folder, so that a check of the plate does
  // not depend on the folder the program was started in; empty when unknown
  // (older files, standard input).
  std::string AbsolutePath;
  ImportKind Kind = ImportKind::DelimitedText;
  // Delimited files: the choices of the import.
  int CsvFirstRow = 0;  // 0-based line of plate row A
  int CsvStartPosition = 1;
  char CsvDelimiter = ';';
  // The field of the reference block subtracted from every well; the saved
  // plate then holds the differences, as calculated.
  std::optional<int> ReferenceStart;
  std::string Sha256;            // of the file's bytes
  std::string ModificationTime;  // "DD/MM/YYYY hh:nn", as the file label showed it
  bool operator==(const PlateSource&) const = default;
};

struct WellEditRecord {
  WellPosition Well;
  Extended Before = 0;  // the absorbance as read
  Extended After = 0;   // the typed value
  bool operator==(const WellEditRecord&) const = default;
};

// The plate as the file gave it: grid captions and texts, and the numbers.
// Sized like PlateImport; an analysis file holds the Rows × Columns part
// (8 × 12 unless a plate map gives another size).
struct PlateAsRead {
  std::array<std::string, kMaxPlateColumns> ColumnCaptions{};
  std::array<std::string, kMaxPlateRows> RowCaptions{};
  std::array<std::array<std::string, kMaxPlateColumns>, kMaxPlateRows> WellTexts{};
  std::array<std::array<Extended, kMaxPlateColumns>, kMaxPlateRows> Absorbances{};
  // Wells whose text was not a number (delimited files): discarded, 0.
  std::vector<WellPosition> FailedWells;
  int Rows = kPlateRows;
  int Columns = kPlateColumns;
  bool operator==(const PlateAsRead&) const = default;
};

// A calculation that belongs to the saved inputs.
struct SavedRun {
  uint64_t Seed = 0;
  ControlStats Controls;
  std::vector<WellPosition> Outliers;
  // The texts the run showed: they are kept as shown, since the records are
  // stored to double precision.
  std::string CellsLabel, MediumLabel, MethodLabel;
  // The rows whose records are complete (shown on the results page).
  // One per plate row, or per compound of a plate map.
  std::vector<bool> RowShown = std::vector<bool>(kPlateRows);
  std::vector<RowTexts> Texts = std::vector<RowTexts>(kPlateRows);
  std::vector<CompoundResult> Records = std::vector<CompoundResult>(kPlateRows);
  // The run's messages, in order.
  std::vector<ReportedMessage> Messages;
  // With a time-zero plate: each shown row's growth numbers, one per compound
  // slot (older files and runs without one: none).
  std::vector<std::optional<GrowthMetrics>> Growth;
  // The run's JSON as a file holds it ("run"), for the audit: the writer
  // makes its own from the rest, and scripts read this one.
  std::optional<JsonValue> RunObject;
};

// The plate read when the drug was added: where it came from and its readings.
struct TimeZeroPlate {
  PlateSource Source;
  PlateAsRead Plate;
};

struct AnalysisFile {
  int FormatVersion = kFixedDesignFormatVersion;
  std::string ProgramVersion = kVersionText;
  PlateSource Source;
  PlateAsRead Plate;
  std::vector<WellEditRecord> Edits;  // row by row, then column by column
  std::vector<WellPosition> Discards;
  CalcSettings Settings;  // control row, compound rows and every option
  TestInfo Info;
  std::optional<SavedRun> Results;
  std::optional<TimeZeroPlate> TimeZero;  // absent in older files
  // A plate map in place of the control and compound rows, with its lines as
  // given (PlateLayout::SourceRows), and the name of its file as given.
  std::optional<PlateLayout> Layout;
  std::string LayoutName;
};

// A file that cannot be used: why, in one line (a newer format, not valid).
class AnalysisFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file of a plate as read, the current model (with its plate map, if
// any; LayoutName is left for the caller) and the test information; with
// results when run is set: the completed run that filled the model's
// results, with its messages.
AnalysisFile MakeAnalysisFile(const PlateSource& source, const PlateAsRead& asRead,
                              const AssayState& state, const TestInfo& info, const RunOutput* run,
                              const std::vector<ReportedMessage>& messages);

// The model the file describes: wells with edits, discards and the saved
// outlier marks, settings and, when saved, controls and records.
AssayState StateFromAnalysisFile(const AnalysisFile& file);

// The plate as read, again as the import result the window shows.
PlateImport ImportFromAnalysisFile(const AnalysisFile& file);
// The same of another plate the file holds (the time-zero plate).
PlateImport ImportFromPlateAsRead(const PlateSource& source, const PlateAsRead& plate);

// SHA-256 of a file's bytes; nullopt when it cannot be read.
std::optional<std::string> FileSha256(const std::string& path);

// The file a saved source names: its absolute path when recorded, else its
// name as given.
std::string PlateFileOf(const PlateSource& source);

// Whether the plate file still holds the bytes it held when read: a line
// saying it has changed, naming the file; nullopt when it is unchanged or can
// no longer be read (moved, removed, standard input).
std::optional<std::string> PlateFileChange(const PlateSource& source);

// The run output a window shows for saved results (texts of the shown rows).
RunOutput RunOutputFromAnalysisFile(const AnalysisFile& file);

}  // namespace milvastrin
