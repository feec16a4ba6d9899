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
#include "output/analysis_file_json.h"
#include "output/run_json.h"
#include "runs/fit_command_line.h"
#include "runs/split_command_line.h"
#include "runs/table_options.h"

namespace milvastrin {

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

[[noreturn]] void Fail(const std::string& option, const std::string& what) {
  throw UsageError(option + ": " + what);
}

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

uint64_t ParseSeed(const std::string& text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || ptr != end)
    Fail("--seed", Quoted(text) + " is not a whole number 0..18446744073709551615");
  return value;
}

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

std::optional<int> ParseRowLetter(std::string_view text, int rows = kPlateRows) {
  if (text.size() != 1) return std::nullopt;
  const char c = text[0];
  if (c >= 'A' && c < 'A' + rows) return c - 'A' + 1;
  if (c >= 'a' && c < 'a' + rows) return c - 'a' + 1;
  return std::nullopt;
}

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

WellEdit ParseEdit(const std::string& text) {
  const std::string option = "--set " + Quoted(text);
  const size_t equals = text.find('=');
  if (equals == std::string::npos) Fail(option, "expected WELL=VALUE, e.g. B3=0.512");
  const std::string name = text.substr(0, equals);
  const std::optional<WellPosition> well = ParseWellName(name, kMaxPlateRows, kMaxPlateColumns);
  if (!well) Fail(option, Quoted(name) + " is not a well name A1..H12");
  const std::string valueText = text.substr(equals + 1);
  const std::optional<Extended> value = ParseNumber(valueText);
  if (!value || !std::isfinite(*value)) Fail(option, Quoted(valueText) + " is not a number");
  return {*well, *value, valueText};
}

void ParseDiscards(const std::string& text, std::vector<WellPosition>& discards) {
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string name = text.substr(start, comma - start);
    const std::optional<WellPosition> well = ParseWellName(name, kMaxPlateRows, kMaxPlateColumns);
    if (!well) Fail("--discard", Quoted(name) + " is not a well name A1..H12");
    discards.push_back(*well);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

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

// --discard and --set name wells of the plate the run reads: 96 wells, or
// the plate map's.
void CheckWellsOnPlate(const RunOptions& options) {
  const int rows = options.Layout ? options.Layout->Rows : kPlateRows;
  const int columns = options.Layout ? options.Layout->Columns : kPlateColumns;
  const std::string range = "A1.." + WellName({rows, columns});
  const auto onPlate = [&](const WellPosition& well) {
    return well.Row <= rows && well.Column <= columns;
  };
  for (const WellPosition& well : options.Discards)
    if (!onPlate(well)) Fail("--discard", Quoted(WellName(well)) + " is not a well name " + range);
  for (const WellEdit& edit : options.Edits)
    if (!onPlate(edit.Well))
      Fail("--set " + Quoted(WellName(edit.Well) + "=" + edit.ValueText),
           Quoted(WellName(edit.Well)) + " is not a well name " + range);
}

// With a plate map the map names the controls and compounds, and only the
// outputs that hold any layout are written.
void ReadLayout(RunOptions& options, bool controlGiven, bool analysisFile) {
  if (controlGiven)
    Fail("--control", "is not accepted with --layout: the plate map names the controls");
  if (!options.Compounds.empty())
    Fail("--compound", "is not accepted with --layout: the plate map names the compounds");
  if (analysisFile) Fail("--layout", "an analysis file holds its own rows");
  try {
    options.Layout = ReadPlateLayoutFile(options.LayoutFile);
  } catch (const std::runtime_error& e) {
    throw UsageError(e.what());
  }
}

// Checks that need every option: rows against each other, doses against the scale.
void CheckCompounds(const RunOptions& options) {
  std::array<bool, kPlateRows> seen{};
  for (const CompoundOption& compound : options.Compounds) {
    const std::string option = "--compound " + RowName(compound.Row);
    if (seen[static_cast<size_t>(compound.Row - 1)]) Fail(option, "the row is given twice");
    seen[static_cast<size_t>(compound.Row - 1)] = true;
    if (compound.Row == options.Settings.ControlRow)
      Fail(option, "the row is the control row (--control)");
    // An empty sequence is left to the run, which names the row.
    if (compound.Doses.empty()) continue;
    const ParsedDoses doses = ParseDoseSequence(compound.Doses);
    if (doses.BadWord || WordCountOf(compound.Doses, "; ") != kDosesPerRow)
      Fail(option, "dose sequence " + Quoted(compound.Doses) +
                       " does not hold four numbers, e.g. \"1000; 100; 10; 1\"");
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
  if (options.TimeZeroFile == "-")
    Fail("--time-zero", "needs a file: it is read for every plate of the command");
  if (options.AnalysisFileRun)
    Fail("--time-zero", "an analysis file holds its own time-zero plate");
}

}  // namespace

std::optional<WellPosition> ParseWellName(const std::string& text, int rows, int columns) {
  const size_t letters =
      text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[1])) ? 2 : 1;
  if (text.size() < letters + 1 || text.size() > letters + 2) return std::nullopt;
  const std::optional<int> row = PlateRowOfName(std::string_view(text).substr(0, letters));
  if (!row || *row > rows || text[letters] == '0') return std::nullopt;
  int column = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data() + letters, end, column);
  if (error != std::errc() || ptr != end || column < 1 || column > columns) return std::nullopt;
  return WellPosition{*row, column};
}

