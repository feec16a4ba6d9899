/*
 * Saves a run as an analysis file and checks a saved analysis against a fresh run of the same
 * plate. SaveRunAnalysis builds the file from a run. SavedAnalysisOptions, SavedPlate and
 * SavedTimeZeroPlate rebuild the options and plates from a file, so that ExecuteRun can repeat the
 * run from the saved data alone. RunDifferences writes what the new run would save as JSON, reads
 * it back, and compares it with the saved results through ResultDifferences and the Compare
 * helpers; each helper appends one readable line per difference to a shared list. RunSavedAnalysis
 * drives the whole check for the command line and turns those lines into an exit status.
 */
#include "runs/analysis_audit.h"

#include <algorithm>
#include <ctime>
#include <set>

#include "import/json_compare.h"
#include "import/plate_file.h"
#include "model/json_writer.h"
#include "output/analysis_file_json.h"
#include "output/compound_fields.h"
#include "output/growth_json.h"
#include "output/hill4_json.h"
#include "output/run_json.h"
#include "runs/output_files.h"
#include "runs/output_formats.h"
#include "runs/plate_source.h"
#include "runs/saved_plate_check.h"

namespace milvastrin {
namespace {

// Options that change what is calculated; the others only choose the output.
const std::set<std::string> kCalculationOptions{
    "--control", "--compound", "--method", "--model",      "--y-scale",          "--x-scale",
    "--ic50",    "--upper",    "--lower",  "--outlier-sd", "--discard-outliers", "--units",
    "--digits",  "--discard",  "--set",    "--seed"};

// Today's date in local time, written as year-month-day.
std::string TodayIsoDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's struct rather than a shared one, so concurrent callers do not
  // overwrite each other.
  localtime_r(&now, &local);
  // The date takes ten characters, so sixteen bytes hold it with its terminator.
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Given holds the names of the options typed on the command line, so a value set back to its
// default still counts as given.
bool Gives(const RunOptions& options, const std::string& name) {
  return options.Given.contains(name);
}

// Values are compared by their JSON text, so two numbers count as equal exactly when they would be
// saved the same.
std::string Number(Extended value) { return JsonNumber(value); }

// Each line reads "<where><what> saved <old>, now <new>". where carries its own trailing space or
// colon, for example a row prefix followed by "dose 2 ".
void Compare(std::vector<std::string>& out, const std::string& where, const char* what,
             Extended saved, Extended now) {
  if (Number(saved) != Number(now))
    out.push_back(where + what + " saved " + Number(saved) + ", now " + Number(now));
}

void CompareText(std::vector<std::string>& out, const std::string& where, const std::string& what,
                 const std::string& saved, const std::string& now) {
  if (saved != now) out.push_back(where + what + " saved \"" + saved + "\", now \"" + now + "\"");
}

void CompareFlag(std::vector<std::string>& out, const std::string& where, const std::string& what,
                 bool saved, bool now) {
  if (saved != now)
    out.push_back(where + what + " saved " + (saved ? "true" : "false") + ", now " +
                  (now ? "true" : "false"));
}

// A list of numbers (a curve's 201 points): the first that differs, and how
// many do.
template <class Range>
void CompareList(std::vector<std::string>& out, const std::string& where, const char* what,
                 const Range& saved, const Range& now) {
  // Lists of different lengths get one line and no element check, since indexing by the saved size
  // would run past the shorter list.
  if (std::size(saved) != std::size(now)) {
    out.push_back(where + what + " has " + std::to_string(std::size(saved)) + " numbers saved, " +
                  std::to_string(std::size(now)) + " now");
    return;
  }
  std::string first;
  size_t count = 0;
  for (size_t k = 0; k < std::size(saved); ++k) {
    if (Number(saved[k]) == Number(now[k])) continue;
    // Only the first difference's text is kept; later ones only raise the count.
    if (count++ == 0)
      first = where + what + "[" + std::to_string(k) + "] saved " + Number(saved[k]) + ", now " +
              Number(now[k]);
  }
  // For three numbers where indices 1 and 2 differ, the line names index 1 and ends with "(2 of 3
  // differ)". A single difference gets no count.
  if (count > 1)
    first += " (" + std::to_string(count) + " of " + std::to_string(std::size(saved)) + " differ)";
  if (count > 0) out.push_back(first);
}

// The texts a row showed: its title, IC50 and interval texts and its grid.
void CompareRowTexts(std::vector<std::string>& out, const std::string& where, const RowTexts& saved,
                     const RowTexts& now) {
  CompareText(out, where, "title", saved.Title, now.Title);
  CompareText(out, where, "ic50 text", saved.IC50Text, now.IC50Text);
  CompareText(out, where, "interval text", saved.IntervalText, now.IntervalText);
  // A different number of grid rows gives one line, and no cell is compared.
  if (saved.Grid.size() != now.Grid.size()) {
    out.push_back(where + "grid has " + std::to_string(saved.Grid.size()) + " rows saved, " +
                  std::to_string(now.Grid.size()) + " now");
    return;
  }
  for (size_t r = 0; r < saved.Grid.size(); ++r)
    for (size_t c = 0; c < saved.Grid[r].size(); ++c)
      CompareText(out, where, "grid[" + std::to_string(r) + "][" + std::to_string(c) + "]",
                  saved.Grid[r][c], now.Grid[r][c]);
}

// Everything of a compound's record that is not a text: the result numbers
// of the one list, each dose and well, each point and the fitted curve.
void CompareRecord(std::vector<std::string>& out, const std::string& where, const CompoundResult& a,
                   const CompoundResult& b) {
  CompareText(out, where, "name", a.Name, b.Name);
  Compare(out, where, "method_used", a.MethodUsed, b.MethodUsed);
  Compare(out, where, "ic_type", a.ICType, b.ICType);
  // Each entry pairs a JSON key with a member pointer, so every listed number field is read from
  // both records with a.*field.Member.
  for (const CompoundNumberField& field : kCompoundNumberFields)
    Compare(out, where, field.Key, a.*field.Member, b.*field.Member);
  // Different dose or point counts stop the comparison here, because position-by-position lines
  // would pair unrelated doses.
  if (a.Doses.size() != b.Doses.size() || a.Points.size() != b.Points.size()) {
    out.push_back(where + "another number of doses or wells");
    return;
  }
  for (size_t d = 0; d < a.Doses.size(); ++d) {
    const std::string dose = where + "dose " + std::to_string(d + 1) + " ";
    Compare(out, dose, "mean", a.Doses[d].Mean, b.Doses[d].Mean);
    Compare(out, dose, "sd", a.Doses[d].SD, b.Doses[d].SD);
    Compare(out, dose, "inhibition", a.Doses[d].Inhibition, b.Doses[d].Inhibition);
    Compare(out, dose, "concentration", a.Doses[d].Concentration, b.Doses[d].Concentration);
    CompareList(out, dose, "well_inhibition", a.Doses[d].WellInhibition, b.Doses[d].WellInhibition);
  }
  for (size_t p = 0; p < a.Points.size(); ++p) {
    const std::string point = where + "point " + std::to_string(p + 1) + " ";
    Compare(out, point, "concentration", a.Points[p].Concentration, b.Points[p].Concentration);
    Compare(out, point, "inhibition", a.Points[p].Inhibition, b.Points[p].Inhibition);
    // A point's used flag is compared along with its numbers, so a point dropped from the fit is
    // reported even when its values match.
    CompareFlag(out, point, "used", a.PointUsed[p], b.PointUsed[p]);
  }
  CompareFlag(out, where, "curve_fitted", a.CurveFitted, b.CurveFitted);
  CompareList(out, where, "curve_x", a.CurveX, b.CurveX);
  CompareList(out, where, "curve_y", a.CurveY, b.CurveY);
  // Files saved before the curve's own numbers were kept hold zeros.
  const auto nonzero = [](Extended value) { return value != 0; };
  // Only the saved side is tested: a saved list that is all zeros skips the parameters and the
  // shift, whatever the fresh run holds.
  if (std::ranges::any_of(a.CurveParams, nonzero)) {
    CompareList(out, where, "curve parameters", a.CurveParams, b.CurveParams);
    Compare(out, where, "curve_shift", a.CurveShift, b.CurveShift);
  }
}

// Null when the run has no growth entry at this position or the entry is empty.
const GrowthMetrics* GrowthOf(const SavedRun& run, size_t i) {
  return i < run.Growth.size() && run.Growth[i] ? &*run.Growth[i] : nullptr;
}

void CompareGrowth(std::vector<std::string>& out, const std::string& where,
                   const GrowthMetrics* saved, const GrowthMetrics* now) {
  // No growth numbers on either side is agreement. When only one side has them, a single line says
  // which side.
  if (!saved && !now) return;
  if (!saved || !now) {
    out.push_back(where + (saved ? "no growth numbers now" : "growth numbers now, none saved"));
    return;
  }
  // The growth fields are compared as the (name, text) pairs they are saved as, so only
  // differences that show in the file are reported.
  const auto a = GrowthFieldTexts(*saved);
  const auto b = GrowthFieldTexts(*now);
  if (a.size() != b.size()) {
    out.push_back(where + "growth numbers of another number of doses");
    return;
  }
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].second != b[k].second)
      out.push_back(where + a[k].first + " saved " + a[k].second + ", now " + b[k].second);
}

