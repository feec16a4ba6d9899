/*
 * Turns the program's arguments into RunOptions. ParseCommandLine hands "pool", "fit" and
 * "split-table" to their own parsers; everything else is parsed against RunTable, whose rows each
 * carry a handler that fills ParsedArguments as its option is met. Checks that need several
 * options run only after all arguments are read: well names are resolved once the plate size is
 * known (the table's, the plate map's or 96 wells), then comparisons, --fix, table options, file
 * counts, analysis files, time zero, and layout or compound rows. Every problem is thrown as a
 * UsageError of the form "option: what".
 */
#include "runs/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string_view>

#include "import/plate_layout_file.h"
#include "import/text_helpers.h"
#include "model/dose_sequence.h"
#include "model/number_format.h"
#include "model/plate_layout.h"
#include "model/well_name.h"
#include "output/analysis_file_json.h"
#include "output/run_json.h"
#include "runs/fit_command_line.h"
#include "runs/option_table.h"
#include "runs/split_command_line.h"
#include "runs/table_options.h"

namespace milvastrin {

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Every message starts with the option it concerns, e.g. "--upper: 70 is outside 51..65". Being
// noreturn lets callers such as ParseChoice end without a return.
[[noreturn]] void Fail(const std::string& option, const std::string& what) {
  throw UsageError(option + ": " + what);
}

// from_chars takes no sign '+' and no spaces, and must use up the whole text: "12abc" stops at 'a'
// and is rejected. A value too large for int64_t comes back as result_out_of_range and is reported
// as not a whole number, not as out of range.
int64_t ParseWholeNumber(const std::string& option, const std::string& text, int64_t low,
                         int64_t high) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || ptr != end)
    Fail(option, Quoted(text) + " is not a whole number");
  if (value < low || value > high)
    Fail(option, text + " is outside " + std::to_string(low) + ".." + std::to_string(high));
  return value;
}

// The seed may be any uint64_t, so only the form and overflow are checked; a leading '-' is
// rejected because from_chars for an unsigned type does not accept it.
uint64_t ParseSeed(const std::string& text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || ptr != end)
    Fail("--seed", Quoted(text) + " is not a whole number 0..18446744073709551615");
  return value;
}

// Exact, case-sensitive match against each name in table order. On no match the message lists all
// names, e.g. "--model: \"HILL4\" is not one of hill3, hill4".
template <class T>
T ParseChoice(const std::string& option, const std::string& text,
              const std::vector<std::pair<std::string, T>>& choices) {
  std::string names;
  for (const auto& [name, value] : choices) {
    if (text == name) return value;
    names += (names.empty() ? "" : ", ") + name;
  }
  Fail(option, Quoted(text) + " is not one of " + names);
}

// One letter in either case within the first rows rows: "B" or "b" gives 2. With the default
// kPlateRows, --control and --compound accept only A..H.
std::optional<int> ParseRowLetter(std::string_view text, int rows = kPlateRows) {
  if (text.size() != 1) return std::nullopt;
  const char c = text[0];
  if (c >= 'A' && c < 'A' + rows) return c - 'A' + 1;
  if (c >= 'a' && c < 'a' + rows) return c - 'a' + 1;
  return std::nullopt;
}

// The row is what comes before the first '=', the doses what follows the last '@', and the name
// everything between. So "B=Cisplatin@1000; 100; 10; 1" gives row 2, name "Cisplatin", doses
// "1000; 100; 10; 1". An '@' before the '=' is rejected.
CompoundOption ParseCompound(const std::string& text) {
  const std::string option = "--compound " + Quoted(text);
  const size_t equals = text.find('=');
  const size_t at = text.rfind('@');
  if (equals == std::string::npos || at == std::string::npos || at < equals)
    Fail(option, "expected ROW=NAME@DOSES, e.g. \"B=Cisplatin@1000; 100; 10; 1\"");
  const std::string letter = text.substr(0, equals);
  const std::optional<int> row = ParseRowLetter(letter);
  if (!row) Fail(option, "row " + Quoted(letter) + " is not a letter A..H");
  return {*row, text.substr(equals + 1, at - equals - 1), text.substr(at + 1)};
}

