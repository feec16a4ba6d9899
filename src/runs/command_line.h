#pragma once
// The tool's arguments read into RunOptions and checked as a whole. The
// Python module passes its keyword arguments through the same parser, so
// checks and error texts are the tool's.

#include <optional>
#include <string>
#include <vector>

#include "model/assay_model.h"
#include "runs/run_options.h"

namespace milvastrin {

// What the arguments must name besides options.
enum class ArgumentsFor {
  Run,         // plate files and their layout (rows or a plate map)
  FileOptions  // only how files are read and outputs named: no layout needed
};

// args excludes the program name. Throws UsageError.
RunOptions ParseCommandLine(const std::vector<std::string>& args,
                            ArgumentsFor purpose = ArgumentsFor::Run);

// The usage text of a command (--help): the options of its table.
std::string CommandUsage(RunCommand command);

}  // namespace milvastrin
