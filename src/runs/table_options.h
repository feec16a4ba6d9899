#pragma once
// The options of a run of long tables (--table and what goes with it): read
// into RunOptions and checked against the other options.

#include <string>
#include <vector>

#include "runs/run_options.h"

namespace milvastrin {

// The options that only a table run takes, by name ("--columns").
bool IsTableOption(const std::string& name);

// Reads one of them (IsTableOption) with its value. Throws UsageError.
void ParseTableOption(const std::string& name, const std::string& value, RunOptions& options);

// A table run's options as a whole: no plate files, map, control or
// compounds beside the tables, and outputs each plate can have. Without
// --table, refuses the table options. Throws UsageError.
void CheckTableOptions(const RunOptions& options, const std::vector<std::string>& files,
                       bool controlGiven);

}  // namespace milvastrin
