/*
 * Provides the long-table option rows shared by the run and split-table commands. Each row's
 * handler parses its value into options.Table or TableFiles and throws UsageError naming the
 * option. --table and --chunk-of are offered only for the run command. CheckTableOptions runs
 * after parsing: it rejects table options given without --table, and with tables it rejects the
 * options that need a single designed plate.
 */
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
  // Messages read "OPTION: what is wrong".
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
    // With no comma left, comma - start is past the end and substr takes the rest of the text.
    const std::string item = text.substr(start, comma - start);
    const size_t equals = item.find('=');
    // Rejects an item without "=", with an empty name or with an empty word; "plate=" and "=x"
    // fail, a trailing comma leaves an empty item that fails, and "a=b=c" gives ("a", "b=c").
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
  // A key given twice keeps its last column.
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
    // Rules keep the order given, and a repeated --types appends to the earlier rules.
    rules.push_back({type, pattern});
  }
}

uint64_t ParseSize(const std::string& text) {
  const std::string option = "--max-table-size";
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars reads the leading digits and the rest is taken as the suffix; "4G" gives 4 × 2^30 =
  // 4294967296 bytes.
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  uint64_t unit = 1;
  const std::string suffix(ptr, end);
  if (suffix == "K") unit = 1ULL << 10;
  if (suffix == "M") unit = 1ULL << 20;
  if (suffix == "G") unit = 1ULL << 30;
  // Only the suffixes K, M and G are known, and they are case-sensitive, so "4g", "12KB", "G" and
  // "0" fail.
  if (text.empty() || error != std::errc() || (unit == 1 && !suffix.empty()) || value == 0)
    Fail(option, Quoted(text) + " is not a size in bytes, e.g. 4G, 500M or 1000000");
  // Checked before multiplying, so a value whose product would overflow 64 bits fails instead of
  // wrapping.
  if (value > std::numeric_limits<uint64_t>::max() / unit) Fail(option, text + " is too large");
  return value * unit;
}

// The options that make sense only with --table; a table option found in Given without a table
// fails.
const std::array<const char*, 7> kTableOptions{"--table",      "--columns",        "--types",
                                               "--plate-size", "--max-table-size", "--chunk-of",
                                               "--unsorted"};

}  // namespace

std::vector<OptionRow> TableOptionRows(TableOptionsFor command) {
  std::vector<OptionRow> rows;
  // Only the run command takes --table; split-table gets its table as an operand.
  if (command == TableOptionsFor::Run)
    rows.push_back({"--table", "FILE",
                    "run each plate of a CSV table (columns plate, well,\n"
                    "value, type, name, dose) with the map its lines\n"
                    "give; repeatable; not with plate files",
                    [](ParsedArguments& p, const std::string& v) {
                      if (v.empty()) Fail("--table", "needs a file name");
                      p.Options.TableFiles.push_back(v);
                    }});
  rows.push_back(
      {"--columns", "plate=X,...", "the table's names of those columns",
       [](ParsedArguments& p, const std::string& v) { ParseColumns(v, p.Options.Table.Columns); }});
  rows.push_back(
      {"--types", "cells=W,...",
       "the table's own type words (cells, medium,\n"
       "compound, empty; * matches any run; first match\n"
       "wins; a line no rule matches is skipped)",
       [](ParsedArguments& p, const std::string& v) { ParseTypes(v, p.Options.Table.TypeRules); }});
  rows.push_back({"--plate-size", "N",
                  "96 | 384 | 1536: the plates' size (needed when\n"
                  "wells are positions counted row-wise from 1)",
                  [](ParsedArguments& p, const std::string& v) {
                    int wells = 0;
                    const auto [ptr, error] = std::from_chars(v.data(), v.data() + v.size(), wells);
                    // A value that is not wholly an integer, or a well count PlateSizeOfWells does
                    // not know, leaves Size unset and fails.
                    p.Options.Table.Size = error == std::errc() && ptr == v.data() + v.size()
                                               ? PlateSizeOfWells(wells)
                                               : std::nullopt;
                    if (!p.Options.Table.Size)
                      Fail("--plate-size", Quoted(v) + " is not one of 96, 384, 1536");
                  }});
  rows.push_back({"--unsorted", "",
                  "a plate's lines may be spread over the table\n"
                  "(held in memory); by default they are together",
                  [](ParsedArguments& p, const std::string&) { p.Options.Table.Unsorted = true; }});
  rows.push_back(
      {"--max-table-size", "S", "largest table read, e.g. 500M (default 4G)",
       [](ParsedArguments& p, const std::string& v) { p.Options.Table.MaxBytes = ParseSize(v); }});
  if (command == TableOptionsFor::Run)
    rows.push_back({"--chunk-of", "TABLE",
                    "the --table is a chunk of TABLE written by\n"
                    "split-table: records and messages name TABLE\n"
                    "and its lines",
                    [](ParsedArguments& p, const std::string& v) {
                      if (v.empty()) Fail("--chunk-of", "needs a file name");
                      p.Options.Table.ChunkOf = v;
                    }});
  return rows;
}

void CheckTableOptions(const RunOptions& options, const std::vector<std::string>& files,
                       bool controlGiven) {
  // Without a table, the first table option given, in the list's order, is the one reported.
  if (options.TableFiles.empty()) {
    for (const char* option : kTableOptions)
      if (options.Given.contains(option)) Fail(option, "needs --table");
    return;
  }
  // Standard input can be read once, so "-" may appear among the tables only once.
  if (std::count(options.TableFiles.begin(), options.TableFiles.end(), "-") > 1)
    Fail("--table", "standard input (\"-\") is given more than once");
  // --chunk-of names the source of a single chunk, so it needs exactly one table.
  if (!options.Table.ChunkOf.empty() && options.TableFiles.size() > 1)
    Fail("--chunk-of", "names the table of one chunk, " +
                           std::to_string(options.TableFiles.size()) + " tables are given");
  // files holds the plate operands; the first one is quoted in the message.
  if (!files.empty())
    Fail("--table", "plate files are not accepted with --table (" + Quoted(files.front()) +
                        "): a table holds its plates");
  if (!options.LayoutFile.empty())
    Fail("--layout", "is not accepted with --table: each plate's lines are its map");
  // Whether --control was given is passed in as its own flag.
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
}

}  // namespace milvastrin
