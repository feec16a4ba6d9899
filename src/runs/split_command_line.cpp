#include "runs/split_command_line.h"

#include <charconv>

#include "runs/command_line.h"
#include "runs/table_options.h"

namespace milvastrin {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw UsageError("split-table: " + what); }

}  // namespace

RunOptions ParseSplitTableCommand(const std::vector<std::string>& args) {
  RunOptions options;
  options.Command = RunCommand::SplitTable;
  std::vector<std::string> tables;
  bool filesOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (filesOnly || arg.size() < 2 || arg[0] != '-') {
      tables.push_back(arg);
      continue;
    }
    if (arg == "--") {
      filesOnly = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      options.Help = true;
      return options;
    }
    if (arg == "--unsorted") {
      options.Table.Unsorted = true;
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const bool tableOption = IsTableOption(name) && name != "--table" && name != "--chunk-of";
    if (name != "--out" && name != "--chunk-plates" && !tableOption)
      Fail("unknown option \"" + name + "\"");
    if (equals == std::string::npos && i + 1 == args.size()) Fail(name + ": needs a value");
    const std::string value = equals != std::string::npos ? arg.substr(equals + 1) : args[++i];
    if (name == "--out") {
      if (value.empty()) Fail("--out: needs a folder");
      options.ChunkDir = value;
    } else if (name == "--chunk-plates") {
      size_t plates = 0;
      const auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), plates);
      if (error != std::errc() || ptr != value.data() + value.size() || plates < 1)
        Fail("--chunk-plates: \"" + value + "\" is not a whole number from 1");
      options.ChunkPlates = plates;
    } else {
      // --types too, so that a workflow gives the split and the runs the same
      // table options; the split does not need it.
      ParseTableOption(name, value, options);
    }
  }
  if (tables.size() != 1) Fail("takes one table, " + std::to_string(tables.size()) + " given");
  if (options.ChunkDir.empty()) Fail("--out: the folder of the chunks is missing");
  options.TableFiles = tables;
  return options;
}

}  // namespace milvastrin
