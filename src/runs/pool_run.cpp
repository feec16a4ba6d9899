/*
 * Reads every result file into one SavedResults, feeds each saved plate to a PlatePool and formats
 * the pooled compounds in the chosen format.
 */
#include "runs/pool_run.h"

#include "runs/output_formats.h"

namespace milvastrin {

int RunPoolCommand(const RunOptions& options, std::string& output) {
  SavedResults results;
  for (const std::string& file : options.ResultFiles) {
    ReadSavedResults(file, ReadResultsFileText(file), results);
  }
  PlatePool pool(options.PoolIncludeExtrapolated);
  for (const std::vector<PoolEntry>& plate : results.Plates) pool.AddPlate(plate);
  // The units saved with the results win; the settings' units are used only when the saved ones
  // are empty.
  output = PooledOutput(options.Format, pool.Pooled(),
                        results.Units.empty() ? options.Settings.Units : results.Units,
                        results.Digits, !options.NoHeader);
  return 0;
}

}  // namespace milvastrin
