/*
 * Parses the arguments of the fit command into RunOptions. A function-local static table pairs
 * each option with a handler that writes into the parsed options. ParseFitCommand runs the generic
 * parser on that table, then requires exactly one table operand and checks that --shared comes
 * with a comparison. The comma-separated parsers reject empty or malformed items and throw
 * UsageError naming the option. FitCommandUsage renders the same table as help text, so help and
 * parsing read the same rows.
 */
#include "runs/fit_command_line.h"

#include <algorithm>
#include <cmath>

#include "analysis/dose_curve_fit.h"
#include "import/text_helpers.h"
#include "runs/option_table.h"

namespace milvastrin {

namespace {

// Every message of this parser starts with "fit: ". [[noreturn]] lets callers use it in branches
// that must not fall through.
[[noreturn]] void Fail(const std::string& what) { throw UsageError("fit: " + what); }

// "dose=conc,response=rootl,name=herbicide": any of the three, in any order.
void ParseColumns(const std::string& text, DoseTableColumns& columns) {
  size_t start = 0;
  // The condition uses <= so that the last item, which ends at the text's end, is still read;
  // after it start becomes size+1 and the loop stops. An empty text or a trailing comma yields an
  // empty item, which fails the ROLE=COLUMN test. Example: "dose=conc,response=rootl" reads
  // "dose=conc" (end 9, start 10), then "response=rootl" (end = size), then stops.
  while (start <= text.size()) {
    // find returns npos when no comma is left; min clamps it to the text's size, so the last item
    // runs to the end.
    const size_t end = std::min(text.find(',', start), text.size());
    const std::string item = text.substr(start, end - start);
    const size_t equals = item.find('=');
    // Rejects items without '=' and items ending in '=', so a column name is never empty. "=x"
    // passes here but then fails as an unknown, empty role.
    if (equals == std::string::npos || equals + 1 == item.size())
      Fail("--columns: \"" + item + "\" is not ROLE=COLUMN");
    const std::string role = item.substr(0, equals);
    const std::string column = item.substr(equals + 1);
    // A repeated role overwrites the earlier one. Roles not given keep whatever columns already
    // held.
    if (role == "dose")
      columns.Dose = column;
    else if (role == "response")
      columns.Response = column;
    else if (role == "name")
      columns.Name = column;
    else
      Fail("--columns: unknown role \"" + role + "\" (dose, response or name)");
    start = end + 1;
  }
}

}  // namespace

// Uses the same comma split as --columns. Each item is NAME=VALUE, with NAME one of
// kCurveParameterNames, and its value is stored at that name's index in held; a later item for the
// same name replaces an earlier one. option leads every message, so the caller decides how the
// option is named.
void ParseHeldParameters(const std::string& option, const std::string& text,
                         CurveParameterValues& held) {
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(',', start), text.size());
    const std::string item = text.substr(start, end - start);
    const size_t equals = item.find('=');
    const auto where = std::find(kCurveParameterNames.begin(), kCurveParameterNames.end(),
                                 item.substr(0, std::min(equals, item.size())));
    if (equals == std::string::npos || where == kCurveParameterNames.end())
      throw UsageError(option + ": \"" + item + "\" is not bottom=, top=, ec50= or slope=VALUE");
    const std::string number = item.substr(equals + 1);
    const std::optional<Extended> value = ParseNumber(number);
    const size_t j = static_cast<size_t>(where - kCurveParameterNames.begin());
    // Names at or after EC50's index in kCurveParameterNames must be above 0, while earlier ones
    // may take any finite value. For example, ec50=0 fails, while bottom=-5 passes.
    const bool positive = j >= static_cast<size_t>(CurveParameter::EC50);
    // Infinite and NaN values are rejected for every parameter before the sign test.
    if (!value || !std::isfinite(static_cast<double>(*value)) ||
        (positive && !(static_cast<double>(*value) > 0)))
      throw UsageError(option + ": \"" + number + "\" is not a " +
                       (positive ? "number above 0" : "number") + " for " + *where);
    held[j] = static_cast<double>(*value);
    start = end + 1;
  }
}

void ParseSharedParameter(const std::string& option, const std::string& text, bool& sharedSlope) {
  // Any text other than exactly "slope" fails, including a different case. A repeated --shared
  // slope only sets the flag again.
  if (text != "slope") throw UsageError(option + ": only \"slope\" can be shared");
  sharedSlope = true;
}

