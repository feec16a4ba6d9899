/*
 * Runs the command-line tool to write PDF reports and PNG graphs, then checks them from outside.
 * The system's pdfinfo and pdftotext read each report's page count, paper size, text and word
 * positions, and Qt loads the graphs. The runs cover a fixed plate design, plate maps of 96 and
 * 384 wells, a stopped run that must leave no file, and a report path that cannot be written.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "cli_process.h"

namespace milvastrin {
namespace {

// Runs an external tool, waits up to 60 seconds and returns only its standard output. If the tool
// is missing or fails, the text is empty, so the checks that read it fail rather than the test
// stopping.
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

  // pdfinfo prints "Pages:" and then the count. The pattern requires the line to end right after
  // 1, so a count such as 10 would not match.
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
  // Each graph is 180 by 126 pixels, with white just inside its corner.
  const QImage graph(graphs + "/A.png");
  EXPECT_EQ(graph.size(), QSize(180, 126));
  EXPECT_EQ(graph.pixelColor(1, 1), QColor(Qt::white));
}

// Saved from the build before plate maps had a report: the fixed design's
// page must not move a word. The creation date and the data file line (the
// file's path and time) are the machine's.
TEST(CliReportFiles, FixedDesignReportIsUnchangedToTheWord) {
  const QTemporaryDir dir;
  const QString report = dir.filePath("report.pdf");
  const CliResult result = RunCli(
      {Example("genesis_export.txt"), "--control", "D", "--compound", "A=Cisplatin@100; 10; 1; 0.1",
       "--compound", "B=X@1000; 100; 10; 1", "--compound",
       "H=Very long compound name that goes on and on@1; 0.1; 0.01; 0.001", "--seed", "3",
       "--discard", "A2", "--set", "B3=0.5", "--report", report, "--test-date", "01/02/2024"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // With -bbox, pdftotext prints one line per word with its box. Lines holding the creation date,
  // and every word at yMin 708.000352, are removed before the rest is compared with the stored
  // fixture.
  QStringList words = PdfTool("pdftotext", {"-bbox", report, "-"}).split('\n');
  words.removeIf([](const QString& line) {
    return line.contains("name=\"CreationDate\"") || line.contains("yMin=\"708.000352\"");
  });
  QFile expected(Fixture("fixed_design_report.bbox"));
  ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
  EXPECT_EQ(words.join('\n').toStdString(), QString::fromUtf8(expected.readAll()).toStdString());
}

// Every compound of the map, its IC50 text and every page's number; the
// plate on the last page.
TEST(CliReportFiles, PlateMapReportsHoldEveryCompound) {
  const struct Case {
    const char* plate;
    const char* map;
    int pages;
  } cases[] = {{"plate96_10doses_duplicate.txt", "plate96_10doses_duplicate.map.csv", 2},
               {"plate384_8doses_duplicate.txt", "plate384_8doses_duplicate.map.csv", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plate);
    const QTemporaryDir dir;
    const QString report = dir.filePath("report.pdf");
    // JSON output is requested so the test can list the compounds the run found and look for each
    // one in the report.
    const CliResult result = RunCli({Example(c.plate), "--layout", Example(c.map), "--seed", "1",
                                     "--format", "json", "--report", report});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QString info = PdfTool("pdfinfo", {report});
    EXPECT_TRUE(info.contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(c.pages))))
        << info.toStdString();
    const QString text = PdfTool("pdftotext", {"-layout", report, "-"});
    const QJsonArray compounds = result.json["compounds"].toArray();
    ASSERT_FALSE(compounds.isEmpty());
    for (const auto& compound : compounds) {
      const QString name = compound.toObject()["name"].toString();
      EXPECT_TRUE(text.contains(name)) << name.toStdString();
      // The report's words for a missing IC50 are its own.
      const QString ic50 = compound.toObject()["ic50"].isNull()
                               ? "IC50: unavailable"
                               : compound.toObject()["ic50_text"].toString();
      EXPECT_TRUE(text.contains(ic50)) << ic50.toStdString();
    }
    // Every page must show its number and the total, for example "Page 2 of 5".
    for (int page = 1; page <= c.pages; ++page)
      EXPECT_TRUE(text.contains(QString("Page %1 of %2").arg(page).arg(c.pages))) << page;
    // -f starts extraction at the given page, so starting at the page count reads only the last
    // page, where the legend must be.
    const QString last = PdfTool("pdftotext", {"-f", QString::number(c.pages), report, "-"});
    EXPECT_TRUE(last.contains("Legend:"));
  }
}

TEST(CliReportFiles, NothingIsWrittenForAStoppedRunAndAnUnwritableReportFails) {
  const QTemporaryDir dir;
  const QString report = dir.filePath("report.pdf");
  // Without --control the run stops with exit 1, and the report file must not exist at all.
  const CliResult stopped = RunCli(
      {Example("genesis_export.txt"), "--compound", "A=X@100; 10; 1; 0.1", "--report", report});
  EXPECT_EQ(stopped.exitCode, 1);
  EXPECT_FALSE(QFile::exists(report));

  // A folder under /proc cannot be created, so the report cannot be opened. That gives exit 2 with
  // an error that names the path.
  const CliResult unwritable =
      RunCli({Example("genesis_export.txt"), "--control", "H", "--method", "two-point",
              "--compound", "A=X@100; 10; 1; 0.1", "--report", "/proc/no-such-folder/report.pdf"});
  EXPECT_EQ(unwritable.exitCode, 2);
  EXPECT_NE(unwritable.err.find("/proc/no-such-folder/report.pdf"), std::string::npos)
      << unwritable.err;
}

}  // namespace
}  // namespace milvastrin
