#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "cli_process.h"

namespace milvastrin {
namespace {

QString PdfTool(const QString& tool, const QStringList& args) {
  QProcess process;
  process.start(tool, args);
  process.waitForFinished(60000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(CliReportFiles, ReportPdfAndGraphPngs) {
  const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString report = dir.filePath("report.pdf");
  const QString graphs = dir.filePath("graphs");
  const CliResult result = RunCli(
      {Example("genesis_export.txt"), "--control", "H", "--method", "linear", "--compound",
       "A=Cisplatin@100; 10; 1; 0.1", "--compound", "C=Etoposide@1000; 100; 10; 1", "--seed", "3",
       "--report", report, "--graphs", graphs, "--researcher", "J. Doe", "--cell-line", "HeLa"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");

  const QString info = PdfTool("pdfinfo", {report});
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
  EXPECT_TRUE(info.contains("(A4)")) << info.toStdString();
  const QString text = PdfTool("pdftotext", {"-layout", report, "-"});
  for (const char* expected :
       {"Researcher:", "J. Doe", "Cell line:", "HeLa", "Cisplatin; IC50 (Abs.):",
        "Etoposide; IC50 (Abs.):", "Control of cells:", "Method: linear regression",
        "This report was produced by Milvastrin 1.2.0 software"})
    EXPECT_TRUE(text.contains(expected)) << expected;

  // One graph per compound row, named by the row letter.
  EXPECT_EQ(QDir(graphs).entryList(QDir::Files), (QStringList{"A.png", "C.png"}));
  const QImage graph(graphs + "/A.png");
  EXPECT_EQ(graph.size(), QSize(180, 126));
  EXPECT_EQ(graph.pixelColor(1, 1), QColor(Qt::white));
}

TEST(CliReportFiles, NothingIsWrittenForAStoppedRunAndAnUnwritableReportFails) {
  const QTemporaryDir dir;
  const QString report = dir.filePath("report.pdf");
  const CliResult stopped = RunCli(
      {Example("genesis_export.txt"), "--compound", "A=X@100; 10; 1; 0.1", "--report", report});
  EXPECT_EQ(stopped.exitCode, 1);
  EXPECT_FALSE(QFile::exists(report));

  const CliResult unwritable =
      RunCli({Example("genesis_export.txt"), "--control", "H", "--method", "two-point",
              "--compound", "A=X@100; 10; 1; 0.1", "--report", "/proc/no-such-folder/report.pdf"});
  EXPECT_EQ(unwritable.exitCode, 2);
  EXPECT_NE(unwritable.err.find("/proc/no-such-folder/report.pdf"), std::string::npos)
      << unwritable.err;
}

}  // namespace
}  // namespace milvastrin