// Files saved before the four-parameter extras were kept hold none: nothing
// of them is compared.
void CompareHill4(std::vector<std::string>& out, const std::string& where,
                  const CompoundResult& saved, const CompoundResult& now) {
  // A saved record without a four-parameter fit is not compared at all, whatever the fresh run
  // gives.
  if (!saved.Hill4.Fitted) return;
  const auto a = Hill4FieldTexts(saved);
  const auto b = Hill4FieldTexts(now);
  // Lists of different lengths are reported as the fresh run lacking the fit, and no field is
  // compared.
  if (a.size() != b.size()) {
    out.push_back(where + "no four-parameter fit now");
    return;
  }
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].second != b[k].second)
      out.push_back(where + a[k].first + " saved " + a[k].second + ", now " + b[k].second);
}

// The time-zero plate of a run and the growth numbers it gave, into its file.
void AddTimeZero(AnalysisFile& file, const PlateRun& run) {
  // A run without a time-zero plate leaves the file's time-zero part and growth list untouched.
  if (!run.TimeZero) return;
  file.TimeZero = TimeZeroPlate{SourceOf(*run.TimeZero), AsReadOf(*run.TimeZero)};
  if (file.Results && !run.Growth.empty()) {
    file.Results->Growth = run.Growth;
    // The growth list is padded with empty entries, or cut, to one entry per compound row, so that
    // later lookups by row index line up.
    file.Results->Growth.resize(file.Results->RowShown.size());
  }
}