void CheckComparisonOptions(const RunOptions& options, const std::string& command) {
  // --compare-to also sets Compare, so either comparison option satisfies --shared. The message is
  // built as command followed by "--shared: ...", so command must end in a separator such as "fit:
  // ".
  if (!options.Compare && options.SharedSlope)
    throw UsageError(command + "--shared: compares curves, so it needs --compare");
}

namespace {

using Parsed = ParsedArguments;
using Value = const std::string&;

// Built once, on first use. Each row holds the option, its value placeholder, its help text and a
// handler that writes into the parsed options.
const CommandTable& FitTable() {
  static const CommandTable table{
      .Name = "fit",
      .Synopsis = R"(Usage: milvastrin-cli fit TABLE.csv [options]

Fits the four-parameter curve (hill3: bottom 0) to each series of a
dose,response[,name] table (a CSV with a header) and gives the dose at
--level; see docs/fit.md. A series that cannot be fitted is named on standard
error.

)",
      .Sections = {{"Options:",
                    {
                        {"--columns", "dose=C,...",
                         "the table's names of the dose, response and\n"
                         "name columns, e.g. dose=conc,response=rootl",
                         [](Parsed& p, Value v) { ParseColumns(v, p.Options.FitColumns); }},
                        {"--model", "M",
                         "hill4 (default: the bottom b0 fitted) | hill3\n"
                         "(bottom 0)",
                         [](Parsed& p, Value v) {
                           // Any other value fails. hill4 sets FitWithBottom and hill3 clears it,
                           // so the last --model given wins.
                           if (v != "hill3" && v != "hill4") Fail("--model: hill3 or hill4");
                           p.Options.FitWithBottom = v == "hill4";
                         }},
                        {"--level", "Y",
                         "the response whose dose is given (default: halfway\n"
                         "between b0 and b1)",
                         [](Parsed& p, Value v) {
                           const std::optional<Extended> level = ParseNumber(v);
                           // A failed parse and a non-finite result are both reported as "not a
                           // number".
                           if (!level || !std::isfinite(static_cast<double>(*level)))
                             Fail("--level: \"" + v + "\" is not a number");
                           p.Options.FitLevel = static_cast<double>(*level);
                         }},
                        {"--fix", "NAME=V[,...]",
                         "hold parameters (bottom, top, ec50, slope) at a\n"
                         "value, e.g. --fix bottom=0,top=100",
                         [](Parsed& p, Value v) {
                           // Held values go into Settings.Hill4Held, the array that RunFitCommand
                           // passes to both the fits and the comparisons.
                           ParseHeldParameters("fit: --fix", v, p.Options.Settings.Hill4Held);
                         }},
                        {"--compare", "",
                         "compare every pair of series: EC50 ratio with its\n"
                         "95% interval, F tests of same EC50 and same curve",
                         [](Parsed& p, Value) { p.Options.Compare = true; }},
                        {"--compare-to", "NAME", "compare each series with NAME",
                         [](Parsed& p, Value v) {
                           // Naming a reference series implies comparing, so --compare-to alone
                           // turns comparisons on.
                           p.Options.Compare = true;
                           p.Options.CompareTo = v;
                         }},
                        {"--shared", "slope",
                         "one slope for both curves of a comparison (the\n"
                         "ratio is then the relative potency)",
                         [](Parsed& p, Value v) {
                           ParseSharedParameter("fit: --shared", v, p.Options.SharedSlope);
                         }},
                        FormatRow("text | json | jsonl | csv (default text); jsonl:\n"
                                  "one line per series"),
                        NoHeaderRow(),
                        HelpRows()[0],
                        HelpRows()[1],
                    }}},
      .Footer = R"(
Exit status: 0 every series fitted, 1 some series could not be fitted (the
others are given), 2 bad usage or a table that could not be used.
)"};
  return table;
}

}  // namespace

std::string FitCommandUsage() { return UsageText(FitTable()); }

RunOptions ParseFitCommand(const std::vector<std::string>& args) {
  ParsedArguments parsed = ParseArguments(FitTable(), args, RunCommand::Fit);
  RunOptions& options = parsed.Options;
  // Help and version requests return before the operand checks, so "fit --help" needs no table.
  if (options.Help || options.Version) return options;
  // Exactly one operand is accepted: the table file.
  if (parsed.Operands.size() > 1) Fail("one table at a time");
  if (parsed.Operands.empty()) Fail("no table given (dose,response[,name])");
  options.FitTableFile = parsed.Operands.front();
  // Runs after every option is read, since --shared and --compare may come in either order.
  CheckComparisonOptions(options, "fit: ");
  return options;
}

}  // namespace milvastrin
