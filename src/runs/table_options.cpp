#include "runs/table_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

#include "import/long_table.h"
#include "output/run_json.h"

namespace milvastrin {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

[[noreturn]] void Fail(const std::string& option, const std::string& what) {
  throw UsageError(option + ": " + what);
}

// "a=b,c=d" as pairs; each side a comma-free word.
std::vector<std::pair<std::string, std::string>> Pairs(const std::string& option,
                                                       const std::string& text,
                                                       const std::string& example) {
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma - start);
    const size_t equals = item.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == item.size())
      Fail(option, Quoted(item) + " is not NAME=WORD, e.g. " + example);
    pairs.emplace_back(item.substr(0, equals), item.substr(equals + 1));
    if (comma == std::string::npos) return pairs;
    start = comma + 1;
  }
}

void ParseColumns(const std::string& text, TableColumns& columns) {
  const std::array<std::pair<const char*, std::string*>, 6> names{{{"plate", &columns.Plate},
                                                                   {"well", &columns.Well},
                                                                   {"value", &columns.Value},
                                                                   {"type", &columns.Type},
                                                                   {"name", &columns.Name},
                                                                   {"dose", &columns.Dose}}};
  for (const auto& [key, column] : Pairs("--columns", text, "plate=BARCODE,value=INTENSITY")) {
    bool known = false;
    for (const auto& [name, target] : names) {
      if (key != name) continue;
      *target = column;
      known = true;
    }
    if (!known)
      Fail("--columns", Quoted(key) + " is not one of plate, well, value, type, name, dose");
  }
}

void ParseTypes(const std::string& text, std::vector<TypeRule>& rules) {
  for (const auto& [type, pattern] : Pairs("--types", text, "cells=NC-1,medium=B,compound=L*")) {
    if (type != "cells" && type != "medium" && type != "compound" && type != "empty")
      Fail("--types", Quoted(type) + " is not one of cells, medium, compound, empty");
    rules.push_back({type, pattern});
  }
}

uint64_t ParseSize(const std::string& text) {
  const std::string option = "--max-table-size";
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  uint64_t unit = 1;
  const std::string suffix(ptr, end);
  if (suffix == "K") unit = 1ULL << 10;
  if (suffix == "M") unit = 1ULL << 20;
  if (suffix == "G") unit = 1ULL << 30;
  if (text.empty() || error != std::errc() || (unit == 1 && !suffix.empty()) || value == 0)
    Fail(option, Quoted(text) + " is not a size in bytes, e.g. 4G, 500M or 1000000");
  if (value > std::numeric_limits<uint64_t>::max() / unit) Fail(option, text + " is too large");
  return value * unit;
}

const std::array<const char*, 6> kTableOptions{"--table",      "--columns",        "--types",
                                               "--plate-size", "--max-table-size", "--chunk-of"};

}  // namespace

bool IsTableOption(const std::string& name) {
  for (const char* option : kTableOptions)
    if (name == option) return true;
  return false;
}

void ParseTableOption(const std::string& name, const std::string& value, RunOptions& options) {
  LongTableOptions& table = options.Table;
  if (name == "--table") {
    if (value.empty()) Fail(name, "needs a file name");
    options.TableFiles.push_back(value);
  } else if (name == "--columns") {
    ParseColumns(value, table.Columns);
  } else if (name == "--types") {
    ParseTypes(value, table.TypeRules);
  } else if (name == "--plate-size") {
    int wells = 0;
    const auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), wells);
    table.Size = error == std::errc() && ptr == value.data() + value.size()
                     ? PlateSizeOfWells(wells)
                     : std::nullopt;
    if (!table.Size) Fail(name, Quoted(value) + " is not one of 96, 384, 1536");
  } else if (name == "--max-table-size") {
    table.MaxBytes = ParseSize(value);
  } else if (name == "--chunk-of") {
    if (value.empty()) Fail(name, "needs a file name");
    table.ChunkOf = value;
  }
}

void CheckTableOptions(const RunOptions& options, const std::vector<std::string>& files,
                       bool controlGiven) {
  if (options.TableFiles.empty()) {
    for (const char* option : kTableOptions)
      if (options.Given.contains(option)) Fail(option, "needs --table");
    if (options.Given.contains("--unsorted")) Fail("--unsorted", "needs --table");
    return;
  }
  if (std::count(options.TableFiles.begin(), options.TableFiles.end(), "-") > 1)
    Fail("--table", "standard input (\"-\") is given more than once");
  if (!options.Table.ChunkOf.empty() && options.TableFiles.size() > 1)
    Fail("--chunk-of", "names the table of one chunk, " +
                           std::to_string(options.TableFiles.size()) + " tables are given");
  if (!files.empty())
    Fail("--table", "plate files are not accepted with --table (" + Quoted(files.front()) +
                        "): a table holds its plates");
  if (!options.LayoutFile.empty())
    Fail("--layout", "is not accepted with --table: each plate's lines are its map");
  if (controlGiven) Fail("--control", "is not accepted with --table: the table names the controls");
  if (!options.Compounds.empty())
    Fail("--compound", "is not accepted with --table: the table names the compounds");
  if (!options.ReportFile.empty())
    Fail("--report", "is not available with --table: a report holds one plate, a table many");
  if (!options.SaveAnalysisFile.empty())
    Fail("--save-analysis",
         "is not available with --table: the analysis file holds the 96-well design");
  if (!options.TimeZeroFile.empty())
    Fail("--time-zero", "is not available with --table: a time-zero plate belongs to one plate");
  // Without --plate-size each plate checks them against its own size.
  const PlateSize size = options.Table.Size.value_or(PlateSize{kMaxPlateRows, kMaxPlateColumns});
  const std::string range = "A1.." + WellName({size.Rows, size.Columns});
  const auto onPlate = [&](const WellPosition& well) {
    return well.Row <= size.Rows && well.Column <= size.Columns;
  };
  for (const WellPosition& well : options.Discards)
    if (!onPlate(well)) Fail("--discard", Quoted(WellName(well)) + " is not a well name " + range);
  for (const WellEdit& edit : options.Edits)
    if (!onPlate(edit.Well))
      Fail("--set " + Quoted(WellName(edit.Well) + "=" + edit.ValueText),
           Quoted(WellName(edit.Well)) + " is not a well name " + range);
}

}  // namespace milvastrin