// The run object scripts read, against the one this run writes; a forged
// one differs everywhere, so the first lines say enough.
std::vector<std::string> RunObjectDifferences(const JsonValue& saved, const JsonValue& now) {
  // A run object that differs everywhere gives at most ten lines plus a count: 25 differences show
  // as ten lines and "results.run: 15 more differences".
  constexpr size_t kListed = 10;
  std::vector<JsonDifference> differences = JsonDifferences(saved, now, "results.run");
  // Files written before a field was added lack it: the rest is compared.
  std::erase_if(differences, [](const JsonDifference& d) { return d.Held == "missing"; });
  std::vector<std::string> out;
  for (size_t k = 0; k < differences.size() && k < kListed; ++k)
    out.push_back(differences[k].Path + " saved " + differences[k].Held + ", now " +
                  differences[k].Expected);
  if (differences.size() > kListed)
    out.push_back("results.run: " + std::to_string(differences.size() - kListed) +
                  " more differences");
  return out;
}

}  // namespace

void SaveRunAnalysis(const std::string& path, const RunOptions& options, const PlateRun& run,
                     const TestInfo& testInfo) {
  // A date of our own is stored as ISO 8601, which reads the same under any
  // locale; one typed with --test-date is kept as typed.
  TestInfo info = testInfo;
  // A date typed with --test-date is kept even if empty, because only whether the option was given
  // is checked.
  if (!options.TestDate) info.TestDate = TodayIsoDate();
  // Only a completed run passes its output; a stopped one saves its state and messages without
  // results.
  AnalysisFile file = MakeAnalysisFile(SourceOf(run.Source), AsReadOf(run.Source), run.State, info,
                                       run.Completed() ? &run.Output : nullptr, run.Messages);
  // The layout's file name is stored only when the file holds a plate map.
  if (file.Layout) file.LayoutName = options.LayoutFile;
  AddTimeZero(file, run);
  WriteAnalysisFile(path, file);
}