// "B3=0.512": the well is checked once the plate's size is known.
WellEdit ParseEdit(const std::string& text) {
  // The well is left empty here. ResolveWellNames fills Edits[i].Well from EditTexts[i] once the
  // plate's size is known, so the two vectors must stay in step.
  const std::string option = "--set " + Quoted(text);
  const size_t equals = text.find('=');
  if (equals == std::string::npos) Fail(option, "expected WELL=VALUE, e.g. B3=0.512");
  const std::string valueText = text.substr(equals + 1);
  const std::optional<Extended> value = ParseNumber(valueText);
  // Infinite and NaN values are rejected even when ParseNumber reads them. valueText is kept as it
  // was typed.
  if (!value || !std::isfinite(*value)) Fail(option, Quoted(valueText) + " is not a number");
  return {{}, *value, valueText};
}

// Accepts the name or the character itself for space and tab. Any other delimiter must be one
// character from the listed set.
char ParseDelimiter(const std::string& text) {
  if (text == "space" || text == " ") return ' ';
  if (text == "tab" || text == "\t") return kTabDelimiter;
  if (text.size() == 1 && std::string_view(";,-./\\").find(text[0]) != std::string_view::npos)
    return text[0];
  Fail("--csv-delimiter", Quoted(text) + " is not one of ; , - . / \\ space tab");
}

std::string NonEmpty(const std::string& option, const std::string& text) {
  if (text.empty()) Fail(option, "needs a file or folder name");
  return text;
}

bool IsLogarithmic(DoseScale scale) { return scale != DoseScale::Linear; }

