#pragma once
// The one way a plate file becomes a plate, for the tool, the Python module
// and the window: the bytes read once, recognised, read in their format, and
// kept both as read (texts, numbers, the hash of the bytes) and as the plate
// the calculation starts from.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/plate_file.h"
#include "import/plate_import.h"
#include "model/assay_model.h"
#include "runs/run_options.h"

namespace milvastrin {

// The file cannot be used: one line naming it and what is wrong (exit status 2).
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What to do with wells whose text is not a number.
enum class WellFailures {
  Refuse,  // the file is refused: a batch must not compute on a well it could not read
  Keep     // the read goes on and lists them (the window reports and discards them)
};

// How a delimited file is read, and the plate it must give.
struct PlateReading {
  int CsvLine = 1;  // 1-based line of plate row A
  int CsvStart = 1;
  char CsvDelimiter = ';';
  std::optional<int> ReferenceStart;
  PlateSize Size;       // a plate-reader export holds 8 × 12 wells
  bool Mapped = false;  // Size is a plate map's, not the fixed design's
  WellFailures Failures = WellFailures::Refuse;
};

struct LoadedPlate {
  // The plate as the calculation takes it (reference subtracted), before
  // hand edits and discards.
  Plate plate;
  // As read: captions, well texts and numbers, and what the file says beyond
  // the wells.
  PlateImport import;
  ImportKind kind = ImportKind::DelimitedText;
  PlateReading reading;
  std::string path;              // as given ("-" for standard input)
  std::string absolutePath;      // of the file read; empty for standard input
  std::string sha256;            // of the bytes read
  std::string modificationTime;  // "DD/MM/YYYY hh:nn"
};

// The reading the options ask for, for the plate map's size when there is one.
PlateReading ReadingOf(const RunOptions& options);

// The bytes of path ("-": standard input). Throws InputError.
PlateFileText ReadPlateText(const std::string& path);

// The plate of file, read from path. With WellFailures::Refuse a plate that
// cannot be read in full throws InputError naming path; with Keep the import
// is returned as read (HasPlate, Failure and FailedWells tell the caller).
LoadedPlate ReadPlate(const std::string& path, const PlateFileText& file,
                      const PlateReading& reading);

// Why a plate read with WellFailures::Keep cannot be used, naming its file
// (lineCount: the lines of the file read); nullopt when it holds a plate.
std::optional<std::string> KeptPlateFailure(const LoadedPlate& loaded, size_t lineCount);

// "Wells B3, C4 are not numbers and were discarded." (wells not empty).
std::string DiscardedWellsText(const std::vector<WellPosition>& wells);

// ReadPlate of options.PlateFile as the options read it. Throws InputError.
LoadedPlate LoadPlateFile(const RunOptions& options);

// The plate the options read: the plate map's size, else 8 × 12.
PlateSize PlateSizeOf(const RunOptions& options);

// A typed value that differs from the absorbance replaces it; the first such
// edit keeps the loaded value in AbsorbanceBeforeEdit.
void EditWellAbsorbance(Well& well, Extended value);

void ApplyWellEdits(const RunOptions& options, Plate& plate);

}  // namespace milvastrin
