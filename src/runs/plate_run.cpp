/*
 * ExecuteRun turns one loaded plate into a PlateRun. It picks up the time-zero plate and its Tz,
 * copies the plate, settings and layout into the assay state and applies the hand edits to that
 * copy. It then runs the calculation with a context that appends each message to run.Messages,
 * reads the stop state, seed and written rows from the output, and adds growth numbers and, with
 * --compare, pairwise curve comparisons. RecordOf builds the JSON record from a finished run on
 * top of the fields UnusableFileRecord takes from the options alone.
 */
#include "runs/plate_run.h"

#include "runs/growth_run.h"
#include "runs/series_comparison.h"
#include "runs/time_zero.h"

namespace milvastrin {

namespace {

// The growth numbers of every compound the run wrote; their messages follow
// the run's, each also under its compound.
void AddGrowth(PlateRun& run) {
  // Growth needs both a Tz and the control statistics; otherwise Growth stays empty, and readers
  // check its size before indexing.
  if (!run.Tz || !run.ControlsComputed) return;
  run.Growth = GrowthOfRun(run.State, run.RowsWritten, *run.Tz,
                           [&run](size_t i, MessageKind kind, const std::string& text) {
                             run.Messages.push_back({kind, text});
                             // The slot index can lie beyond the per-row message lists, so the
                             // message then goes only to the run's own list.
                             if (i < run.Output.RowMessages.size())
                               run.Output.RowMessages[i].push_back({kind, text});
                           });
}

}  // namespace

PlateRun ExecuteRun(const RunOptions& options, LoadedPlate loaded, int bootstrapThreads,
                    std::optional<LoadedPlate> timeZero) {
  PlateRun run;
  // A time-zero plate passed in, such as one from an analysis file, takes precedence over
  // options.TimeZeroFile.
  if (!timeZero && !options.TimeZeroFile.empty()) timeZero = LoadTimeZeroPlate(options);
  // Tz is read before the plate is moved into run.TimeZero below.
  if (timeZero) run.Tz = TimeZeroOf(*timeZero, options);
  run.TimeZero = std::move(timeZero);
  // The state gets a copy, so the edits below leave `loaded`, moved into Source afterwards, as the
  // plate was read.
  run.State.plate = loaded.plate;
  run.State.settings = options.Settings;
  run.State.layout = options.Layout;
  ApplyWellEdits(options, run.State.plate);

  AnalysisContext context;
  context.ReportMessage = [&run](MessageKind kind, const std::string& text) {
    run.Messages.push_back({kind, text});
  };
  context.Seed = options.Seed;
  context.Threads = bootstrapThreads;
  run.Output = RunCalculation(run.State, context);
  // Floating-point traps and unreadable doses end the run after the checks.
  if (!run.Output.StopError.empty()) run.Error = run.Output.StopError;
  // True when the run completed or stopped with an error after the checks; a run that stopped at
  // the row checks without an error leaves it false.
  run.ControlsComputed = run.Output.Completed || run.Error.has_value();
  run.Seed = run.Output.Seed;
  run.RowsWritten = run.Output.RowFinished;
  run.Source = std::move(loaded);
  AddGrowth(run);
  // Completed() requires both Output.Completed and no Error, so a run stopped by an error is never
  // compared.
  if (options.Compare && run.Completed()) {
    try {
      run.Comparisons = CompareSeries(CompoundSeries(run.State.results, run.RowsWritten),
                                      {true, options.Settings.Hill4Held, true}, options.CompareTo,
                                      options.SharedSlope);
    } catch (const DoseTableError& error) {
      // A plate without the reference compound still gives its own results.
      run.Messages.push_back({MessageKind::Warning, error.what()});
      // An engaged but empty list still marks that --compare was asked, so the comparison output
      // is written empty rather than left out.
      run.Comparisons.emplace();
    }
  }
  return run;
}

RunRecord RecordOf(const RunOptions& options, const PlateRun& run) {
  // Starting from the options-only record keeps file, discards, edits, seed and layout the same as
  // for a file that could not be used; the run's seed then replaces the given one.
  RunRecord record = UnusableFileRecord(options);
  record.ImportKind = ImportKindName(run.Source.kind);
  record.Seed = run.Seed;
  record.Completed = run.Completed();
  record.Error = run.Error;
  record.ControlsComputed = run.ControlsComputed;
  record.RowsWritten = run.RowsWritten;
  if (run.TimeZero) record.TimeZero = run.TimeZero->path;
  record.Growth = run.Growth;
  record.Comparisons = run.Comparisons;
  return record;
}

RunRecord UnusableFileRecord(const RunOptions& options) {
  RunRecord record;
  record.File = options.PlateFile;
  record.Discards = options.Discards;
  for (const WellEdit& edit : options.Edits) record.Edits.push_back({edit.Well, edit.Value});
  record.Seed = options.Seed;
  record.ReferenceStart = options.ReferenceStart;
  // The layout is recorded only when a layout file was given.
  if (!options.LayoutFile.empty()) record.Layout = options.LayoutFile;
  return record;
}

RunOptions OptionsForFile(const RunOptions& options, const std::string& file) {
  RunOptions forFile = options;
  forFile.PlateFile = file;
  return forFile;
}

// DelimitedText falls through to the default name, as does any value not listed.
const char* ImportKindName(ImportKind kind) {
  switch (kind) {
    case ImportKind::GenesisExport:
      return "genesis";
    case ImportKind::ProcedureSummaryExport:
      return "procedure-summary";
    case ImportKind::DelimitedText:
      break;
  }
  return "delimited";
}

const char* MessageKindName(MessageKind kind) {
  // Every kind other than Warning is named "error".
  return kind == MessageKind::Warning ? "warning" : "error";
}

std::vector<WellPosition> OutlierWells(const Plate& plate) {
  std::vector<WellPosition> wells;
  // Rows and columns are 1-based, so the wells come row by row, then column by column.
  for (int r = 1; r <= plate.Rows; ++r)
    for (int c = 1; c <= plate.Columns; ++c)
      if (plate.At(r, c).Outlier) wells.push_back({r, c});
  return wells;
}

}  // namespace milvastrin
