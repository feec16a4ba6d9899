#pragma once
// The command line of milvastrin-cli: what it asks for, checked as a whole.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/plate_import.h"
#include "model/assay_model.h"

namespace milvastrin {

// Bad usage: one line naming the option and what is wrong (exit status 2).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CompoundOption {
  int Row = 0;  // 1..8
  std::string Name;
  std::string Doses;
};

struct WellEdit {
  WellPosition Well;
  Extended Value = 0;
  std::string ValueText;  // as typed, for the settings echo
};

enum class OutputFormat { Text, Json };

struct CliOptions {
  bool Help = false;
  bool Version = false;
  std::string PlateFile;
  // Everything the run reads; ControlRow 0 when --control was not given, so
  // the run itself reports the missing control row.
  CalcSettings Settings;
  std::vector<CompoundOption> Compounds;  // in the order given
  std::vector<WellPosition> Discards;
  std::vector<WellEdit> Edits;  // in the order given
  std::optional<uint64_t> Seed;
  int CsvLine = 1;  // 1-based line of plate row A
  int CsvStart = 1;
  char CsvDelimiter = ';';
  OutputFormat Format = OutputFormat::Text;
  // Outputs beyond the printed results.
  std::string ReportFile;  // one-page PDF report
  std::string GraphsDir;   // one PNG graph per compound, named by its row letter
  // Test information of the report; unset fields come from the plate file
  // (test name, wave length, comments) or are empty (the date is today's).
  std::optional<std::string> TestName, TestDate, CellLine, Researcher, CellConcentration,
      WaveLength, Comments;
};

// args excludes the program name. Throws UsageError.
CliOptions ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();

// "B3" from a well position, and the other way round (nullopt when malformed).
std::string WellName(const WellPosition& well);
std::optional<WellPosition> ParseWellName(const std::string& text);

}  // namespace milvastrin
