#pragma once
// What a run of plates asks for: the plate layout, the calculation options,
// how the files are read and which outputs are written. The tool, the Python
// module and the workflow fill it from the same command-line arguments.

#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/dose_table.h"
#include "import/long_table.h"
#include "import/plate_import.h"
#include "model/assay_model.h"
#include "model/plate_layout.h"
#include "output/graph_format.h"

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

enum class OutputFormat { Text, Json, Jsonl, Csv };

// "milvastrin-cli PLATE..." runs plates; "milvastrin-cli pool RESULTS..."
// pools results saved earlier.
enum class RunCommand { Run, Pool, Fit, SplitTable };

struct RunOptions {
  bool Help = false;
  bool Version = false;
  RunCommand Command = RunCommand::Run;
  // The saved JSON results of the pool command.
  std::vector<std::string> ResultFiles;
  // Every plate file, in the order given; each is run with the same options.
  std::vector<std::string> PlateFiles;
  // The file of the run at hand (the first one after parsing).
  std::string PlateFile;
  // PlateFile is a saved analysis, run again (and audited) on its own inputs.
  bool AnalysisFileRun = false;
  // --save-analysis: the analysis file of the one plate run.
  std::string SaveAnalysisFile;
  // The options given (by name, such as "--method"), so that a saved
  // analysis keeps its own values for the others.
  std::set<std::string> Given;
  // Everything the run reads; ControlRow 0 when --control was not given, so
  // the run itself reports the missing control row.
  CalcSettings Settings;
  std::vector<CompoundOption> Compounds;  // in the order given
  // --layout: the plate map in place of the control and compound rows.
  std::string LayoutFile;
  std::optional<PlateLayout> Layout;
  // --time-zero: the plate read when the drug was added.
  std::string TimeZeroFile;
  // --table: long tables of many plates, each plate run with its own map;
  // how they are read (--columns, --types, --plate-size, --unsorted,
  // --max-table-size).
  std::vector<std::string> TableFiles;
  LongTableOptions Table;
  // The plate of a table at hand (PlateFile is the table).
  std::optional<std::string> TablePlate;
  std::vector<WellPosition> Discards;
  std::vector<WellEdit> Edits;  // in the order given
  std::optional<uint64_t> Seed;
  int CsvLine = 1;  // 1-based line of plate row A
  int CsvStart = 1;
  char CsvDelimiter = ';';  // kTabDelimiter for "tab"
  // Field of a reference block to subtract from every well (delimited files).
  std::optional<int> ReferenceStart;
  OutputFormat Format = OutputFormat::Text;
  // After the plates, pool each compound's IC50s over the plates it is on.
  bool Pool = false;
  // Pooling takes IC50s outside the tested doses into the mean too.
  bool PoolIncludeExtrapolated = false;
  bool NoHeader = false;  // CSV without its header line
  bool Quiet = false;     // no progress display
  int Threads = 0;        // plates (or bootstrap refits) at once; 0: all cores
  // Outputs beyond the printed results.
  std::string ReportFile;  // one-page PDF report
  std::string GraphsDir;   // one graph per compound, named by its row letter
  std::string CsvFile;     // the CSV of the same runs, beside the output in Format
  GraphFormat GraphFileFormat = GraphFormat::Png;
  // Test information of the report; unset fields come from the plate file
  // (test name, wave length, comments) or are empty (the date is today's).
  std::optional<std::string> TestName, TestDate, CellLine, Researcher, CellConcentration,
      WaveLength, Comments;
  // "milvastrin-cli fit TABLE": the table, its column names, the model and level.
  std::string FitTableFile;
  DoseTableColumns FitColumns;
  bool FitWithBottom = true;
  std::optional<double> FitLevel;
  // --compare: every pair of series (or compounds) compared; --compare-to:
  // each against the one named; --shared slope: one slope for both curves.
  bool Compare = false;
  std::optional<std::string> CompareTo;
  bool SharedSlope = false;
  // "milvastrin-cli split-table TABLE": plates a chunk and the chunks' folder.
  size_t ChunkPlates = 50;
  std::string ChunkDir;
};

}  // namespace milvastrin
