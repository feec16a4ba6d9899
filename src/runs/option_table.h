#pragma once
// The options of each command of the tool as one table: a row gives an
// option's spelling, the value it takes, its lines in the usage text and what
// it does. The parser and the usage text are both made from the rows, so
// --opt=value, --help and --version mean the same in every command, and a new
// option is one row.

#include <string>
#include <string_view>
#include <vector>

#include "runs/run_options.h"

namespace milvastrin {

// What a command's options fill in: the run's options and what is checked
// once every option has been read.
struct ParsedArguments {
  RunOptions Options;
  std::vector<std::string> Operands;  // files and tables, in the order given
  bool ControlGiven = false;
  bool GraphFormatGiven = false;
  // --discard and --set name wells of a plate whose size is known only when
  // the map has been read.
  std::vector<std::string> DiscardNames;
  std::vector<std::string> EditTexts;
};

struct OptionRow {
  using Action = void (*)(ParsedArguments& parsed, const std::string& value);
  OptionRow(std::string_view name, std::string_view value, std::string_view help, Action apply,
            bool once = false, std::string_view alias = {}, std::string_view shown = {})
      : Name(name),
        Value(value),
        Help(help),
        Apply(apply),
        Once(once),
        Alias(alias),
        Shown(shown) {}

  std::string_view Name;   // "--format"
  std::string_view Value;  // "F" in the usage text; empty for a switch
  // Lines of the usage text, '\n' between them; empty lists only the name.
  std::string_view Help;
  Action Apply;
  // Names one file: a second one would silently replace the first.
  bool Once;
  std::string_view Alias;  // "-q"
  // The name in the usage text when not "Name Value" ("--quiet, -q"); "-"
  // keeps the row out of it.
  std::string_view Shown;
};

struct OptionSection {
  std::string_view Title;  // "Calculation:"
  std::vector<OptionRow> Rows;
  // The rows' names listed side by side, without help (test information).
  bool Compact = false;
};

struct CommandTable {
  std::string_view Name;      // "fit"; empty for the run of plates
  std::string_view Synopsis;  // "Usage: ..." lines and what the command does
  std::vector<OptionSection> Sections;
  std::string_view Footer;  // exit status
};

// Reads args (after the command's name) by the table: each option to its
// row's Apply, the rest to Operands; "--" ends the options. --help and
// --version where they stand as options win over everything else and leave
// the rest unread. Throws UsageError: for an unknown option, a missing value,
// a value given to a switch and a file option given twice; the command's
// name leads those messages ("fit: unknown option \"--x\"").
ParsedArguments ParseArguments(const CommandTable& table, const std::vector<std::string>& args,
                               RunCommand command);

// The usage text of the command: synopsis, one line or more per option,
// footer.
std::string UsageText(const CommandTable& table);

// The rows every command has: --help (-h) and --version.
std::vector<OptionRow> HelpRows();

// Rows several commands share, with the command's own help text.
OptionRow FormatRow(std::string_view help);  // text | json | jsonl | csv
OptionRow NoHeaderRow();
OptionRow PoolExtrapolatedRow();

// "--format": text, json, jsonl or csv. Throws UsageError.
OutputFormat ParseFormat(const std::string& text);

}  // namespace milvastrin