// map chooses how rows are labelled: with a plate map by their position number, otherwise by
// RowName. The compound's saved name follows the label, for example "3 <name>: ".
std::vector<std::string> ResultDifferences(const SavedRun& saved, const SavedRun& now, bool map) {
  std::vector<std::string> out;
  Compare(out, "", "cells mean", saved.Controls.CellsMean, now.Controls.CellsMean);
  Compare(out, "", "cells SD", saved.Controls.CellsSD, now.Controls.CellsSD);
  Compare(out, "", "medium mean", saved.Controls.MediumMean, now.Controls.MediumMean);
  Compare(out, "", "medium SD", saved.Controls.MediumSD, now.Controls.MediumSD);
  CompareText(out, "", "cells label", saved.CellsLabel, now.CellsLabel);
  CompareText(out, "", "medium label", saved.MediumLabel, now.MediumLabel);
  CompareText(out, "", "method label", saved.MethodLabel, now.MethodLabel);
  // The outlier wells are compared as a whole, so any change gives this one line.
  if (saved.Outliers != now.Outliers) out.push_back("outlier wells differ");
  // A different number of compounds stops the check here; the shared message comparison at the end
  // is then skipped too.
  if (saved.RowShown.size() != now.RowShown.size()) {
    out.push_back("the number of compounds differs");
    return out;
  }
  for (size_t i = 0; i < saved.RowShown.size(); ++i) {
    const std::string where = (map ? std::to_string(i + 1) : RowName(static_cast<int>(i + 1))) +
                              " " + saved.Records[i].Name + ": ";
    // A row shown on one side only gets one line, and none of its numbers are compared.
    if (saved.RowShown[i] != now.RowShown[i]) {
      out.push_back(where + (saved.RowShown[i] ? "no result now" : "a result now, none saved"));
      continue;
    }
    // A row hidden on both sides has nothing to compare.
    if (!saved.RowShown[i]) continue;
    const CompoundResult& a = saved.Records[i];
    const CompoundResult& b = now.Records[i];
    CompareRecord(out, where, a, b);
    CompareRowTexts(out, where, saved.Texts[i], now.Texts[i]);
    CompareHill4(out, where, a, b);
    CompareGrowth(out, where, GrowthOf(saved, i), GrowthOf(now, i));
  }
  if (saved.Messages != now.Messages) out.push_back("the messages differ");
  return out;
}

// Starting from the command line keeps its output choices. The calculation settings come from the
// file, and only options actually typed replace them.
RunOptions SavedAnalysisOptions(const AnalysisFile& file, const RunOptions& commandLine) {
  // The saved options, with whatever the command line sets on top.
  RunOptions options = commandLine;
  options.PlateFile = file.Source.FileName;
  options.PlateFiles = {file.Source.FileName};
  CalcSettings settings = file.Settings;
  const CalcSettings& given = commandLine.Settings;
  if (Gives(commandLine, "--control")) settings.ControlRow = given.ControlRow;
  // Compound rows count from 1, so a compound given for row 1 replaces CompoundRows[0].
  for (const CompoundOption& compound : commandLine.Compounds)
    settings.CompoundRows[static_cast<size_t>(compound.Row - 1)] = {true, compound.Name,
                                                                    compound.Doses};
  // Giving --method also takes the command line's y scale along with the method.
  if (Gives(commandLine, "--method")) {
    settings.Method = given.Method;
    settings.YScale = given.YScale;
  }
  if (Gives(commandLine, "--model")) settings.Model = given.Model;
  if (Gives(commandLine, "--y-scale")) settings.YScale = given.YScale;
  if (Gives(commandLine, "--x-scale")) settings.XScale = given.XScale;
  if (Gives(commandLine, "--ic50")) settings.ICType = given.ICType;
  if (Gives(commandLine, "--upper")) settings.UpperPercent = given.UpperPercent;
  if (Gives(commandLine, "--lower")) settings.LowerPercent = given.LowerPercent;
  if (Gives(commandLine, "--outlier-sd")) settings.OutlierSDs = given.OutlierSDs;
  // --discard-outliers can only switch discarding on; a file saved with it on keeps it on.
  if (Gives(commandLine, "--discard-outliers")) settings.DiscardOutliers = true;
  if (Gives(commandLine, "--units")) settings.Units = given.Units;
  if (Gives(commandLine, "--digits")) settings.IC50Digits = given.IC50Digits;
  // This comes after every override, so nonlinear regression always runs on a linear response
  // scale, whatever was saved or typed.
  if (settings.Method == CalcMethod::NonlinearRegression) settings.YScale = ResponseScale::Linear;
  options.Settings = settings;

  // The saved edits and discards, then those of the command line, applied by the run.
  options.Edits.clear();
  for (const WellEditRecord& edit : file.Edits)
    options.Edits.push_back({edit.Well, edit.After, JsonNumber(edit.After)});
  options.Edits.insert(options.Edits.end(), commandLine.Edits.begin(), commandLine.Edits.end());
  options.Discards = file.Discards;
  options.Discards.insert(options.Discards.end(), commandLine.Discards.begin(),
                          commandLine.Discards.end());
  // The saved seed is reused unless --seed was typed, so any random part of the run repeats.
  if (!commandLine.Seed && file.Results) options.Seed = file.Results->Seed;
  options.CsvLine = file.Source.CsvFirstRow + 1;
  options.CsvStart = file.Source.CsvStartPosition;
  options.CsvDelimiter = file.Source.CsvDelimiter;
  options.ReferenceStart = file.Source.ReferenceStart;
  // Only the time-zero file's name is set; its plate comes from SavedTimeZeroPlate.
  if (file.TimeZero) options.TimeZeroFile = file.TimeZero->Source.FileName;
  if (file.Layout) {
    options.Layout = file.Layout;
    options.LayoutFile = file.LayoutName;
  }
  return options;
}

