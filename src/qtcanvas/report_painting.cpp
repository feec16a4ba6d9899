#include "qtcanvas/report_painting.h"

#include <QGuiApplication>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "milvastrin_build.h"
#include "output/report.h"
#include "qtcanvas/graph_export.h"
#include "qtcanvas/report_export.h"
#include "runs/output_files.h"

namespace milvastrin {

namespace {

// Qt's own diagnostics (no runtime folder, fonts) mean nothing to a user of
// the tool, whose errors are its own one-line messages.
void DropQtDiagnostics(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) std::cerr << "milvastrin-cli: " << text.toStdString() << '\n';
}

void PaintReportFiles(const RunOptions& options, const PlateRun& run, const TestInfo& testInfo,
                      const std::string& modificationTime) {
  // Qt's painter needs an application object; the offscreen platform needs no
  // display and no printer.
  // A host that already runs Qt (the Python module) keeps its application.
  std::optional<QGuiApplication> application;
  int argc = 1;
  char name[] = "milvastrin-cli";
  char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(DropQtDiagnostics);
    application.emplace(argc, argv);
  }

  const AssayState& state = run.State;
  if (!options.GraphsDir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.GraphsDir, error);
    if (error)
      throw std::runtime_error("cannot create the folder " + options.GraphsDir + ": " +
                               error.message());
    for (const GraphFile& file : GraphFiles(options))
      WriteGraphFile(file.Path, options.GraphFileFormat, state.results.at(file.Slot),
                     state.settings.XScale, state.settings.YScale,
                     state.settings.ShowIndividualValues);
  }
  if (!options.ReportFile.empty()) {
    ReportData data;
    data.plate = state.plate;
    data.settings = state.settings;
    data.controls = state.controls;
    data.results = state.results;
    data.testInfo = testInfo;
    data.fileModificationTime = modificationTime;
    data.layout = state.layout;
    data.growth = run.Growth;
    // The report's control statistics repeat messages the run already gave.
    WriteReportPdf(options.ReportFile, data, AnalysisContext{});
  }
}

}  // namespace

}  // namespace milvastrin

extern "C" [[gnu::visibility("default")]] const char* MilvastrinReportPainterBuild() {
  return milvastrin::kBuildId;
}

extern "C" [[gnu::visibility("default")]] void MilvastrinPaintReportFiles(
    const milvastrin::RunOptions& options, const milvastrin::PlateRun& run,
    const milvastrin::TestInfo& testInfo, const std::string& modificationTime, std::string& error) {
  try {
    milvastrin::PaintReportFiles(options, run, testInfo, modificationTime);
  } catch (const std::exception& e) {
    error = e.what();
  }
}