// --discard and --set name wells of the plate the run reads: 96 wells, the
// plate map's or the table's.
void ResolveWellNames(ParsedArguments& parsed, int rows, int columns) {
  RunOptions& options = parsed.Options;
  const std::string range = WellRange(rows, columns);
  for (const std::string& names : parsed.DiscardNames) {
    size_t start = 0;
    while (true) {
      const size_t comma = names.find(',', start);
      // When no comma is left, comma is npos and substr takes the rest of the text.
      const std::string name = names.substr(start, comma - start);
      const std::optional<WellPosition> well = ParseWellName(name, rows, columns);
      if (!well) Fail("--discard", Quoted(name) + " is not a well name " + range);
      options.Discards.push_back(*well);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  for (size_t i = 0; i < parsed.EditTexts.size(); ++i) {
    const std::string& text = parsed.EditTexts[i];
    // ParseEdit has already required the '=', so this is the well name part.
    const std::string name = text.substr(0, text.find('='));
    const std::optional<WellPosition> well = ParseWellName(name, rows, columns);
    if (!well) Fail("--set " + Quoted(text), Quoted(name) + " is not a well name " + range);
    options.Edits[i].Well = *well;
  }
}

// With a plate map the map names the controls and compounds, and only the
// outputs that hold any layout are written.
void ReadLayout(RunOptions& options, bool controlGiven, bool analysisFile) {
  // Conflicting options are rejected before the map is read, so these errors do not depend on the
  // file.
  if (controlGiven)
    Fail("--control", "is not accepted with --layout: the plate map names the controls");
  if (!options.Compounds.empty())
    Fail("--compound", "is not accepted with --layout: the plate map names the compounds");
  if (analysisFile) Fail("--layout", "an analysis file holds its own rows");
  try {
    options.Layout = ReadPlateLayoutFile(options.LayoutFile);
  } catch (const std::runtime_error& e) {
    // A map that cannot be read is reported as a usage error with the reader's own message.
    throw UsageError(e.what());
  }
}

// Checks that need every option: rows against each other, doses against the scale.
void CheckCompounds(const RunOptions& options) {
  // Indexed by row minus one. ParseRowLetter keeps rows within 1..kPlateRows, so the index is
  // always in range.
  std::array<bool, kPlateRows> seen{};
  for (const CompoundOption& compound : options.Compounds) {
    const std::string option = "--compound " + RowName(compound.Row);
    if (seen[static_cast<size_t>(compound.Row - 1)]) Fail(option, "the row is given twice");
    seen[static_cast<size_t>(compound.Row - 1)] = true;
    // The control row is the one --control set, or the default when it was not given.
    if (compound.Row == options.Settings.ControlRow)
      Fail(option, "the row is the control row (--control)");
    // An empty sequence is left to the run, which names the row.
    if (compound.Doses.empty()) continue;
    const ParsedDoses doses = ParseDoseSequence(compound.Doses);
    // A dose word that cannot be read and a count other than kDosesPerRow both fail with the same
    // message.
    if (doses.BadWord || WordCountOf(compound.Doses, "; ") != kDosesPerRow)
      Fail(option, "dose sequence " + Quoted(compound.Doses) +
                       " does not hold four numbers, e.g. \"1000; 100; 10; 1\"");
    // A linear dose scale accepts zero and negative doses. A logarithmic scale needs every dose
    // above zero, and !(dose > 0) also rejects NaN.
    if (!IsLogarithmic(options.Settings.XScale)) continue;
    for (const Extended dose : doses.Doses)
      if (!(dose > 0))
        Fail(option, "dose " + FormatGeneral(dose, 15) +
                         " is not positive, which a logarithmic dose scale (--x-scale) needs");
  }
}

// Every plate of the command is read against the one time-zero plate, so it
// must be a file that can be read again.
void CheckTimeZero(const RunOptions& options) {
  if (options.TimeZeroFile.empty()) return;
  // Standard input can be read only once, but the time-zero plate is read again for every plate.
  if (options.TimeZeroFile == "-")
    Fail("--time-zero", "needs a file: it is read for every plate of the command");
  if (options.AnalysisFileRun)
    Fail("--time-zero", "an analysis file holds its own time-zero plate");
}

using Parsed = ParsedArguments;
using Value = const std::string&;

// Built once, on the first call. Handlers run in the order the arguments are given, so a later
// --control replaces an earlier one, while --compound, --discard and --set add to lists.
const CommandTable& RunTable() {
  static const CommandTable table{
      .Name = "",
      .Synopsis = R"(Usage: milvastrin-cli PLATE_FILE... [options]
       milvastrin-cli --table TABLE [--table TABLE...] [options]
       milvastrin-cli pool RESULTS... [--format F] [--pool-include-extrapolated]
       milvastrin-cli fit TABLE.csv [--columns dose=C,response=C,name=C]
                      [--model hill4|hill3] [--level Y] [--format F]
                      [--fix NAME=V,...] [--compare | --compare-to NAME]
                      [--shared slope]
       milvastrin-cli split-table TABLE --out DIR [--chunk-plates N] [table options]

Computes the IC50 values of 96-well plate files: plate-reader exports, or any
delimited text file (8 lines of 12 values, see --csv-*; 16 lines of 24 or 32
of 48 with a 384- or 1536-well plate map, see --layout); - reads one plate from standard input. Several files run with the same options, on all cores,
and their results are printed in the order given, each as soon as it is done.
"pool" pools the results of earlier runs saved with --format json or jsonl.
"fit" fits the four-parameter curve (hill3: bottom 0) to each series of a
dose,response[,name] table and gives the dose at --level (default: halfway
between b0 and b1); see docs/fit.md.
"split-table" writes a table's plates as DIR/0001.csv, ... of N whole plates
each (default 50) and lists them; run each with --table CHUNK --chunk-of TABLE.
"milvastrin-cli COMMAND --help" gives the options of pool, fit and split-table.

)",
      .Sections =
          {
              {"Plate layout:",
               {
                   {"--control", "ROW",
                    "row of the controls, A..H: cells in columns 1-9,\n"
                    "medium in columns 10-12",
                    [](Parsed& p, Value v) {
                      // Always parsed against eight rows. With --layout, --control is rejected
                      // later anyway.
                      const std::optional<int> row = ParseRowLetter(v);
                      if (!row) Fail("--control", "row " + Quoted(v) + " is not a letter A..H");
                      p.Options.Settings.ControlRow = *row;
                      // Recorded so that ReadLayout and CheckTableOptions can tell a given
                      // --control from the default row.
                      p.ControlGiven = true;
                    }},
                   {"--compound", "ROW=NAME@DOSES",
                    "a compound row with its four doses, highest first;\n"
                    "repeatable, e.g. --compound \"B=Cisplatin@1000; 100; 10; 1\"\n"
                    "(--control and --compound: the fixed design)",
                    [](Parsed& p, Value v) { p.Options.Compounds.push_back(ParseCompound(v)); }},
                   {"--layout", "FILE",
                    "a plate map (CSV: well,type,name,dose) in place of\n"
                    "--control and --compound: any layout of a 96-,\n"
                    "384- or 1536-well plate (see docs/layouts.md)",
                    [](Parsed& p, Value v) { p.Options.LayoutFile = NonEmpty("--layout", v); },
                    true},
                   {"--time-zero", "FILE",
                    "the plate read when the drug was added, read like\n"
                    "the plate: GI50, TGI, LC50 and GR metrics per\n"
                    "compound (see docs/growth.md)",
                    [](Parsed& p, Value v) { p.Options.TimeZeroFile = NonEmpty("--time-zero", v); },
                    true},
               }},
              {"Long tables (one line per well reading of many plates, see docs/tables.md):",
               TableOptionRows(TableOptionsFor::Run)},
              {"Calculation:",
               {
                   {"--method", "M", "two-point | linear | nonlinear (default nonlinear)",
                    [](Parsed& p, Value v) {
                      p.Options.Settings.Method =
                          ParseChoice<CalcMethod>("--method", v,
                                                  {{"two-point", CalcMethod::TwoPoint},
                                                   {"linear", CalcMethod::LinearRegression},
                                                   {"nonlinear", CalcMethod::NonlinearRegression}});
                    }},
                   {"--model", "C",
                    "curve of the nonlinear method: hill3 (no bottom,\n"
                    "default) | hill4 (the bottom fitted too)",
                    [](Parsed& p, Value v) {
                      p.Options.Settings.Model = ParseChoice<CurveModel>(
                          "--model", v,
                          {{"hill3", CurveModel::Hill3}, {"hill4", CurveModel::Hill4}});
                    }},
                   {"--y-scale", "S",
                    "linear | probit | logit | log10 (default linear;\n"
                    "nonlinear always fits on linear)",
                    [](Parsed& p, Value v) {
                      p.Options.Settings.YScale =
                          ParseChoice<ResponseScale>("--y-scale", v,
                                                     {{"linear", ResponseScale::Linear},
                                                      {"probit", ResponseScale::Probit},
                                                      {"logit", ResponseScale::Logit},
                                                      {"log10", ResponseScale::Log10}});
                    }},
                   {"--x-scale", "S", "linear | log10 | log5 | log2 (default log10)",
                    [](Parsed& p, Value v) {
                      p.Options.Settings.XScale =
                          ParseChoice<DoseScale>("--x-scale", v,
                                                 {{"linear", DoseScale::Linear},
                                                  {"log10", DoseScale::Log10},
                                                  {"log5", DoseScale::Log5},
                                                  {"log2", DoseScale::Log2}});
                    }},
                   {"--ic50", "T", "absolute | relative (default absolute)",
                    [](Parsed& p, Value v) {
                      // Stored as a number: 0 for absolute, 1 for relative.
                      p.Options.Settings.ICType =
                          ParseChoice<int32_t>("--ic50", v, {{"absolute", 0}, {"relative", 1}});
                    }},
                   {"--upper", "N", "upper threshold of the two-point method, 51..65 (52)",
                    [](Parsed& p, Value v) {
                      p.Options.Settings.UpperPercent =
                          static_cast<int32_t>(ParseWholeNumber("--upper", v, 51, 65));
                    }},
                   {"--lower", "N", "lower threshold of the two-point method, 35..49 (48)",
                    [](Parsed& p, Value v) {
                      p.Options.Settings.LowerPercent =
                          static_cast<int32_t>(ParseWholeNumber("--lower", v, 35, 49));
                    }},
                   {"--outlier-sd", "N", "outlier threshold in SD, 1..3 (default 2)",
                    [](Parsed& p, Value v) {
                      p.Options.Settings.OutlierSDs =
                          static_cast<int32_t>(ParseWholeNumber("--outlier-sd", v, 1, 3));
                    }},
                   {"--discard-outliers", "", "leave outliers out of the statistics and fits",
                    [](Parsed& p, Value) { p.Options.Settings.DiscardOutliers = true; }},
                   {"--units", "U", "mg/ml ug/ml ng/ml pg/ml mM uM nM pM (default ug/ml)",
                    [](Parsed& p, Value v) {
                      std::vector<std::pair<std::string, std::string>> units;
                      // Each unit text maps to itself, so the stored value is the text exactly as
                      // listed in kUnitTexts.
                      for (const char* unit : kUnitTexts) units.emplace_back(unit, unit);
                      p.Options.Settings.Units = ParseChoice<std::string>("--units", v, units);
                    }},
                   {"--digits", "N", "digits of the IC50 texts, 0..19 (default 2)",
                    [](Parsed& p, Value v) {
                      p.Options.Settings.IC50Digits =
                          static_cast<int32_t>(ParseWholeNumber("--digits", v, 0, 19));
                    }},
                   {"--seed", "N",
                    "seed of the bootstrap (default: from the clock;\n"
                    "the seed used is in every output)",
                    [](Parsed& p, Value v) { p.Options.Seed = ParseSeed(v); }},
                   {"--fix", "NAME=V[,...]",
                    "hold hill4 parameters (bottom, top, ec50, slope)\n"
                    "at a value, e.g. --fix bottom=0,top=100",
                    [](Parsed& p, Value v) {
                      // Whether --fix fits the chosen curve is checked only after all arguments
                      // are read, since --model may come later.
                      ParseHeldParameters("--fix", v, p.Options.Settings.Hill4Held);
                    }},
                   {"--compare", "",
                    "compare the compounds' curves two by two (the\n"
                    "four-parameter curve): EC50 ratio and F tests in\n"
                    "each plate's \"comparisons\" (docs/fit.md)",
                    [](Parsed& p, Value) { p.Options.Compare = true; }},
                   {"--compare-to", "NAME", "compare each compound with NAME",
                    [](Parsed& p, Value v) {
                      // --compare-to implies --compare, so giving it alone is enough.
                      p.Options.Compare = true;
                      p.Options.CompareTo = v;
                    }},
                   {"--shared", "slope", "one slope for both curves of a comparison",
                    [](Parsed& p, Value v) {
                      ParseSharedParameter("--shared", v, p.Options.SharedSlope);
                    }},
               }},
              {"Wells:",
               {
                   {"--discard", "WELL[,WELL...]",
                    "exclude wells by hand, e.g. --discard B3,C12\n"
                    "(A1..H12; A1..P24, A1..AF48 with larger maps)",
                    [](Parsed& p, Value v) { p.DiscardNames.push_back(v); }},
                   {"--set", "WELL=VALUE", "replace a well's absorbance, repeatable",
                    [](Parsed& p, Value v) {
                      // Both pushes must happen together: index i of Edits and EditTexts refer to
                      // the same --set.
                      p.Options.Edits.push_back(ParseEdit(v));
                      p.EditTexts.push_back(v);
                    }},
               }},
              {"Delimited files:",
               {
                   {"--csv-line", "N", "line of plate row A, from 1 (default 1)",
                    [](Parsed& p, Value v) {
                      // The upper bound only keeps the line number within int; whether the file
                      // has that line is not checked here.
                      p.Options.CsvLine =
                          static_cast<int>(ParseWholeNumber("--csv-line", v, 1, 1 << 30));
                    }},
                   {"--csv-start", "P", "field where the 12 values begin, 1..50 (default 1)",
                    [](Parsed& p, Value v) {
                      p.Options.CsvStart =
                          static_cast<int>(ParseWholeNumber("--csv-start", v, 1, 50));
                    }},
                   {"--csv-delimiter", "C",
                    "; , - . / \\ space or tab (default ;); with tab every\n"
                    "tab separates a field, empty fields count",
                    [](Parsed& p, Value v) { p.Options.CsvDelimiter = ParseDelimiter(v); }},
                   {"--reference-start", "P",
                    "subtract the reference block whose first value is\n"
                    "at field P of the same lines (e.g. 660 nm from 562 nm)",
                    [](Parsed& p, Value v) {
                      p.Options.ReferenceStart =
                          static_cast<int>(ParseWholeNumber("--reference-start", v, 1, 50));
                    }},
               }},
              {"Output:",
               {
                   FormatRow("text | json | jsonl | csv (default text); jsonl:\n"
                             "one line per plate file"),
                   NoHeaderRow(),
                   {"--pool", "",
                    "after the plates, the geometric mean IC50 of each\n"
                    "compound found on two or more plates, with its\n"
                    "95% confidence interval",
                    [](Parsed& p, Value) { p.Options.Pool = true; }},
                   PoolExtrapolatedRow(),
                   {"--threads", "N", "plates run at once, 0 = all cores (default 0)",
                    [](Parsed& p, Value v) {
                      // 0 means all cores, as the help says; at most 1024.
                      p.Options.Threads =
                          static_cast<int>(ParseWholeNumber("--threads", v, 0, 1024));
                    }},
                   {"--quiet", "", "no progress line on a terminal",
                    [](Parsed& p, Value) { p.Options.Quiet = true; }, false, "-q", "--quiet, -q"},
                   {"--report", "FILE.pdf",
                    "also write the report as an A4 PDF (one page, or\n"
                    "with --layout as many as the compounds need)",
                    [](Parsed& p, Value v) { p.Options.ReportFile = NonEmpty("--report", v); },
                    true},
                   {"--graphs", "DIR",
                    "also write each compound's graph as DIR/<row>.<format>\n"
                    "(with --layout DIR/<NN>_<name>.<format>, NN its\n"
                    "place in the map)",
                    [](Parsed& p, Value v) { p.Options.GraphsDir = NonEmpty("--graphs", v); },
                    true},
                   {"--graph-format", "F", "png | svg | pdf, the graphs' format (default png)",
                    [](Parsed& p, Value v) {
                      // Recorded so that --graph-format without --graphs can be rejected after
                      // parsing, whatever the order of the two options.
                      p.GraphFormatGiven = true;
                      p.Options.GraphFileFormat =
                          ParseChoice<GraphFormat>("--graph-format", v,
                                                   {{"png", GraphFormat::Png},
                                                    {"svg", GraphFormat::Svg},
                                                    {"pdf", GraphFormat::Pdf}});
                    }},
                   {"--csv-file", "FILE.csv",
                    "also write the results as --format csv does, from\n"
                    "the same runs (one run gives JSON and CSV)",
                    [](Parsed& p, Value v) { p.Options.CsvFile = NonEmpty("--csv-file", v); },
                    true},
                   {"--save-analysis", "FILE.mva",
                    "also save the whole analysis (plate as read, edits,\n"
                    "options, results); \"milvastrin-cli FILE.mva\" runs\n"
                    "it again and checks that its results reproduce\n"
                    "(--report, --graphs and --save-analysis take one\n"
                    "plate file and write only to a regular file or a\n"
                    "new name)",
                    [](Parsed& p, Value v) {
                      p.Options.SaveAnalysisFile = NonEmpty("--save-analysis", v);
                    },
                    true},
                   HelpRows()[0],
                   HelpRows()[1],
               }},
              {"Test information of the report (defaults: what the file gives, today's date):",
               {
                   {"--test-name", "T", "", [](Parsed& p, Value v) { p.Options.TestName = v; }},
                   {"--test-date", "D", "", [](Parsed& p, Value v) { p.Options.TestDate = v; }},
                   {"--cell-line", "L", "", [](Parsed& p, Value v) { p.Options.CellLine = v; }},
                   {"--researcher", "R", "", [](Parsed& p, Value v) { p.Options.Researcher = v; }},
                   {"--cell-concentration", "C", "",
                    [](Parsed& p, Value v) { p.Options.CellConcentration = v; }},
                   {"--wavelength", "W", "", [](Parsed& p, Value v) { p.Options.WaveLength = v; }},
                   {"--comments", "C", "", [](Parsed& p, Value v) { p.Options.Comments = v; }},
               },
               true},
          },
      .Footer = R"(
Exit status: 0 the run completed, 1 the run stopped, 2 bad usage or input
or an output that could not be written, 3 a saved analysis whose results no
longer reproduce.
With several files: 2 if any file could not be used, else 1 if any run
stopped, else 0.
)"};
  return table;
}

const CommandTable& PoolTable() {
  static const CommandTable table{
      .Name = "pool",
      .Synopsis = R"(Usage: milvastrin-cli pool RESULTS... [options]

Pools the results of earlier runs saved with --format json or jsonl: the
geometric mean IC50 of each compound found on two or more plates, with its
95% confidence interval.

)",
      .Sections = {{"Options:",
                    {FormatRow("text | json | jsonl | csv (default text)"), NoHeaderRow(),
                     PoolExtrapolatedRow(), HelpRows()[0], HelpRows()[1]}}},
      .Footer = R"(
Exit status: 0 pooled, 2 bad usage or a results file that could not be used.
)"};
  return table;
}

