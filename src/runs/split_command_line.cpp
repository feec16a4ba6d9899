/*
 * Defines the split-table command's option table: --out, --chunk-plates, the shared table options
 * in their split-table form and the help rows. It is built once and serves both the usage text and
 * parsing. After parsing, exactly one table operand and a chunk folder are required.
 */
#include "runs/split_command_line.h"

#include <charconv>

#include "runs/option_table.h"
#include "runs/table_options.h"

namespace milvastrin {

namespace {

// Every message is prefixed with "split-table: ".
[[noreturn]] void Fail(const std::string& what) { throw UsageError("split-table: " + what); }

std::vector<OptionRow> SplitRows() {
  std::vector<OptionRow> rows{
      {"--out", "DIR", "the folder of the chunks",
       [](ParsedArguments& p, const std::string& v) {
         if (v.empty()) Fail("--out: needs a folder");
         p.Options.ChunkDir = v;
       }},
      {"--chunk-plates", "N", "plates a chunk, from 1 (default 50)",
       [](ParsedArguments& p, const std::string& v) {
         size_t plates = 0;
         // from_chars must consume the whole value, so "10x" and "" are rejected, and 0 fails the
         // range check.
         const auto [ptr, error] = std::from_chars(v.data(), v.data() + v.size(), plates);
         if (error != std::errc() || ptr != v.data() + v.size() || plates < 1)
           Fail("--chunk-plates: \"" + v + "\" is not a whole number from 1");
         p.Options.ChunkPlates = plates;
       }},
  };
  // --types too, so that a workflow gives the split and the runs the same
  // table options; the split does not need it.
  for (const OptionRow& row : TableOptionRows(TableOptionsFor::SplitTable)) rows.push_back(row);
  for (const OptionRow& row : HelpRows()) rows.push_back(row);
  return rows;
}

const CommandTable& SplitTable() {
  // The static table is built on the first call and reused by parsing and usage alike.
  static const CommandTable table{
      .Name = "split-table",
      .Synopsis = R"(Usage: milvastrin-cli split-table TABLE --out DIR [options]

Writes a long table's plates as DIR/0001.csv, ... of N whole plates each and
lists them; run each with --table CHUNK --chunk-of TABLE (see docs/tables.md).

)",
      .Sections = {{"Options:", SplitRows()}},
      .Footer = R"(
Exit status: 0 the table was split, 2 bad usage, a table fault or a chunk that
could not be written.
)"};
  return table;
}

}  // namespace

std::string SplitTableCommandUsage() { return UsageText(SplitTable()); }

RunOptions ParseSplitTableCommand(const std::vector<std::string>& args) {
  ParsedArguments parsed = ParseArguments(SplitTable(), args, RunCommand::SplitTable);
  RunOptions& options = parsed.Options;
  // Help and version return before the operand checks, so "--help" alone is accepted.
  if (options.Help || options.Version) return options;
  const std::vector<std::string>& tables = parsed.Operands;
  // "split-table a.csv b.csv" fails with "takes one table, 2 given".
  if (tables.size() != 1) Fail("takes one table, " + std::to_string(tables.size()) + " given");
  if (options.ChunkDir.empty()) Fail("--out: the folder of the chunks is missing");
  options.TableFiles = tables;
  return options;
}

}  // namespace milvastrin
