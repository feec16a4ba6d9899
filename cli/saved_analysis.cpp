/*
 * Saves a one-plate run as an analysis file, and runs a saved analysis file again to check that
 * its results still reproduce. SaveRunAnalysis records where the plate came from, reads the plate
 * file again for its texts and captions, and writes what MakeAnalysisFile builds. RunSavedAnalysis
 * lays the calculation options given on the command line over the saved settings. It rebuilds the
 * plate from the file itself, runs it and prints it like a one-plate command. Unless options were
 * overridden, it passes the new results through the same JSON writer and reader and lists every
 * field that differs.
 */
#include "cli/saved_analysis.h"

#include <set>

#include "cli/report_files.h"
#include "cli/run_report.h"
#include "import/plate_file.h"
#include "model/json_writer.h"
#include "output/analysis_file_json.h"

namespace milvastrin {
namespace {

// Options that change what is calculated; the others only choose the output.
const std::set<std::string> kCalculationOptions{
    "--control", "--compound", "--method", "--model",      "--y-scale",          "--x-scale",
    "--ic50",    "--upper",    "--lower",  "--outlier-sd", "--discard-outliers", "--units",
    "--digits",  "--discard",  "--set",    "--seed"};

// Matches "--name" exactly or "--name=value", so "--units=nM" counts for "--units" but
// "--discard-outliers" does not count for "--discard".
bool GivesOption(const std::vector<std::string>& args, const std::string& name) {
  for (const std::string& arg : args) {
    // Everything after "--" is an operand, so a file named like an option is not taken for one.
    if (arg == "--") break;
    if (arg == name || arg.rfind(name + "=", 0) == 0) return true;
  }
  return false;
}

PlateSource SourceOf(const CliOptions& options, ImportKind kind, const std::string& time) {
  PlateSource source;
  source.FileName = options.PlateFile;
  source.Kind = kind;
  source.CsvFirstRow = options.CsvLine - 1;
  source.CsvStartPosition = options.CsvStart;
  source.CsvDelimiter = options.CsvDelimiter;
  // A hash that cannot be computed is saved as an empty string rather than stopping the save.
  source.Sha256 = FileSha256(options.PlateFile).value_or(std::string());
  source.ModificationTime = time;
  return source;
}

// The plate file read again for its texts and captions, as the run read it.
PlateAsRead ReadAsRead(const CliOptions& options) {
  const PlateFileText file = ReadPlateFileText(options.PlateFile);
  // The kind is detected from the first line; the export readers get the lines without it, while
  // the delimited reader gets every line with its own first-row offset.
  const ImportKind kind = DetectImportKind(file.Lines.front());
  PlateImport import;
  if (kind == ImportKind::DelimitedText) {
    import =
        ReadDelimitedRows(file.Lines, options.CsvLine - 1, options.CsvStart, options.CsvDelimiter)
            .value_or(PlateImport{});
  } else {
    const TextLines rest = file.Lines.WithoutFirst();
    import = kind == ImportKind::GenesisExport
                 ? ReadGenesisExport(rest)
                 : ReadProcedureSummaryExport(rest, options.PlateFile);
  }
  PlateAsRead plate;
  plate.ColumnCaptions = import.ColumnCaptions;
  plate.RowCaptions = import.RowCaptions;
  plate.WellTexts = import.WellTexts;
  plate.Absorbances = import.Absorbances;
  plate.FailedWells = import.FailedWells;
  return plate;
}

// Values are compared by their JSON text, so two values that write the same are equal and any
// difference shows in the written digits.
std::string Number(Extended value) { return JsonNumber(value); }

void Compare(std::vector<std::string>& out, const std::string& where, const char* what,
             Extended saved, Extended now) {
  if (Number(saved) != Number(now))
    out.push_back(where + what + " saved " + Number(saved) + ", now " + Number(now));
}

void CompareText(std::vector<std::string>& out, const std::string& where, const char* what,
                 const std::string& saved, const std::string& now) {
  if (saved != now) out.push_back(where + what + " saved \"" + saved + "\", now \"" + now + "\"");
}

}  // namespace

// The last --save-analysis wins. Each one found is erased from args, so later parsing never sees
// it, and the scan stops at "--".
std::optional<std::string> TakeSaveAnalysisOption(std::vector<std::string>& args) {
  std::optional<std::string> path;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") break;
    if (args[i] == "--save-analysis") {
      // The separate form takes the next argument as the path even if it starts with "-"; only a
      // missing or empty value is refused.
      if (i + 1 >= args.size() || args[i + 1].empty())
        throw UsageError("--save-analysis: needs a value");
      path = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                 args.begin() + static_cast<std::ptrdiff_t>(i + 2));
      // Steps back so the argument that moved into slot i is checked. At i == 0 the unsigned wrap
      // is undone by the loop's ++i.
      --i;
    } else if (args[i].rfind("--save-analysis=", 0) == 0) {
      // 16 is the length of "--save-analysis=".
      path = args[i].substr(16);
      if (path->empty()) throw UsageError("--save-analysis: needs a value");
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      --i;
    }
  }
  return path;
}

