#pragma once
// The report PDF and the graph files of a completed run. They are painted by
// Qt in a module loaded only when they are asked for.

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "cli/plate_input.h"
#include "model/assay_model.h"

namespace milvastrin {

// The report's test information: the options, else what the file gave, and
// today's date.
TestInfo ReportTestInfo(const CliOptions& options, const LoadedPlate& loaded);

// Throws UsageError when --report or a file of --graphs would be one of the
// plate files (the same file, also through a link or another name): the
// plate must never be overwritten by its own results.
void CheckOutputsSpareInputs(const CliOptions& options);

struct GraphFile {
  size_t Slot = 0;  // the compound's result slot
  std::string Path;
};

// The files --graphs writes, one per compound: named by its row letter, or on
// a plate map by its place and name ("07_Cisplatin.png").
std::vector<GraphFile> GraphFiles(const CliOptions& options);

// File name of the painting module, next to the executable or in its
// library folder.
inline constexpr const char* kReportModuleName = "milvastrin-cli-report.so";

// Writes what --report and --graphs ask for. Throws std::runtime_error naming
// the file that could not be written, or saying that the painter is missing.
void WriteReportFiles(const CliOptions& options, const CliRun& run, const TestInfo& testInfo,
                      const std::string& modificationTime);

}  // namespace milvastrin

// The painting module's entry point (cli/report_painting.cpp), also linked
// directly into hosts that carry Qt themselves. error is left empty on
// success, else it receives the error's text.
extern "C" void MilvastrinPaintReportFiles(const milvastrin::CliOptions& options,
                                           const milvastrin::CliRun& run,
                                           const milvastrin::TestInfo& testInfo,
                                           const std::string& modificationTime, std::string& error);

namespace milvastrin {}  // namespace milvastrin
