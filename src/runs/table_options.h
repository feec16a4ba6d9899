#pragma once
// The options of a run of long tables (--table and what goes with it): read
// into RunOptions and checked against the other options.

#include <string>
#include <vector>

#include "runs/option_table.h"
#include "runs/run_options.h"

namespace milvastrin {

enum class TableOptionsFor {
  Run,        // --table and --chunk-of too
  SplitTable  // the options of how a table is read
};

// The rows of the options a run of tables takes (--columns, --types, ...).
std::vector<OptionRow> TableOptionRows(TableOptionsFor command);

// A table run's options as a whole: no plate files, map, control or
// compounds beside the tables, and outputs each plate can have. Without
// --table, refuses the table options. Throws UsageError.
void CheckTableOptions(const RunOptions& options, const std::vector<std::string>& files,
                       bool controlGiven);

}  // namespace milvastrin
