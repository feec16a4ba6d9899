#include "python/plate_runs.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "cli/run_report.h"

namespace milvastrin {

namespace {

CliOptions InFormat(CliOptions options, OutputFormat format, bool pool) {
  options.Format = format;
  options.Pool = pool;
  return options;
}

}  // namespace

CliOptions ParseToolArguments(const std::vector<std::string>& args) {
  CliOptions options = ParseCommandLine(args);
  // The module names its options itself; a file called "--help" reaches the
  // parser only as a path.
  if (options.Help || options.Version) throw UsageError("--help and --version are no options here");
  return options;
}

LoadedPlate ReadPlate(const CliOptions& options) { return LoadPlateFile(options); }

FileRun RunLoadedPlate(const CliOptions& options, const LoadedPlate& plate) {
  FileRun run{options, {}, plate};
  run.Outcome.File = options.PlateFile;
  run.Outcome.Run = ExecuteRun(options, plate);
  return run;
}

FileRun RunFile(const CliOptions& options) {
  try {
    return RunLoadedPlate(options, ReadPlate(options));
  } catch (const InputError& e) {
    FileRun run{options, {}, {}};
    run.Outcome.File = options.PlateFile;
    run.Outcome.InputError = e.what();
    return run;
  }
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
        runs[i] = RunFile(files[i]);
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
  return CommandOutput(InFormat(run.Options, OutputFormat::Json, false), {run.Outcome});
}

std::string ResultCsv(const FileRun& run) {
  return CommandOutput(InFormat(run.Options, OutputFormat::Csv, false), {run.Outcome});
}

std::string PooledJson(const std::vector<const FileRun*>& runs) {
  if (runs.empty()) return R"({"plates": [], "pooled": []})";
  std::vector<PlateOutcome> plates;
  for (const FileRun* run : runs) plates.push_back(run->Outcome);
  return CommandOutput(InFormat(runs.front()->Options, OutputFormat::Json, true), plates);
}

}  // namespace milvastrin