namespace {

bool IsOption(const std::string& arg) { return arg.size() >= 2 && arg[0] == '-'; }

// Options naming one file or folder: a second one would silently replace the
// first, and the run would read or write another file than meant.
const std::set<std::string> kOneFileOptions{"--layout",        "--report",    "--graphs",
                                            "--save-analysis", "--time-zero", "--csv-file"};
const std::set<std::string> kSwitches{
    "--discard-outliers", "--pool", "--pool-include-extrapolated", "--no-header", "--quiet", "-q",
    "--unsorted"};

// --help and --version where they stand as options, not as another option's
// value (--comments --help): they win over every other option.
void FindHelpAndVersion(const std::vector<std::string>& args,
                        const std::function<bool(const std::string&)>& takesValue,
                        RunOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") return;
    if (!IsOption(arg)) continue;
    if (arg == "--help" || arg == "-h") options.Help = true;
    if (arg == "--version") options.Version = true;
    if (arg.find('=') == std::string::npos && takesValue(arg)) ++i;
  }
}

OutputFormat ParseFormat(const std::string& text) {
  return ParseChoice<OutputFormat>("--format", text,
                                   {{"text", OutputFormat::Text},
                                    {"json", OutputFormat::Json},
                                    {"jsonl", OutputFormat::Jsonl},
                                    {"csv", OutputFormat::Csv}});
}

RunOptions ParsePoolCommand(const std::vector<std::string>& args) {
  RunOptions options;
  options.Command = RunCommand::Pool;
  FindHelpAndVersion(
      args, [](const std::string& arg) { return arg == "--format"; }, options);
  if (options.Help || options.Version) return options;
  bool filesOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (filesOnly || !IsOption(arg)) {
      options.ResultFiles.push_back(arg);
    } else if (arg == "--") {
      filesOnly = true;
    } else if (arg == "--pool-include-extrapolated") {
      options.PoolIncludeExtrapolated = true;
    } else if (arg == "--no-header") {
      options.NoHeader = true;
    } else if (arg == "--format" || arg.starts_with("--format=")) {
      if (arg == "--format" && i + 1 == args.size()) throw UsageError("--format: needs a value");
      options.Format = ParseFormat(arg == "--format" ? args[++i] : arg.substr(9));
    } else {
      throw UsageError("pool: unknown option " + Quoted(arg.substr(0, arg.find('='))));
    }
  }
  if (options.ResultFiles.empty())
    throw UsageError("pool: no results file given (saved with --format json or jsonl)");
  options.Pool = true;
  return options;
}

}  // namespace

