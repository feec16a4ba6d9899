#include "cli/report_files.h"

#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "import/text_helpers.h"
#include "output/report.h"
#include "qtcanvas/graph_export.h"
#include "qtcanvas/report_export.h"

namespace milvastrin {

namespace {

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Same day/month/year order as the file label's time.
  return FormatFileTime(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, 0, 0).substr(0, 10);
}

std::string Either(const std::optional<std::string>& given,
                   const std::optional<std::string>& fromFile) {
  return given ? *given : fromFile.value_or("");
}

}  // namespace

TestInfo ReportTestInfo(const CliOptions& options, const LoadedPlate& loaded) {
  TestInfo info;
  info.TestName = Either(options.TestName, loaded.testName);
  info.TestDate = options.TestDate.value_or(Today());
  info.CellLine = options.CellLine.value_or("");
  info.Researcher = options.Researcher.value_or("");
  info.CellConcentration = options.CellConcentration.value_or("");
  info.WaveLength = Either(options.WaveLength, loaded.waveLength);
  info.Comments = Either(options.Comments, loaded.comments);
  return info;
}

void WriteReportFiles(const CliOptions& options, const CliRun& run, const TestInfo& testInfo,
                      const std::string& modificationTime) {
  const AssayState& state = run.State;
  if (!options.GraphsDir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.GraphsDir, error);
    if (error)
      throw std::runtime_error("cannot create the folder " + options.GraphsDir + ": " +
                               error.message());
    for (int row = 1; row <= kPlateRows; ++row) {
      if (!state.settings.CompoundRows[static_cast<size_t>(row - 1)].Enabled) continue;
      const std::filesystem::path file =
          std::filesystem::path(options.GraphsDir) /
          (state.plate.RowLetters[row - 1] + "." + GraphFormatName(options.GraphFileFormat));
      WriteGraphFile(file.string(), options.GraphFileFormat,
                     state.results[static_cast<size_t>(row - 1)], state.settings.XScale,
                     state.settings.YScale, state.settings.ShowIndividualValues);
    }
  }
  if (!options.ReportFile.empty()) {
    ReportData data;
    data.plate = state.plate;
    data.settings = state.settings;
    data.controls = state.controls;
    data.results = state.results;
    data.testInfo = testInfo;
    data.fileModificationTime = modificationTime;
    // The report's control statistics repeat messages the run already gave.
    WriteReportPdf(options.ReportFile, data, AnalysisContext{});
  }
}

}  // namespace milvastrin
