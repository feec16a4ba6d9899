#pragma once
// The run of long tables: each plate of each table is one map run with the
// command's options, the plates read one at a time and run side by side while
// their output streams in table and plate order.

#include <functional>
#include <optional>
#include <string>

#include "import/long_table.h"
#include "runs/plate_batch.h"
#include "runs/plate_job.h"
#include "runs/run_options.h"

namespace milvastrin {

// The options of one plate of a table: its map, the table as the file.
RunOptions OptionsForTablePlate(const RunOptions& options, const std::string& table,
                                const TablePlate& plate);

// One plate of a table from its lines to its piece of the output. index:
// among all plates of the command; keepRun keeps the run (for graphs).
PlateJobResult RunTablePlate(const RunOptions& options, const std::string& table, TablePlate plate,
                             size_t index, int bootstrapThreads, bool keepRun);

// Where --graphs puts the graphs of a table's plate: a folder of its own,
// "0001_P-0001" (its number in the command, then its identifier with anything
// but letters, digits, '.', '-' and '_' as '_').
std::string TablePlateGraphsDir(const std::string& graphsDir, size_t index, const std::string& id);

// What records and messages call a table of options.TableFiles: the table a
// chunk came from (--chunk-of), else the file.
std::string ShownTableName(const RunOptions& options, const std::string& table);

// The reader of one table of options.TableFiles. Throws TableError.
LongTableReader OpenTable(const RunOptions& options, const std::string& table);

// Called on the calling thread with each plate's job, in order, before the
// next; with keepRun its Kept holds the run.
using TablePlateDone = std::function<void(const RunOptions& forPlate, PlateJobResult& result)>;

// Every table of options.TableFiles. A fault of a table's file ends that
// table with an error line (the plates before it are written) and makes the
// outcome unusable; the other tables go on. With --csv-file the outcome's Csv
// holds the CSV of the same runs.
BatchOutcome RunTables(const RunOptions& options, const BatchSinks& sinks,
                       const TablePlateDone& plateDone = {}, bool keepRun = false);

}  // namespace milvastrin