// Rebuilds the time-zero plate from its saved readings, the way SavedPlate rebuilds the main one.
// The CSV position settings that options copied from the main plate are then replaced with the
// time-zero file's own.
std::optional<LoadedPlate> SavedTimeZeroPlate(const AnalysisFile& file, const RunOptions& options) {
  if (!file.TimeZero) return std::nullopt;
  const PlateSource& source = file.TimeZero->Source;
  LoadedPlate loaded;
  loaded.kind = source.Kind;
  loaded.import = ImportFromPlateAsRead(source, file.TimeZero->Plate);
  ApplyPlateImport(loaded.import, loaded.plate);
  loaded.plate.LoadedFileName = source.FileName;
  loaded.path = source.FileName;
  loaded.absolutePath = source.AbsolutePath;
  loaded.sha256 = source.Sha256;
  // The reading settings start from the options, then the fields below overwrite those that belong
  // to this file.
  loaded.reading = ReadingOf(options);
  loaded.reading.CsvLine = source.CsvFirstRow + 1;
  loaded.reading.CsvStart = source.CsvStartPosition;
  loaded.reading.CsvDelimiter = source.CsvDelimiter;
  loaded.reading.ReferenceStart = source.ReferenceStart;
  loaded.modificationTime = source.ModificationTime;
  return loaded;
}

// The reading settings come from the options unchanged; SavedAnalysisOptions has already set them
// from this file's source.
LoadedPlate SavedPlate(const AnalysisFile& file, const RunOptions& options) {
  // The plate as saved: the file itself may have changed or be gone.
  LoadedPlate loaded;
  loaded.kind = file.Source.Kind;
  loaded.import = ImportFromAnalysisFile(file);
  ApplyPlateImport(loaded.import, loaded.plate);
  loaded.plate.LoadedFileName = file.Source.FileName;
  loaded.path = file.Source.FileName;
  loaded.absolutePath = file.Source.AbsolutePath;
  loaded.sha256 = file.Source.Sha256;
  loaded.reading = ReadingOf(options);
  loaded.modificationTime = file.Source.ModificationTime;
  return loaded;
}

std::vector<std::string> FileDifferences(const AnalysisFile& file) {
  std::vector<std::string> out;
  // A file with a plate map must carry the newer format version, and one without must carry the
  // fixed-design version.
  const int version = file.Layout ? kAnalysisFormatVersion : kFixedDesignFormatVersion;
  if (file.FormatVersion != version)
    out.push_back("format_version saved " + std::to_string(file.FormatVersion) + ", but a file " +
                  (file.Layout ? "with" : "without") + " a plate map is version " +
                  std::to_string(version));
  for (std::string& line : SavedPlateDifferences(file)) out.push_back(std::move(line));
  return out;
}