// Help and version return before the operand check, so "pool --help" needs no results file. The
// operands are the results files, and pooling is always on.
RunOptions ParsePoolCommand(const std::vector<std::string>& args) {
  ParsedArguments parsed = ParseArguments(PoolTable(), args, RunCommand::Pool);
  RunOptions& options = parsed.Options;
  if (options.Help || options.Version) return options;
  options.ResultFiles = parsed.Operands;
  if (options.ResultFiles.empty())
    throw UsageError("pool: no results file given (saved with --format json or jsonl)");
  options.Pool = true;
  return options;
}

}  // namespace

// The main run is handled after the switch, so its usage text is also the one returned for any
// value the switch does not list.
std::string CommandUsage(RunCommand command) {
  switch (command) {
    case RunCommand::Pool:
      return UsageText(PoolTable());
    case RunCommand::Fit:
      return FitCommandUsage();
    case RunCommand::SplitTable:
      return SplitTableCommandUsage();
    case RunCommand::Run:
      break;
  }
  return UsageText(RunTable());
}

// Only a run looks at the first word for a subcommand; other purposes always parse the run table
// and skip the checks that demand plate files and compound rows.
RunOptions ParseCommandLine(const std::vector<std::string>& args, ArgumentsFor purpose) {
  if (purpose == ArgumentsFor::Run && !args.empty()) {
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args.front() == "pool") return ParsePoolCommand(rest);
    if (args.front() == "fit") return ParseFitCommand(rest);
    if (args.front() == "split-table") return ParseSplitTableCommand(rest);
  }
  ParsedArguments parsed = ParseArguments(RunTable(), args, RunCommand::Run);
  RunOptions& options = parsed.Options;
  if (options.Help || options.Version) return options;
  CalcSettings& settings = options.Settings;
  const std::vector<std::string>& files = parsed.Operands;

  if (!options.TableFiles.empty()) {
    // Without --plate-size each plate checks them against its own size.
    const PlateSize size = options.Table.Size.value_or(PlateSize{kMaxPlateRows, kMaxPlateColumns});
    ResolveWellNames(parsed, size.Rows, size.Columns);
  }
  CheckComparisonOptions(options, "");
  // The default model is hill3, so "--fix top=100" alone fails here; it also fails with the
  // two-point or linear method.
  if (options.Given.contains("--fix") &&
      (settings.Model != CurveModel::Hill4 || settings.Method != CalcMethod::NonlinearRegression))
    Fail("--fix", "holds parameters of the hill4 curve: it needs --model hill4");
  CheckTableOptions(options, files, parsed.ControlGiven);
  // Table runs return here: the plate-file checks below (standard input, report and graph counts,
  // layout, compounds) do not apply to them. The nonlinear method still forces the linear response
  // scale, as in the plate-file path.
  if (!options.TableFiles.empty()) {
    if (settings.Method == CalcMethod::NonlinearRegression) settings.YScale = ResponseScale::Linear;
    if (parsed.GraphFormatGiven && options.GraphsDir.empty())
      Fail("--graph-format", "needs --graphs");
    return options;
  }
  if (files.empty() && purpose == ArgumentsFor::Run) throw UsageError("no plate file given");
  // Standard input holds one plate, so "-" may appear at most once among the files.
  if (std::count(files.begin(), files.end(), "-") > 1)
    Fail("-", "standard input holds one plate and is given more than once");
  // One report and one set of graph files per command: with several plates
  // they would overwrite each other.
  if (files.size() > 1 && !options.ReportFile.empty())
    Fail("--report",
         "writes the report of one plate file, " + std::to_string(files.size()) + " are given");
  if (files.size() > 1 && !options.GraphsDir.empty())
    Fail("--graphs",
         "writes the graphs of one plate file, " + std::to_string(files.size()) + " are given");
  if (parsed.GraphFormatGiven && options.GraphsDir.empty())
    Fail("--graph-format", "needs --graphs");
  if (!options.SaveAnalysisFile.empty() && files.size() > 1)
    Fail("--save-analysis", "saves the analysis of one plate file");
  options.PlateFiles = files;
  // PlateFile is the first file; the single-file outputs above already ensure there is only one
  // when they are used.
  if (!files.empty()) options.PlateFile = files[0];
  // The nonlinear fit works on the percent scale; the window forces it too.
  if (settings.Method == CalcMethod::NonlinearRegression) settings.YScale = ResponseScale::Linear;
  const bool analysisFile = std::any_of(files.begin(), files.end(), [](const std::string& file) {
    return file != "-" && IsAnalysisFileName(file);
  });
  // An analysis file brings its own plate and options, so it cannot share the command with other
  // plates.
  if (analysisFile && files.size() > 1)
    throw UsageError("an analysis file runs alone, without other plate files");
  options.AnalysisFileRun = analysisFile;
  // Runs after AnalysisFileRun is set, because it reads that flag.
  CheckTimeZero(options);
  // With a plate map, the map's rows and columns bound the well names (e.g. 16 by 24 allows up to
  // P24). It returns before the compound checks, because the map names the compounds.
  if (!options.LayoutFile.empty()) {
    ReadLayout(options, parsed.ControlGiven, analysisFile);
    ResolveWellNames(parsed, options.Layout->Rows, options.Layout->Columns);
    return options;
  }
  // The fixed design reads 96-well plates, so well names must lie within A1..H12.
  ResolveWellNames(parsed, kPlateRows, kPlateColumns);
  // An analysis file names its own compound rows.
  if (options.Compounds.empty() && !analysisFile && purpose == ArgumentsFor::Run)
    Fail("--compound",
         "no compound row given; name each compound row with --compound ROW=NAME@DOSES, "
         "e.g. --compound \"B=Cisplatin@1000; 100; 10; 1\"");
  CheckCompounds(options);
  // Filled only after CheckCompounds has rejected duplicates, so no row is written twice. Index is
  // row minus one: row B sets CompoundRows[1].
  for (const CompoundOption& compound : options.Compounds)
    settings.CompoundRows[static_cast<size_t>(compound.Row - 1)] = {true, compound.Name,
                                                                    compound.Doses};
  return options;
}

}  // namespace milvastrin