void SaveRunAnalysis(const std::string& path, const CliOptions& options, const CliRun& run,
                     const TestInfo& testInfo) {
  std::string time;
  try {
    // A modification time that cannot be read leaves the time empty; the analysis is still saved.
    time = FileModificationTime(options.PlateFile);
  } catch (const std::exception&) {
  }
  const AnalysisFile file =
      MakeAnalysisFile(SourceOf(options, run.Kind, time), ReadAsRead(options), run.State, testInfo,
                       run.Completed() ? &run.Output : nullptr, run.Messages);
  WriteAnalysisFile(path, file);
}

bool NamesAnalysisFile(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") break;
    // Empty arguments and arguments starting with "-" are skipped; only the first other argument
    // before "--" decides.
    if (!arg.empty() && arg[0] != '-') return IsAnalysisFileName(arg);
  }
  return false;
}

// Lines come in a fixed order: controls, outliers, rows A to H, then messages. A row is labelled
// with its saved compound name.
std::vector<std::string> ResultDifferences(const SavedRun& saved, const SavedRun& now) {
  std::vector<std::string> out;
  Compare(out, "", "cells mean", saved.Controls.CellsMean, now.Controls.CellsMean);
  Compare(out, "", "cells SD", saved.Controls.CellsSD, now.Controls.CellsSD);
  Compare(out, "", "medium mean", saved.Controls.MediumMean, now.Controls.MediumMean);
  Compare(out, "", "medium SD", saved.Controls.MediumSD, now.Controls.MediumSD);
  if (saved.Outliers != now.Outliers) out.push_back("outlier wells differ");
  for (int row = 1; row <= kPlateRows; ++row) {
    const size_t i = static_cast<size_t>(row - 1);
    const std::string where =
        std::string(1, static_cast<char>('A' + row - 1)) + " " + saved.Records[i].Name + ": ";
    if (saved.RowShown[i] != now.RowShown[i]) {
      // A row whose shown state changed gets this one line and no field comparisons.
      out.push_back(where + (saved.RowShown[i] ? "no result now" : "a result now, none saved"));
      continue;
    }
    if (!saved.RowShown[i]) continue;
    const CompoundResult& a = saved.Records[i];
    const CompoundResult& b = now.Records[i];
    Compare(out, where, "ic50", a.IC50, b.IC50);
    Compare(out, where, "ci_low", a.CILow, b.CILow);
    Compare(out, where, "ci_high", a.CIHigh, b.CIHigh);
    Compare(out, where, "imax", a.Imax, b.Imax);
    Compare(out, where, "bottom", a.Bottom, b.Bottom);
    Compare(out, where, "r2", a.FitR2, b.FitR2);
    Compare(out, where, "response_level", a.ResponseLevel, b.ResponseLevel);
    Compare(out, where, "target_y", a.TargetY, b.TargetY);
    Compare(out, where, "x50", a.X50, b.X50);
    Compare(out, where, "ci_low_x", a.CILowX, b.CILowX);
    Compare(out, where, "ci_high_x", a.CIHighX, b.CIHighX);
    Compare(out, where, "intercept", a.Intercept, b.Intercept);
    Compare(out, where, "slope", a.Slope, b.Slope);
    for (size_t d = 0; d < kDosesPerRow; ++d) {
      // Doses are numbered from 1, so the second dose reads "dose 2 mean saved ..., now ...".
      const std::string dose = where + "dose " + std::to_string(d + 1) + " ";
      Compare(out, dose, "mean", a.Doses[d].Mean, b.Doses[d].Mean);
      Compare(out, dose, "sd", a.Doses[d].SD, b.Doses[d].SD);
      Compare(out, dose, "inhibition", a.Doses[d].Inhibition, b.Doses[d].Inhibition);
      Compare(out, dose, "concentration", a.Doses[d].Concentration, b.Doses[d].Concentration);
    }
    for (size_t p = 0; p < kPointsPerRow; ++p) {
      Compare(out, where + "point " + std::to_string(p + 1) + " ", "inhibition",
              a.Points[p].Inhibition, b.Points[p].Inhibition);
    }
    CompareText(out, where, "ic50 text", saved.Texts[i].IC50Text, now.Texts[i].IC50Text);
    CompareText(out, where, "interval text", saved.Texts[i].IntervalText,
                now.Texts[i].IntervalText);
  }
  // Messages are compared as one list, so any change in text, kind or order gives a single line.
  if (saved.Messages != now.Messages) out.push_back("the messages differ");
  return out;
}

