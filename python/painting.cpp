#include "python/painting.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "qtcanvas/report_painting.h"
#include "runs/output_files.h"

namespace milvastrin {

namespace {

// Qt's notes about fonts or runtime folders mean nothing to a user of the
// module; only a fatal one is told.
void DropQtDiagnostics(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) std::fprintf(stderr, "milvastrin: %s\n", text.toLocal8Bit().constData());
}

// Qt paints only with an application object. A Python session that already
// has one (a Qt notebook front end) keeps it; otherwise one is made on the
// offscreen platform, as the tool does, and lives as long as the process.
void EnsurePaintingApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "milvastrin";
  static char* argv[] = {name, nullptr};
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::optional<std::string> previous =
      platform ? std::optional<std::string>(platform) : std::nullopt;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(DropQtDiagnostics);
  new QGuiApplication(argc, argv);
  if (previous)
    setenv("QT_QPA_PLATFORM", previous->c_str(), 1);
  else
    unsetenv("QT_QPA_PLATFORM");
}

}  // namespace

void WriteResultFiles(const FileRun& run, const std::vector<std::string>& toolArgs) {
  std::vector<std::string> args = toolArgs;
  args.insert(args.end(), {"--", run.Options.PlateFile});
  const RunOptions asked = ParseFileArguments(args);
  if (!run.Outcome.Run || !run.Outcome.Run->Completed())
    throw std::runtime_error("the run did not complete; the tool writes no report or graphs then");

  RunOptions options = run.Options;
  options.ReportFile = asked.ReportFile;
  options.GraphsDir = asked.GraphsDir;
  options.GraphFileFormat = asked.GraphFileFormat;
  options.TestName = asked.TestName;
  options.TestDate = asked.TestDate;
  options.CellLine = asked.CellLine;
  options.Researcher = asked.Researcher;
  options.CellConcentration = asked.CellConcentration;
  options.WaveLength = asked.WaveLength;
  options.Comments = asked.Comments;
  CheckOutputsSpareInputs(options);

  EnsurePaintingApplication();
  // The painter is linked into the module: the tool's loadable copy expects
  // the core of an executable.
  std::string error;
  const PlateRun& plateRun = *run.Outcome.Run;
  MilvastrinPaintReportFiles(options, plateRun, ReportTestInfo(options, plateRun.Source),
                             plateRun.Source.modificationTime, error);
  if (!error.empty()) throw std::runtime_error(error);
}

}  // namespace milvastrin
