// Files the tool reads and writes: plate files that are no plate files,
// outputs that would overwrite a plate, writes that fail.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <string>

#include "cli_process.h"

namespace milvastrin {
namespace {

// The compound name holds &, < and >, all of which must be escaped in SVG.
const QStringList kRun{"--control", "H",          "--method",
                       "two-point", "--compound", "A=Dox & Cis <1>@100; 10; 1; 0.1"};

// An unreadable file reads as empty, which never equals the saved contents.
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ShellResult {
  int exitCode = -1;
  std::string err;
};

// The tool under sh, for redirections and limits.
ShellResult RunShell(const QString& script, const QStringList& args) {
  QProcess process;
  process.start("/bin/sh", QStringList{"-c", script, MILVASTRIN_CLI} + args);
  // A timeout leaves exitCode at −1.
  if (!process.waitForFinished(20000)) return {};
  return {process.exitCode(), process.readAllStandardError().toStdString()};
}

// Each input must be refused from its metadata alone: a FIFO or /dev/zero would block or never end
// if read, and the large file is refused by its size.
TEST(CliFiles, PlateFilesThatAreNoPlateFilesAreRefusedAtOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString fifo = dir.filePath("fifo");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const QString large = dir.filePath("large.csv");
  {
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is 20 MB, over the 16 MB limit, yet it takes no disk space.
    ASSERT_TRUE(file.resize(20LL * 1024 * 1024));  // sparse: nothing to read but zeros
  }
  struct Case {
    QString file;
    const char* error;
  };
  const Case cases[] = {
      {fifo, "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {large, "larger than 16 MB"},
      {dir.path(), "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    QElapsedTimer timer;
    timer.start();
    const CliResult result = RunCli(QStringList{c.file} + kRun);
    EXPECT_LT(timer.elapsed(), 5000);  // no read to the end; a generous bound for sanitizers
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    // Exactly one line is printed: the single error and nothing else.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

// Three paths lead to the plate: a symbolic link, a path that goes through .., and a hard link
// that the graph of compound A would replace.
TEST(CliFiles, OutputsNamingAPlateFileAreRefusedBeforeWriting) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString plate = dir.filePath("plate.txt");
  ASSERT_TRUE(QFile::copy(Example("genesis_export.txt"), plate));
  const QByteArray before = Contents(plate);
  ASSERT_TRUE(QFile::link(plate, dir.filePath("link.pdf")));
  ASSERT_TRUE(QDir().mkdir(dir.filePath("graphs")));
  // A hard link shares the plate's inode, so only a check of the file's identity, not of its name,
  // can find it.
  ASSERT_EQ(::link(plate.toLocal8Bit().constData(),
                   dir.filePath("graphs/A.png").toLocal8Bit().constData()),
            0);
  for (const QStringList& outputs :
       {QStringList{"--report", dir.filePath("link.pdf")},
        QStringList{"--report",
                    dir.path() + "/../" + QFileInfo(dir.path()).fileName() + "/plate.txt"},
        QStringList{"--graphs", dir.filePath("graphs")}}) {
    SCOPED_TRACE(outputs.join(' ').toStdString());
    const CliResult result = RunCli(QStringList{plate} + kRun + outputs);
    EXPECT_EQ(result.exitCode, 2);
    // The refusal comes before anything is printed.
    EXPECT_TRUE(result.out.empty());
    EXPECT_NE(result.err.find("is the plate file"), std::string::npos) << result.err;
    EXPECT_EQ(Contents(plate), before);
  }
}

TEST(CliFiles, FailedWritesAreErrorsAndKeepTheOldFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString report = dir.filePath("report.pdf");
  {
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the report of last week");
  }
  const QStringList run = QStringList{Example("genesis_export.txt")} + kRun;
  // A size limit of one 512-byte block: the PDF cannot be written.
  const ShellResult limited = RunShell("ulimit -f 1; exec \"$0\" \"$@\" > /dev/null",
                                       run + QStringList{"--report", report});
  // Under the one-block limit the report cannot be written, and the run exits 2.
  EXPECT_EQ(limited.exitCode, 2);
  EXPECT_NE(limited.err.find("Cannot write the report to " + report.toStdString()),
            std::string::npos)
      << limited.err;
  // The failed write leaves the previous report byte for byte.
  EXPECT_EQ(Contents(report), "the report of last week");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"report.pdf"});  // no leftovers

  // A device is no file to write a report to: refused before the run.
  const ShellResult full =
      RunShell("exec \"$0\" \"$@\" > /dev/null", run + QStringList{"--report", "/dev/full"});
  // /dev/full is refused as not regular before any write is tried.
  EXPECT_EQ(full.exitCode, 2);
  EXPECT_NE(full.err.find("--report: /dev/full is not a regular file"), std::string::npos)
      << full.err;

  // Standard output sent to /dev/full fails in every format, with the same message each time.
  for (const char* format : {"text", "json", "jsonl", "csv"}) {
    SCOPED_TRACE(format);
    const ShellResult out =
        RunShell("exec \"$0\" \"$@\" > /dev/full", run + QStringList{"--format", format});
    EXPECT_EQ(out.exitCode, 2);
    EXPECT_NE(out.err.find("cannot write the output: No space left on device"), std::string::npos)
        << out.err;
  }
}

// The name's &, < and > must come back exactly as written after XML parsing, which shows they were
// escaped in the title.
TEST(CliFiles, SvgGraphsHoldAnyCompoundName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const CliResult result = RunCli(QStringList{Example("genesis_export.txt")} + kRun +
                                  QStringList{"--graphs", dir.path(), "--graph-format", "svg"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  QXmlStreamReader xml(Contents(dir.filePath("A.svg")));
  QString title;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"title")
      title = xml.readElementText();
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(title, "Dox & Cis <1>");
}

}  // namespace
}  // namespace milvastrin