int RunSavedAnalysis(const std::vector<std::string>& args, const CliOptions& commandLine,
                     std::ostream& out, std::ostream& err) {
  AnalysisFile file;
  try {
    file = ReadAnalysisFile(commandLine.PlateFile);
  } catch (const AnalysisFileError& e) {
    throw InputError(e.what());
  }
  bool overridden = false;
  // Any calculation option given on the command line turns off the comparison, because changed
  // settings are expected to change the results.
  for (const std::string& name : kCalculationOptions) overridden |= GivesOption(args, name);

  // The saved options, with whatever the command line sets on top.
  CliOptions options = commandLine;
  // The run and its output name the original plate file recorded in the analysis, not the .mva
  // file.
  options.PlateFile = file.Source.FileName;
  options.PlateFiles = {file.Source.FileName};
  CalcSettings settings = file.Settings;
  const CalcSettings& given = commandLine.Settings;
  // Only options written on the command line replace saved settings. The command line's defaults
  // for options not given are ignored.
  if (GivesOption(args, "--control")) settings.ControlRow = given.ControlRow;
  // Compounds given with --compound replace the saved row each names, whatever else was given.
  for (const CompoundOption& compound : commandLine.Compounds)
    settings.CompoundRows[static_cast<size_t>(compound.Row - 1)] = {true, compound.Name,
                                                                    compound.Doses};
  if (GivesOption(args, "--method")) {
    settings.Method = given.Method;
    // A new --method also takes the command line's y-scale, which --y-scale then sets if given.
    settings.YScale = given.YScale;
  }
  if (GivesOption(args, "--model")) settings.Model = given.Model;
  if (GivesOption(args, "--y-scale")) settings.YScale = given.YScale;
  if (GivesOption(args, "--x-scale")) settings.XScale = given.XScale;
  if (GivesOption(args, "--ic50")) settings.ICType = given.ICType;
  if (GivesOption(args, "--upper")) settings.UpperPercent = given.UpperPercent;
  if (GivesOption(args, "--lower")) settings.LowerPercent = given.LowerPercent;
  if (GivesOption(args, "--outlier-sd")) settings.OutlierSDs = given.OutlierSDs;
  // A flag with no value: it can turn discarding on but never turns a saved setting off.
  if (GivesOption(args, "--discard-outliers")) settings.DiscardOutliers = true;
  if (GivesOption(args, "--units")) settings.Units = given.Units;
  if (GivesOption(args, "--digits")) settings.IC50Digits = given.IC50Digits;
  // The nonlinear method always fits on a linear y-scale, whatever was saved or given.
  if (settings.Method == CalcMethod::NonlinearRegression) settings.YScale = ResponseScale::Linear;
  options.Settings = settings;

  // The saved edits and discards, then those of the command line, applied by the run.
  options.Edits.clear();
  // Saved edits are replayed as typed values, with their JSON text as the text typed. The command
  // line's --set edits are appended after them.
  for (const WellEditRecord& edit : file.Edits)
    options.Edits.push_back({edit.Well, edit.After, JsonNumber(edit.After)});
  options.Edits.insert(options.Edits.end(), commandLine.Edits.begin(), commandLine.Edits.end());
  options.Discards = file.Discards;
  options.Discards.insert(options.Discards.end(), commandLine.Discards.begin(),
                          commandLine.Discards.end());
  // Reusing the saved seed lets the bootstrap reproduce the saved intervals; a --seed given on the
  // command line takes precedence.
  if (!commandLine.Seed && file.Results) options.Seed = file.Results->Seed;
  options.CsvLine = file.Source.CsvFirstRow + 1;
  options.CsvStart = file.Source.CsvStartPosition;
  options.CsvDelimiter = file.Source.CsvDelimiter;

  LoadedPlate loaded;
  loaded.kind = file.Source.Kind;
  // The plate is rebuilt from the plate saved in the analysis file, so the original plate file is
  // not read again.
  ApplyPlateImport(ImportFromAnalysisFile(file), loaded.plate);
  loaded.plate.LoadedFileName = file.Source.FileName;
  loaded.modificationTime = file.Source.ModificationTime;
  PlateOutcome outcome;
  outcome.File = options.PlateFile;
  outcome.Run = ExecuteRun(options, std::move(loaded), options.Threads);
  // Printed exactly as a one-plate command prints: one plate at index 0, nothing pooled.
  out << OutputOpening(options, 1) << PlatePiece(options, outcome, 0, 1)
      << OutputClosing(options, {}, 1);
  // Flushed before anything goes to err, so when both streams share a terminal the output appears
  // before the diagnostics.
  out.flush();
  const CliRun& run = *outcome.Run;
  if (!run.Completed()) {
    err << "milvastrin-cli: calculation stopped"
        << (run.Error ? ": " + *run.Error : std::string(" at the row checks (see the messages)"))
        << '\n';
  }
  // Without a comparison the exit status is only whether the run completed: 0, else 1.
  if (overridden || !file.Results) return run.Completed() ? 0 : 1;

  // What this run would save, read back as the saved results were.
  const AnalysisFile now = AnalysisFileFromJson(
      AnalysisFileToJson(MakeAnalysisFile(file.Source, file.Plate, run.State, file.Info,
                                          run.Completed() ? &run.Output : nullptr, run.Messages)));
  std::vector<std::string> differences;
  // Saved results with none now is reported as one difference.
  if (!now.Results)
    differences.push_back("the run did not complete");
  else
    differences = ResultDifferences(*file.Results, *now.Results);
  if (differences.empty()) return 0;
  err << "milvastrin-cli: the results differ from those saved in " << commandLine.PlateFile
      << ":\n";
  for (const std::string& line : differences) err << "  " << line << '\n';
  // Differences exit with 3, apart from the 0 and 1 of a completed or stopped run.
  return kExitResultsDiffer;
}

}  // namespace milvastrin
