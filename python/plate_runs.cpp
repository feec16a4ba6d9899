#include "python/plate_runs.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace milvastrin {

namespace {

CliOptions InFormat(CliOptions options, OutputFormat format) {
  options.Format = format;
  options.Pool = false;
  options.NoHeader = false;
  return options;
}

FileRun Run(const CliOptions& options, const LoadedPlate& plate, int bootstrapThreads) {
  FileRun run{options, {}, plate};
  run.Outcome.File = options.PlateFile;
  run.Outcome.Run = ExecuteRun(options, plate, bootstrapThreads);
  return run;
}

FileRun RunFile(const CliOptions& options, int bootstrapThreads) {
  try {
    return Run(options, ReadPlate(options), bootstrapThreads);
  } catch (const InputError& e) {
    FileRun run{options, {}, {}};
    run.Outcome.File = options.PlateFile;
    run.Outcome.InputError = e.what();
    return run;
  }
}

}  // namespace

CliOptions ParseToolArguments(const std::vector<std::string>& args) {
  CliOptions options = ParseCommandLine(args);
  // The module names its options itself; a file called "--help" reaches the
  // parser only as a path.
  if (options.Help || options.Version) throw UsageError("--help and --version are no options here");
  return options;
}

CliOptions ParseFileArguments(const std::vector<std::string>& args) {
  // A plate map names the rows itself and refuses --compound.
  const bool layout = std::any_of(
      args.begin(), std::find(args.begin(), args.end(), "--"),
      [](const std::string& arg) { return arg == "--layout" || arg.starts_with("--layout="); });
  std::vector<std::string> withRow;
  if (!layout) withRow.push_back("--compound=A=placeholder@1; 1; 1; 1");
  withRow.insert(withRow.end(), args.begin(), args.end());
  return ParseToolArguments(withRow);
}

LoadedPlate ReadPlate(const CliOptions& options) {
  return LoadPlateFile(options, PlateSizeOf(options));
}

FileRun RunLoadedPlate(const CliOptions& options, const LoadedPlate& plate) {
  // A plate read for another size would run on wells that hold no reading.
  const PlateSize size = PlateSizeOf(options);
  if (plate.plate.Rows != size.Rows || plate.plate.Columns != size.Columns)
    throw InputError(options.PlateFile + ": the plate was read as " +
                     std::to_string(plate.plate.Rows * plate.plate.Columns) +
                     " wells; the run's plate has " + std::to_string(size.Rows * size.Columns) +
                     " (read it with the same layout)");
  return Run(options, plate, options.Threads);
}

std::vector<FileRun> RunFiles(const std::vector<CliOptions>& files, size_t threads) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = std::min(threads, files.size());
  std::vector<FileRun> runs(files.size());
  std::vector<std::exception_ptr> failures(files.size());
  std::atomic<size_t> next = 0;
  const auto work = [&] {
    for (size_t i = next++; i < files.size(); i = next++) {
      try {
        runs[i] = RunFile(files[i], 1);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  {
    std::vector<std::jthread> workers;
    for (size_t t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  return runs;
}

std::string ResultJson(const FileRun& run) {
  return PlatePiece(InFormat(run.Options, OutputFormat::Json), run.Outcome, 0, 1);
}

std::string ResultCsv(const FileRun& run) {
  const CliOptions options = InFormat(run.Options, OutputFormat::Csv);
  return OutputOpening(options, 1) + PlatePiece(options, run.Outcome, 0, 1);
}

std::string PooledJson(const std::vector<const FileRun*>& runs, bool includeExtrapolated) {
  PlatePool pool(includeExtrapolated);
  for (const FileRun* run : runs)
    if (run->Outcome.Run && run->Outcome.Run->Completed())
      pool.AddPlate(PoolEntries(*run->Outcome.Run));
  const CalcSettings settings = runs.empty() ? CalcSettings{} : runs.front()->Options.Settings;
  return PooledOutput(OutputFormat::Json, pool.Pooled(), settings.Units, settings.IC50Digits, true);
}

}  // namespace milvastrin
