#pragma once
// What a run prints (the tool) or hands back (the module): readable text,
// JSON, JSON Lines or CSV. The
// output is written in pieces as the plates finish: an opening, one piece per
// plate in file order, and a closing that holds the pooled compounds.

#include <optional>
#include <string>
#include <vector>

#include "analysis/pooling.h"
#include "runs/plate_run.h"
#include "runs/run_options.h"

namespace milvastrin {

// One plate file of a command: its run, or why the file could not be used.
struct PlateOutcome {
  std::string File;
  std::optional<std::string> InputError;
  std::optional<PlateRun> Run;       // set when the file was read
  std::optional<std::string> Plate;  // the plate's identifier in a long table
};

std::string RunToText(const RunOptions& options, const PlateRun& run);

// One plate alone in JSON, as --format json prints it.
std::string RunToJson(const RunOptions& options, const PlateRun& run);

// One plate without --pool prints as RunToText and RunToJson do; several
// plates in JSON are an array of the plate objects, and with --pool an object
// {"plates": [...], "pooled": [...]}. JSON Lines: one compact plate object a
// line, then a line {"pooled": {...}} per pooled compound.
std::string OutputOpening(const RunOptions& options, size_t plateCount);
std::string PlatePiece(const RunOptions& options, const PlateOutcome& plate, size_t index,
                       size_t plateCount);
std::string OutputClosing(const RunOptions& options, const std::vector<PooledCompound>& pooled,
                          size_t plateCount);

// The compounds a completed plate adds to the pool, as its JSON gives them.
std::vector<PoolEntry> PoolEntries(const PlateRun& run);

// The pooled compounds alone in format: what the pool command prints.
// IC50 texts use units and digits.
std::string PooledOutput(OutputFormat format, const std::vector<PooledCompound>& pooled,
                         const std::string& units, int digits, bool header);

}  // namespace milvastrin
