/*
 * Connects the Python module to the tool's own option parsing, plate loading, runs and output
 * formatting, so a module result matches the tool's result for the same arguments. Options are
 * parsed first. A plate is then read from a file or built from rows and run, giving a FileRun that
 * pairs the options with the outcome. That FileRun is then printed as JSON or CSV, or pooled with
 * others. RunOneFile turns an unreadable file into an outcome, while RunLoadedPlate and
 * PlateFromRows throw InputError.
 */
#include "python/plate_runs.h"

#include "analysis/pooling.h"
#include "import/saved_results.h"
#include "import/text_lines.h"
#include "runs/command_line.h"

namespace milvastrin {

namespace {

// The single-file outputs always print one unpooled plate with its header, whatever pooling or
// header switches the caller's options carried.
RunOptions InFormat(RunOptions options, OutputFormat format) {
  options.Format = format;
  options.Pool = false;
  options.NoHeader = false;
  return options;
}

FileRun Run(const RunOptions& options, const LoadedPlate& plate, int bootstrapThreads) {
  FileRun run{options, {}};
  run.Outcome.File = options.PlateFile;
  run.Outcome.Run = ExecuteRun(options, plate, bootstrapThreads);
  return run;
}

// Only InputError is caught: the outcome then has no run, and the error text stands in its place.
// Other exceptions reach the caller.
FileRun RunFile(const RunOptions& options, int bootstrapThreads) {
  try {
    return Run(options, ReadPlate(options), bootstrapThreads);
  } catch (const InputError& e) {
    FileRun run{options, {}};
    run.Outcome.File = options.PlateFile;
    run.Outcome.InputError = e.what();
    return run;
  }
}

}  // namespace

RunOptions ParseToolArguments(const std::vector<std::string>& args) {
  RunOptions options = ParseCommandLine(args);
  // The module names its options itself; a file called "--help" reaches the
  // parser only as a path.
  if (options.Help || options.Version) throw UsageError("--help and --version are no options here");
  return options;
}

RunOptions ParseFileArguments(const std::vector<std::string>& args) {
  RunOptions options = ParseCommandLine(args, ArgumentsFor::FileOptions);
  if (options.Help || options.Version) throw UsageError("--help and --version are no options here");
  return options;
}

LoadedPlate ReadPlate(const RunOptions& options) { return LoadPlateFile(options); }

FileRun RunOneFile(const RunOptions& options) { return RunFile(options, 1); }

// Cells are joined with ';' and rows with newlines, so rows {{"1","2"},{"3"}} give the text
// "1;2\n3\n". The reading below then overrides the options' CSV line, start, delimiter and
// reference start to match that text.
LoadedPlate PlateFromRows(const RunOptions& options, const std::string& name,
                          const std::vector<std::vector<std::string>>& rows) {
  std::string text;
  for (const std::vector<std::string>& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) text += (c ? ";" : "") + row[c];
    text += "\n";
  }
  PlateFileText file;
  file.Lines = SplitLines(text);
  // No rows gives empty text, which is rejected here rather than read as an empty plate.
  if (file.Lines.size() == 0) throw InputError(name + ": the plate has no rows");
  PlateReading reading = ReadingOf(options);
  reading.CsvLine = 1;
  reading.CsvStart = 1;
  reading.CsvDelimiter = ';';
  reading.ReferenceStart.reset();
  return ReadPlate(name, file, reading);
}

FileRun RunLoadedPlate(const RunOptions& options, const LoadedPlate& plate) {
  // A plate read for another size would run on wells that hold no reading.
  const PlateSize size = PlateSizeOf(options);
  // The sizes must match exactly. For example, a 16×24 plate against options asking for 8×12 is
  // reported as 384 wells against 96.
  if (plate.plate.Rows != size.Rows || plate.plate.Columns != size.Columns)
    throw InputError(options.PlateFile + ": the plate was read as " +
                     std::to_string(plate.plate.Rows * plate.plate.Columns) +
                     " wells; the run's plate has " + std::to_string(size.Rows * size.Columns) +
                     " (read it with the same layout)");
  // Unlike RunOneFile, the bootstrap here uses the options' thread count.
  return Run(options, plate, options.Threads);
}

std::string ResultJson(const FileRun& run) {
  // The arguments 0 and 1 print the piece as the first and only plate of the output.
  return PlatePiece(InFormat(run.Options, OutputFormat::Json), run.Outcome, 0, 1);
}

std::string ResultCsv(const FileRun& run) {
  const RunOptions options = InFormat(run.Options, OutputFormat::Csv);
  // The CSV opening (its header) comes before the plate's rows, because InFormat left NoHeader
  // off.
  return OutputOpening(options, 1) + PlatePiece(options, run.Outcome, 0, 1);
}

std::string PooledJson(const std::vector<const FileRun*>& runs, bool includeExtrapolated) {
  PlatePool pool(includeExtrapolated);
  // Runs that failed to load or did not complete add nothing to the pool.
  for (const FileRun* run : runs)
    if (run->Outcome.Run && run->Outcome.Run->Completed())
      pool.AddPlate(PoolEntries(*run->Outcome.Run));
  // Units and digits come from the first run even when that run was skipped; an empty list uses
  // the default settings.
  const CalcSettings settings = runs.empty() ? CalcSettings{} : runs.front()->Options.Settings;
  return PooledOutput(OutputFormat::Json, pool.Pooled(), settings.Units, settings.IC50Digits, true);
}

std::string PooledJsonOfSaved(const std::vector<std::pair<std::string, std::string>>& saved,
                              bool includeExtrapolated) {
  SavedResults results;
  for (const auto& [name, text] : saved) ReadSavedResults(name, text, results);
  PlatePool pool(includeExtrapolated);
  for (const std::vector<PoolEntry>& plate : results.Plates) pool.AddPlate(plate);
  // Saved results that name no units fall back to the default calculation units.
  return PooledOutput(OutputFormat::Json, pool.Pooled(),
                      results.Units.empty() ? CalcSettings{}.Units : results.Units, results.Digits,
                      true);
}

}  // namespace milvastrin