std::vector<std::string> RunDifferences(const AnalysisFile& file, const PlateRun& run) {
  // A file without results has nothing to compare, so no lines are returned.
  if (!file.Results) return {};
  // What this run would save, read back as the saved results were.
  AnalysisFile made = MakeAnalysisFile(file.Source, file.Plate, run.State, file.Info,
                                       run.Completed() ? &run.Output : nullptr, run.Messages);
  made.LayoutName = file.LayoutName;
  AddTimeZero(made, run);
  // Writing and rereading the fresh run puts both sides through the same JSON text and rounding,
  // so only real changes differ.
  const std::string written = AnalysisFileToJson(made);
  const AnalysisFile now = AnalysisFileFromJson(written);
  // A reread file without results is reported as a run that did not complete.
  if (!now.Results) return {"the run did not complete"};
  std::vector<std::string> out =
      ResultDifferences(*file.Results, *now.Results, file.Layout.has_value());
  // The run object is checked only when the saved file holds one.
  if (file.Results->RunObject) {
    const JsonValue madeFile = ParseJson(written);
    for (std::string& line :
         RunObjectDifferences(*file.Results->RunObject, *madeFile.Find("results")->Find("run")))
      out.push_back(std::move(line));
  }
  return out;
}

std::vector<std::string> SavedResultDifferences(const AnalysisFile& file) {
  if (!file.Results) return {};
  // Empty command-line options mean that nothing overrides the saved settings. The run uses thread
  // count 0 and the saved time-zero plate.
  const RunOptions options = SavedAnalysisOptions(file, RunOptions{});
  return RunDifferences(
      file, ExecuteRun(options, SavedPlate(file, options), 0, SavedTimeZeroPlate(file, options)));
}

int RunSavedAnalysis(const RunOptions& commandLine, const OutputWriter& write, std::ostream& err) {
  AnalysisFile file;
  try {
    // A file that cannot be read becomes an input error for the caller.
    file = ReadAnalysisFile(commandLine.PlateFile);
  } catch (const AnalysisFileError& e) {
    throw InputError(e.what());
  }
  bool overridden = false;
  // If any option that changes the calculation is typed, a different result is expected, so the
  // results are not compared.
  for (const std::string& name : kCalculationOptions) overridden |= Gives(commandLine, name);

  const RunOptions options = SavedAnalysisOptions(file, commandLine);
  PlateOutcome outcome;
  outcome.File = options.PlateFile;
  outcome.Run = ExecuteRun(options, SavedPlate(file, options), options.Threads,
                           SavedTimeZeroPlate(file, options));
  // The results are written first, whatever the checks below find.
  write(OutputOpening(options, 1) + PlatePiece(options, outcome, 0, 1) +
        OutputClosing(options, {}, 1));
  const PlateRun& run = *outcome.Run;
  if (!run.Completed()) {
    err << "milvastrin-cli: calculation stopped"
        << (run.Error ? ": " + *run.Error : std::string(" at the row checks (see the messages)"))
        << '\n';
  }
  // With overrides, only differences in the saved plate are reported, as notes, and the exit code
  // depends only on completion.
  if (overridden) {
    for (const std::string& line : SavedPlateDifferences(file))
      err << "milvastrin-cli: " << line << "; the saved plate was used\n";
    return run.Completed() ? 0 : 1;
  }

  // The file-format checks below still run when there are no results.
  if (!file.Results)
    err << "milvastrin-cli: " << commandLine.PlateFile << " holds no results: nothing to compare\n";
  std::vector<std::string> differences = RunDifferences(file, run);
  for (std::string& line : FileDifferences(file)) differences.push_back(std::move(line));
  // The exit code is 0 for a completed run that reproduces, 1 for one that stopped, and
  // kExitResultsDiffer when any difference was listed.
  if (differences.empty()) return run.Completed() ? 0 : 1;
  err << "milvastrin-cli: " << commandLine.PlateFile << " does not reproduce:\n";
  for (const std::string& line : differences) err << "  " << line << '\n';
  return kExitResultsDiffer;
}

}  // namespace milvastrin
