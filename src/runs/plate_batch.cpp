/*
 * Runs each plate file of a command as a job on a thread pool. RunInOrder hands each result to the
 * callback in file order, so writes to the sinks follow file order while jobs run in parallel. The
 * opening is written before any job and the closing after all of them, built from the pool of
 * plates that were usable and completed. A second CSV text is gathered alongside when a CSV file
 * is asked for.
 */
#include "runs/plate_batch.h"

#include <algorithm>
#include <thread>

#include "analysis/pooling.h"
#include "runs/ordered_runner.h"
#include "runs/output_formats.h"

namespace milvastrin {

size_t AllCores() { return std::max(1u, std::thread::hardware_concurrency()); }

BatchOutcome RunPlateBatch(const RunOptions& options, bool keepRun, const BatchSinks& sinks) {
  const size_t count = options.PlateFiles.size();
  // Several files use options.Threads workers, or every core when it is 0. A single file runs on
  // one worker.
  const size_t threads =
      count > 1 ? (options.Threads == 0 ? AllCores() : static_cast<size_t>(options.Threads)) : 1;
  // With several plates each bootstrap is single-threaded. A single plate passes options.Threads
  // on to its bootstrap.
  const int bootstrapThreads = count > 1 ? 1 : options.Threads;

  BatchOutcome outcome;
  PlatePool pool(options.PoolIncludeExtrapolated);
  sinks.Write(OutputOpening(options, count));
  if (!options.CsvFile.empty()) outcome.Csv = OutputOpening(CsvOf(options), count);
  RunInOrder<PlateJobResult>(
      count, threads, 2 * threads,
      [&](size_t index) { return RunPlateJob(options, index, bootstrapThreads, keepRun); },
      [&](size_t index, PlateJobResult&& result) {
        // One file that cannot be used is an error line only, but JSON Lines
        // keep a record of every file given, for one-file-a-call schedulers.
        if (!(count == 1 && result.Unusable && options.Format != OutputFormat::Jsonl))
          sinks.Write(result.Piece);
        outcome.Csv += result.CsvPiece;
        for (const std::string& error : result.Errors) sinks.Error(error);
        outcome.AnyUnusable = outcome.AnyUnusable || result.Unusable;
        outcome.AnyStopped = outcome.AnyStopped || result.Stopped;
        // Unusable files and stopped runs add nothing to the pool.
        if (!result.Unusable && !result.Stopped) pool.AddPlate(result.Pool);
        if (sinks.Progress) sinks.Progress(index + 1, count, result.File);
        // Each result overwrites the last, so the final plate in file order is the one kept.
        if (keepRun) outcome.Last = std::move(result);
      });
  sinks.Write(OutputClosing(options, pool.Pooled(), count));
  return outcome;
}

}  // namespace milvastrin