RunOptions ParseCommandLine(const std::vector<std::string>& args, ArgumentsFor purpose) {
  if (purpose == ArgumentsFor::Run && !args.empty() && args.front() == "pool")
    return ParsePoolCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  if (purpose == ArgumentsFor::Run && !args.empty() && args.front() == "fit")
    return ParseFitCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  if (purpose == ArgumentsFor::Run && !args.empty() && args.front() == "split-table")
    return ParseSplitTableCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  RunOptions options;
  CalcSettings& settings = options.Settings;
  bool graphFormatGiven = false;
  bool controlGiven = false;
  using Handler = std::function<void(const std::string&)>;
  const std::map<std::string, Handler> valued{
      {"--control",
       [&](const std::string& v) {
         const std::optional<int> row = ParseRowLetter(v);
         if (!row) Fail("--control", "row " + Quoted(v) + " is not a letter A..H");
         settings.ControlRow = *row;
         controlGiven = true;
       }},
      {"--compound", [&](const std::string& v) { options.Compounds.push_back(ParseCompound(v)); }},
      {"--method",
       [&](const std::string& v) {
         settings.Method =
             ParseChoice<CalcMethod>("--method", v,
                                     {{"two-point", CalcMethod::TwoPoint},
                                      {"linear", CalcMethod::LinearRegression},
                                      {"nonlinear", CalcMethod::NonlinearRegression}});
       }},
      {"--model",
       [&](const std::string& v) {
         settings.Model = ParseChoice<CurveModel>(
             "--model", v, {{"hill3", CurveModel::Hill3}, {"hill4", CurveModel::Hill4}});
       }},
      {"--y-scale",
       [&](const std::string& v) {
         settings.YScale = ParseChoice<ResponseScale>("--y-scale", v,
                                                      {{"linear", ResponseScale::Linear},
                                                       {"probit", ResponseScale::Probit},
                                                       {"logit", ResponseScale::Logit},
                                                       {"log10", ResponseScale::Log10}});
       }},
      {"--x-scale",
       [&](const std::string& v) {
         settings.XScale = ParseChoice<DoseScale>("--x-scale", v,
                                                  {{"linear", DoseScale::Linear},
                                                   {"log10", DoseScale::Log10},
                                                   {"log5", DoseScale::Log5},
                                                   {"log2", DoseScale::Log2}});
       }},
      {"--ic50",
       [&](const std::string& v) {
         settings.ICType = ParseChoice<int32_t>("--ic50", v, {{"absolute", 0}, {"relative", 1}});
       }},
      {"--upper",
       [&](const std::string& v) {
         settings.UpperPercent = static_cast<int32_t>(ParseWholeNumber("--upper", v, 51, 65));
       }},
      {"--lower",
       [&](const std::string& v) {
         settings.LowerPercent = static_cast<int32_t>(ParseWholeNumber("--lower", v, 35, 49));
       }},
      {"--outlier-sd",
       [&](const std::string& v) {
         settings.OutlierSDs = static_cast<int32_t>(ParseWholeNumber("--outlier-sd", v, 1, 3));
       }},
      {"--units",
       [&](const std::string& v) {
         std::vector<std::pair<std::string, std::string>> units;
         for (const char* unit : kUnitTexts) units.emplace_back(unit, unit);
         settings.Units = ParseChoice<std::string>("--units", v, units);
       }},
      {"--digits",
       [&](const std::string& v) {
         settings.IC50Digits = static_cast<int32_t>(ParseWholeNumber("--digits", v, 0, 19));
       }},
      {"--discard", [&](const std::string& v) { ParseDiscards(v, options.Discards); }},
      {"--set", [&](const std::string& v) { options.Edits.push_back(ParseEdit(v)); }},
      {"--seed", [&](const std::string& v) { options.Seed = ParseSeed(v); }},
      {"--csv-line",
       [&](const std::string& v) {
         options.CsvLine = static_cast<int>(ParseWholeNumber("--csv-line", v, 1, 1 << 30));
       }},
      {"--csv-start",
       [&](const std::string& v) {
         options.CsvStart = static_cast<int>(ParseWholeNumber("--csv-start", v, 1, 50));
       }},
      {"--csv-delimiter", [&](const std::string& v) { options.CsvDelimiter = ParseDelimiter(v); }},
      {"--reference-start",
       [&](const std::string& v) {
         options.ReferenceStart = static_cast<int>(ParseWholeNumber("--reference-start", v, 1, 50));
       }},
      {"--report", [&](const std::string& v) { options.ReportFile = NonEmpty("--report", v); }},
      {"--layout", [&](const std::string& v) { options.LayoutFile = NonEmpty("--layout", v); }},
      {"--time-zero",
       [&](const std::string& v) { options.TimeZeroFile = NonEmpty("--time-zero", v); }},
      {"--save-analysis",
       [&](const std::string& v) { options.SaveAnalysisFile = NonEmpty("--save-analysis", v); }},
      {"--graphs", [&](const std::string& v) { options.GraphsDir = NonEmpty("--graphs", v); }},
      {"--csv-file", [&](const std::string& v) { options.CsvFile = NonEmpty("--csv-file", v); }},
      {"--test-name", [&](const std::string& v) { options.TestName = v; }},
      {"--test-date", [&](const std::string& v) { options.TestDate = v; }},
      {"--cell-line", [&](const std::string& v) { options.CellLine = v; }},
      {"--researcher", [&](const std::string& v) { options.Researcher = v; }},
      {"--cell-concentration", [&](const std::string& v) { options.CellConcentration = v; }},
      {"--wavelength", [&](const std::string& v) { options.WaveLength = v; }},
      {"--comments", [&](const std::string& v) { options.Comments = v; }},
      {"--format", [&](const std::string& v) { options.Format = ParseFormat(v); }},
      {"--threads",
       [&](const std::string& v) {
         options.Threads = static_cast<int>(ParseWholeNumber("--threads", v, 0, 1024));
       }},
      {"--graph-format",
       [&](const std::string& v) {
         graphFormatGiven = true;
         options.GraphFileFormat = ParseChoice<GraphFormat>(
             "--graph-format", v,
             {{"png", GraphFormat::Png}, {"svg", GraphFormat::Svg}, {"pdf", GraphFormat::Pdf}});
       }},
  };

  FindHelpAndVersion(
      args,
      [&valued](const std::string& arg) { return valued.contains(arg) || IsTableOption(arg); },
      options);
  if (options.Help || options.Version) return options;

  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg[0] != '-' || arg == "--") {
      if (arg == "--") {
        files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
        break;
      }
      files.push_back(arg);
      continue;
    }
    if (kSwitches.contains(arg)) options.Given.insert(arg);
    if (arg == "--discard-outliers") {
      settings.DiscardOutliers = true;
      continue;
    }
    if (arg == "--pool") {
      options.Pool = true;
      continue;
    }
    if (arg == "--pool-include-extrapolated") {
      options.PoolIncludeExtrapolated = true;
      continue;
    }
    if (arg == "--no-header") {
      options.NoHeader = true;
      continue;
    }
    if (arg == "--quiet" || arg == "-q") {
      options.Quiet = true;
      continue;
    }
    if (arg == "--unsorted") {
      options.Table.Unsorted = true;
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (IsTableOption(name)) {
      options.Given.insert(name);
      if (equals == std::string::npos && i + 1 == args.size())
        throw UsageError(name + ": needs a value");
      ParseTableOption(name, equals != std::string::npos ? arg.substr(equals + 1) : args[++i],
                       options);
      continue;
    }
    const auto handler = valued.find(name);
    if (handler == valued.end()) throw UsageError("unknown option " + Quoted(name));
    if (options.Given.contains(name) && kOneFileOptions.contains(name))
      Fail(name, "is given twice");
    options.Given.insert(name);
    if (equals != std::string::npos) {
      handler->second(arg.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      handler->second(args[++i]);
    } else {
      throw UsageError(name + ": needs a value");
    }
  }

  CheckTableOptions(options, files, controlGiven);
  if (!options.TableFiles.empty()) {
    if (settings.Method == CalcMethod::NonlinearRegression) settings.YScale = ResponseScale::Linear;
    if (graphFormatGiven && options.GraphsDir.empty()) Fail("--graph-format", "needs --graphs");
    return options;
  }
  if (files.empty() && purpose == ArgumentsFor::Run) throw UsageError("no plate file given");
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
  if (graphFormatGiven && options.GraphsDir.empty()) Fail("--graph-format", "needs --graphs");
  if (!options.SaveAnalysisFile.empty() && files.size() > 1)
    Fail("--save-analysis", "saves the analysis of one plate file");
  options.PlateFiles = files;
  if (!files.empty()) options.PlateFile = files[0];
  // The nonlinear fit works on the percent scale; the window forces it too.
  if (settings.Method == CalcMethod::NonlinearRegression) settings.YScale = ResponseScale::Linear;
  const bool analysisFile = std::any_of(files.begin(), files.end(), [](const std::string& file) {
    return file != "-" && IsAnalysisFileName(file);
  });
  if (analysisFile && files.size() > 1)
    throw UsageError("an analysis file runs alone, without other plate files");
  options.AnalysisFileRun = analysisFile;
  CheckTimeZero(options);
  if (!options.LayoutFile.empty()) {
    ReadLayout(options, controlGiven, analysisFile);
    CheckWellsOnPlate(options);
    return options;
  }
  CheckWellsOnPlate(options);
  // An analysis file names its own compound rows.
  if (options.Compounds.empty() && !analysisFile && purpose == ArgumentsFor::Run)
    Fail("--compound",
         "no compound row given; name each compound row with --compound ROW=NAME@DOSES, "
         "e.g. --compound \"B=Cisplatin@1000; 100; 10; 1\"");
  CheckCompounds(options);
  for (const CompoundOption& compound : options.Compounds)
    settings.CompoundRows[static_cast<size_t>(compound.Row - 1)] = {true, compound.Name,
                                                                    compound.Doses};
  return options;
}

}  // namespace milvastrin
