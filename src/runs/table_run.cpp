/*
 * Runs each plate of each long table as one map run and writes the results in table and plate
 * order. For each table a LongTableReader is opened and RunStreamInOrder takes its plates one at a
 * time through the next lambda. Each plate is passed to RunTablePlate as a job, and the take
 * lambda handles each finished job in order on the calling thread. The take writes the piece, adds
 * the CSV piece, reports errors, pools usable plates, reports progress and calls plateDone. The
 * index, outcome, pool and tableError are captured by reference and shared across tables, between
 * the opening and closing output.
 */
#include "runs/table_run.h"

#include <filesystem>
#include <limits>
#include <utility>

#include "analysis/pooling.h"
#include "import/long_table_file.h"
#include "output/run_json.h"
#include "runs/ordered_runner.h"
#include "runs/output_formats.h"

namespace milvastrin {

namespace {

// JSON of a table is always an array of plates: their count is not known
// before the end.
constexpr size_t kManyPlates = std::numeric_limits<size_t>::max();

// --discard and --set on a plate smaller than a well they name.
std::optional<std::string> WellsOffPlate(const RunOptions& options, const PlateLayout& layout) {
  // The range in both messages runs from A1 to the well named by the plate's last row and column.
  const std::string range = "A1.." + WellName({layout.Rows, layout.Columns});
  const auto off = [&](const WellPosition& well) {
    // Rows and columns count from 1, so on an 8-row plate row 8 is on the plate and row 9 is off
    // it.
    return well.Row > layout.Rows || well.Column > layout.Columns;
  };
  // Only the first off-plate well is reported, and discards are checked before edits.
  for (const WellPosition& well : options.Discards)
    if (off(well)) return "--discard: \"" + WellName(well) + "\" is not a well name " + range;
  for (const WellEdit& edit : options.Edits)
    if (off(edit.Well))
      return "--set \"" + WellName(edit.Well) + "=" + edit.ValueText + "\": \"" +
             WellName(edit.Well) + "\" is not a well name " + range;
  return std::nullopt;
}

// Builds the plate as if it had been read from a delimited text file named by table, taking its
// size from the readings.
LoadedPlate LoadedOf(const std::string& table, const TablePlate& plate) {
  LoadedPlate loaded;
  loaded.plate = plate.Readings;
  loaded.kind = ImportKind::DelimitedText;
  loaded.path = table;
  loaded.import.HasPlate = true;
  loaded.import.Rows = plate.Readings.Rows;
  loaded.import.Columns = plate.Readings.Columns;
  return loaded;
}

}  // namespace

RunOptions OptionsForTablePlate(const RunOptions& options, const std::string& table,
                                const TablePlate& plate) {
  RunOptions forPlate = OptionsForFile(options, table);
  forPlate.TablePlate = plate.Id;
  // A plate that carries a read error keeps the command's layout, not its own.
  if (!plate.Error) forPlate.Layout = plate.Layout;
  return forPlate;
}

PlateJobResult RunTablePlate(const RunOptions& options, const std::string& table, TablePlate plate,
                             size_t index, int bootstrapThreads, bool keepRun) {
  const RunOptions forPlate = OptionsForTablePlate(options, table, plate);
  PlateJobResult result;
  result.File = table;
  PlateOutcome outcome;
  outcome.File = table;
  outcome.Plate = plate.Id;
  std::optional<std::string> error = plate.Error;
  // The plate's own error comes first; the wells are checked against its layout only when it has
  // none.
  if (!error) error = WellsOffPlate(options, plate.Layout);
  if (error) {
    result.Errors.push_back(*error);
    result.Unusable = true;
    outcome.InputError = *error;
  } else {
    outcome.Run = ExecuteRun(forPlate, LoadedOf(table, plate), bootstrapThreads);
  }
  // The piece is formatted for a plate with an error too, from the outcome's InputError, so every
  // plate takes its place in the output.
  result.Piece = PlatePiece(forPlate, outcome, index, kManyPlates);
  if (!options.CsvFile.empty())
    result.CsvPiece = PlatePiece(CsvOf(forPlate), outcome, index, kManyPlates);
  if (outcome.Run) {
    const PlateRun& run = *outcome.Run;
    // Only a completed run gives pool entries; a stopped one adds an error line naming the table
    // and plate.
    if (run.Completed()) {
      result.Pool = PoolEntries(run);
    } else {
      result.Stopped = true;
      const std::string where = table + ", plate \"" + plate.Id + "\": ";
      result.Errors.push_back(where + (run.Error ? "calculation stopped: " + *run.Error
                                                 : "calculation stopped at the row checks (see "
                                                   "the messages)"));
    }
  }
  // The outcome is moved only here, after both pieces have been formatted from it.
  if (keepRun) result.Kept = std::move(outcome);
  return result;
}

// index counts from 0, so index 0 with id "P 1/a" gives "0001_P_1_a". Numbers past 9999 are not
// padded, and only the first 60 characters of the id are used.
std::string TablePlateGraphsDir(const std::string& graphsDir, size_t index, const std::string& id) {
  std::string name = std::to_string(index + 1);
  if (name.size() < 4) name.insert(0, 4 - name.size(), '0');
  name += '_';
  for (const char c : id.substr(0, 60)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    name += plain ? c : '_';
  }
  return (std::filesystem::path(graphsDir) / name).string();
}

std::string ShownTableName(const RunOptions& options, const std::string& table) {
  return options.Table.ChunkOf.empty() ? table : options.Table.ChunkOf;
}

LongTableReader OpenTable(const RunOptions& options, const std::string& table) {
  LongTableOptions read = options.Table;
  // The table the chunk came from was held to the limit; its chunk is a few
  // bytes a line larger.
  if (!read.ChunkOf.empty()) read.MaxBytes = std::numeric_limits<uint64_t>::max();
  return LongTableReader(OpenTableFile(table, read.MaxBytes), ShownTableName(options, table), read);
}

BatchOutcome RunTables(const RunOptions& options, const BatchSinks& sinks,
                       const TablePlateDone& plateDone, bool keepRun) {
  // Threads 0 means every core.
  const size_t threads = options.Threads == 0 ? AllCores() : static_cast<size_t>(options.Threads);
  // Plates side by side, one bootstrap thread each; one thread spreads nothing.
  const int bootstrapThreads = 1;

  BatchOutcome outcome;
  PlatePool pool(options.PoolIncludeExtrapolated);
  sinks.Write(OutputOpening(options, kManyPlates));
  if (!options.CsvFile.empty()) outcome.Csv = OutputOpening(CsvOf(options), kManyPlates);
  size_t index = 0;
  // Each table is handled in turn, and index keeps counting across tables.
  for (const std::string& file : options.TableFiles) {
    const std::string table = ShownTableName(options, file);
    std::optional<std::string> tableError;
    std::optional<LongTableReader> reader;
    try {
      // When a table cannot be opened, its error is kept and reported below, and none of its
      // plates run.
      reader.emplace(OpenTable(options, file));
    } catch (const TableError& e) {
      tableError = e.what();
    }
    if (reader) {
      // A fault met while reading ends the table after the plates before it.
      const std::function<std::optional<TablePlate>()> next = [&]() -> std::optional<TablePlate> {
        try {
          return reader->Next();
        } catch (const TableError& e) {
          tableError = e.what();
          return std::nullopt;
        }
      };
      // first is the number of plates taken before this table began.
      const size_t first = index;
      RunStreamInOrder<TablePlate, std::pair<RunOptions, PlateJobResult>>(
          threads, 2 * threads, next,
          [&, first](TablePlate&& plate) {
            // The index is known only when taken; the piece needs it for
            // its separator, so the job formats it with a placeholder index
            // and the take below fixes the separator.
            RunOptions forPlate = OptionsForTablePlate(options, table, plate);
            // first + 1 is never zero, so every job's piece carries a separator; the take strips
            // it only for the command's first plate.
            PlateJobResult job = RunTablePlate(options, table, std::move(plate), first + 1,
                                               bootstrapThreads, keepRun);
            return std::make_pair(std::move(forPlate), std::move(job));
          },
          [&](size_t, std::pair<RunOptions, PlateJobResult>&& done) {
            auto& [forPlate, job] = done;
            // The first plate of the command comes without a separator.
            if (index == 0 && options.Format == OutputFormat::Json && job.Piece.starts_with(","))
              job.Piece.erase(0, 1);
            if (index == 0 && options.Format == OutputFormat::Text && job.Piece.starts_with("\n"))
              job.Piece.erase(0, 1);
            sinks.Write(job.Piece);
            outcome.Csv += job.CsvPiece;
            for (const std::string& error : job.Errors) sinks.Error(error);
            outcome.AnyUnusable = outcome.AnyUnusable || job.Unusable;
            outcome.AnyStopped = outcome.AnyStopped || job.Stopped;
            // Plates that were unusable or stopped add nothing to the pooled results.
            if (!job.Unusable && !job.Stopped) pool.AddPlate(job.Pool);
            ++index;
            // index has already been incremented here, so progress reports how many plates are
            // done.
            if (sinks.Progress) sinks.Progress(index, 0, table);
            if (plateDone) {
              // index - 1 is this plate's 0-based number in the command, so the third plate's
              // graphs go to a "0003_..." folder.
              if (!forPlate.GraphsDir.empty())
                forPlate.GraphsDir = TablePlateGraphsDir(options.GraphsDir, index - 1,
                                                         forPlate.TablePlate.value_or(""));
              plateDone(forPlate, job);
            }
          });
    }
    // The error is reported after the plates already written, and the loop goes on to the next
    // table.
    if (tableError) {
      sinks.Error(*tableError);
      outcome.AnyUnusable = true;
    }
  }
  // The closing output carries the pool of every usable plate of every table.
  sinks.Write(OutputClosing(options, pool.Pooled(), kManyPlates));
  return outcome;
}

}  // namespace milvastrin
