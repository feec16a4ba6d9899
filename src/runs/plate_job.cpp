/*
 * Carries one plate file from its name to its output on a worker thread. It loads and runs the
 * file, formats the plate's piece and, with a CSV file, a CSV piece. It collects stderr lines and,
 * for completed runs, pool entries. An InputError marks the file unusable and is still formatted
 * into a piece; other exceptions are not caught here.
 */
#include "runs/plate_job.h"

#include "runs/output_files.h"
#include "runs/plate_loading.h"

namespace milvastrin {

// Forces CSV with its header and no pool, whatever the command's format, so the CSV file always
// starts with the header.
RunOptions CsvOf(RunOptions options) {
  options.Format = OutputFormat::Csv;
  options.Pool = false;
  options.NoHeader = false;
  return options;
}

PlateJobResult RunPlateJob(const RunOptions& options, size_t index, int bootstrapThreads,
                           bool keepRun) {
  const size_t count = options.PlateFiles.size();
  const std::string& file = options.PlateFiles[index];
  const RunOptions forFile = OptionsForFile(options, file);
  const auto named = [&](const std::string& text) {
    // With several files, a message gets the file name as a prefix unless it already mentions the
    // file.
    return count > 1 && text.find(file) == std::string::npos ? file + ": " + text : text;
  };
  PlateJobResult result;
  result.File = file;
  PlateOutcome plate;
  plate.File = file;
  try {
    LoadedPlate loaded = LoadPlateFile(forFile);
    result.Info = ReportTestInfo(forFile, loaded);
    result.ModificationTime = loaded.modificationTime;
    plate.Run = ExecuteRun(forFile, std::move(loaded), bootstrapThreads);
  } catch (const InputError& e) {
    result.Errors.push_back(named(e.what()));
    result.Unusable = true;
    // The message is kept for PlatePiece, which prints it in place of results.
    plate.InputError = e.what();
  }
  result.Piece = PlatePiece(options, plate, index, count);
  if (!options.CsvFile.empty()) result.CsvPiece = PlatePiece(CsvOf(options), plate, index, count);
  if (plate.Run) {
    const PlateRun& run = *plate.Run;
    // A run that did not complete is marked stopped and contributes no pool entries.
    if (run.Completed()) {
      result.Pool = PoolEntries(run);
    } else {
      result.Stopped = true;
      result.Errors.push_back(
          named(run.Error ? "calculation stopped: " + *run.Error
                          : "calculation stopped at the row checks (see the messages)"));
    }
  }
  if (keepRun) result.Kept = std::move(plate);
  return result;
}

}  // namespace milvastrin
