// Where the tool's output files may go: never onto an input, never into a
// device or a pipe, and a saved analysis holds exactly the plate that was run.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

#include "cli_process.h"

namespace milvastrin {
namespace {

// These arguments are shared by the plate runs: control row H, one compound in row A with four
// doses, and a fixed seed.
const QStringList kRows{"--control", "H", "--compound", "A=Cisplatin@100; 10; 1; 0.1",
                        "--seed",    "1"};

// Returns an empty array when the file cannot be opened, so an input that was deleted compares
// unequal to its earlier bytes.
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every output option is aimed at the plate, at a symbolic link to it, at a named pipe, at a
// device or at a folder. Each case must end in exit 2 with an error naming the reason, and must
// leave the plate's bytes as they were.
TEST(OutputTargets, InputsDevicesAndPipesAreRefused) {
  QTemporaryDir dir;
  const QString plate = dir.filePath(QStringLiteral("plate.txt"));
  ASSERT_TRUE(QFile::copy(Example("genesis_export.txt"), plate));
  const QByteArray plateBytes = Contents(plate);
  const QString fifo = dir.filePath(QStringLiteral("fifo"));
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const QString link = dir.filePath(QStringLiteral("link.mva"));
  // The symbolic link gives the plate a second path, so the tool has to compare the file the path
  // reaches, not the text of the path.
  ASSERT_TRUE(QFile::link(plate, link));

  struct Case {
    const char* name;
    QStringList args;
    const char* message;  // a part of the one error line
  };
  const Case cases[] = {
      {"analysis onto the plate", {"--save-analysis", plate}, "which it would overwrite"},
      {"analysis onto a link to the plate", {"--save-analysis", link}, "which it would overwrite"},
      {"report onto the plate", {"--report", plate}, "which it would overwrite"},
      {"analysis into a pipe", {"--save-analysis", fifo}, "not a regular file"},
      {"analysis into a device", {"--save-analysis", "/dev/null"}, "not a regular file"},
      {"analysis onto a folder", {"--save-analysis", dir.path()}, "not a regular file"},
      {"report into a device", {"--report", "/dev/null"}, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliResult result = RunCli(QStringList{plate} + kRows + c.args);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(Contents(plate), plateBytes);
  }
  // These checks confirm that each fixture really is a character device, a pipe or a link, so the
  // cases above test what their names say.
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  ASSERT_EQ(::lstat(fifo.toLocal8Bit().constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ASSERT_EQ(::lstat(link.toLocal8Bit().constData(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// Every input of a run against every output, compared by identity: another
// name (a hard link) of a table, a time-zero plate, a map or a plate is
// refused before anything is read or written.
TEST(OutputTargets, NoOutputLandsOnAnyInput) {
  QTemporaryDir dir;
  // Each copy is made readable and writable by its owner, so a refusal can come only from the
  // identity check and not from a file the tool could not open.
  const auto copy = [&](const char* example, const char* name) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    EXPECT_TRUE(QFile::copy(Example(example), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
  };
  const QString table = copy("plates384_absorbance.csv", "table.csv");
  const QString plate = copy("growth96_9doses_triplicate.txt", "plate.txt");
  const QString map = copy("growth96_9doses_triplicate.map.csv", "map.csv");
  const QString zero = copy("growth96_9doses_triplicate_time_zero.txt", "zero.txt");
  // ::link adds a second directory entry for the same file, so the two names differ as text and
  // only a comparison by file identity can catch them.
  const auto hardLink = [&](const QString& target, const char* name) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    EXPECT_EQ(::link(target.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
    return path;
  };
  const QString tableLink = hardLink(table, "other-name.csv");
  const QString zeroLink = hardLink(zero, "zero-again.mva");
  const QString mapLink = hardLink(map, "map-again.pdf");
  // A growth run reads three inputs: the plate, its map through --layout, and the time-zero plate.
  const QStringList growth{plate, "--layout", map, "--time-zero", zero, "--seed", "1"};
  struct Case {
    const char* name;
    QStringList args;
    const char* message;
  };
  // Each message names the input that would be hit. The first case only requires the error line to
  // carry the option's name.
  const Case cases[] = {
      {"CSV file onto the table", {"--table", table, "--csv-file", table}, "--csv-file: "},
      {"CSV file onto another name of the table",
       {"--table", table, "--csv-file", tableLink},
       "is the table"},
      {"CSV file onto the time-zero plate", growth + QStringList{"--csv-file", zero},
       "is the time-zero plate"},
      {"analysis onto another name of the time-zero plate",
       growth + QStringList{"--save-analysis", zeroLink}, "is the time-zero plate"},
      {"report onto another name of the map", growth + QStringList{"--report", mapLink},
       "is the plate map"},
  };
  std::map<QString, QByteArray> before;
  // The snapshot covers all four inputs, and every case then checks all of them, not just the one
  // it aims at.
  for (const QString& input : {table, plate, map, zero}) before[input] = Contents(input);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliResult result = RunCli(c.args);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("which it would overwrite"), std::string::npos) << result.err;
    // An empty standard output shows the refusal came before any result was printed.
    EXPECT_EQ(result.out, "");
    for (const auto& [input, bytes] : before)
      EXPECT_EQ(Contents(input), bytes) << input.toStdString();
  }
}

TEST(OutputTargets, ALinkToAnAnalysisFileIsWrittenThrough) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("target.mva"));
  const QString link = dir.filePath(QStringLiteral("link.mva"));
  // The target already holds other bytes. It must afterwards parse as a JSON object, showing that
  // the analysis was written through the link into the target.
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  ASSERT_TRUE(QFile::link(target, link));
  const CliResult result = RunCli(QStringList{Example("genesis_export.txt")} + kRows +
                                  QStringList{"--save-analysis", link});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_TRUE(QJsonDocument::fromJson(Contents(target)).isObject());
}

// The analysis holds the bytes that were run, however the plate came.
TEST(OutputTargets, APlateFromStandardInputIsSavedAsRun) {
  QTemporaryDir dir;
  const QString saved = dir.filePath(QStringLiteral("stdin.mva"));
  // A file called "-" beside must not stand in for standard input.
  QFile dash(dir.filePath(QStringLiteral("-")));
  ASSERT_TRUE(dash.open(QIODevice::WriteOnly));
  dash.write("not a plate\n");
  dash.close();
  // Standard input comes from the example plate, and the argument "-" tells the tool to read it.
  // The working directory is the one holding the decoy file.
  QProcess process;
  process.setWorkingDirectory(dir.path());
  process.setStandardInputFile(Example("genesis_export.txt"));
  process.start(MILVASTRIN_CLI, QStringList{"-"} + kRows +
                                    QStringList{"--format", "json", "--save-analysis", saved});
  // Waits up to 20 seconds for the run to finish.
  ASSERT_TRUE(process.waitForFinished(20000));
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  const QByteArray first = process.readAllStandardOutput();
  // Re-running the saved file needs no standard input, so equal JSON output shows that the bytes
  // read from standard input were stored in the file.
  const CliResult again = RunCli({"--format", "json", saved});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, first.toStdString());
  const QJsonObject file = QJsonDocument::fromJson(Contents(saved)).object();
  // The plate's name is kept as "-", as it was given.
  EXPECT_EQ(file["plate_file"].toObject()["name"].toString(), "-");
}

TEST(OutputTargets, AChangedPlateFileIsReportedByTheAudit) {
  QTemporaryDir dir;
  const QString plate = dir.filePath(QStringLiteral("plate.txt"));
  ASSERT_TRUE(QFile::copy(Example("genesis_export.txt"), plate));
  // Made writable so the test can append to it below.
  QFile::setPermissions(plate, QFile::ReadOwner | QFile::WriteOwner);
  const QString saved = dir.filePath(QStringLiteral("a.mva"));
  ASSERT_EQ(RunCli(QStringList{plate} + kRows + QStringList{"--save-analysis", saved}).exitCode, 0);
  // An audit straight after saving passes, so the later exit 3 is caused by the one appended
  // newline. The message must carry the plate's absolute path.
  ASSERT_EQ(RunCli({saved}).exitCode, 0);
  QFile file(plate);
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write("\n");
  file.close();
  const CliResult audit = RunCli({saved});
  EXPECT_EQ(audit.exitCode, 3);
  EXPECT_NE(audit.err.find("The plate file " + QDir(plate).absolutePath().toStdString() +
                           " has changed since the analysis was saved"),
            std::string::npos)
      << audit.err;
}

// Giving --layout twice is refused even when both name the same file, and the whole error output
// must be this one line.
TEST(OutputTargets, OptionsNamingOneFileAreGivenOnce) {
  const CliResult twice = RunCli({Example("plate96_10doses_duplicate.txt"), "--layout",
                                  Example("plate96_10doses_duplicate.map.csv"), "--layout",
                                  Example("plate96_10doses_duplicate.map.csv")});
  EXPECT_EQ(twice.exitCode, 2);
  EXPECT_EQ(twice.err, "milvastrin-cli: --layout: is given twice (see --help)\n");
}

// The pool command reads results files. A folder, an empty file, and a file whose only line is a
// "pooled" record each give exit 2 and a line naming the path.
TEST(PoolCommand, FoldersAndFilesWithoutResultsAreErrors) {
  QTemporaryDir dir;
  const QString empty = dir.filePath(QStringLiteral("empty.json"));
  const QString pooledOnly = dir.filePath(QStringLiteral("pooled.jsonl"));
  for (const auto& [path, text] : {std::pair{empty, QByteArray()},
                                   std::pair{pooledOnly, QByteArray(R"({"pooled": {"name": "X"}})"
                                                                    "\n")}}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  struct Case {
    QString file;
    std::string message;
  };
  const Case cases[] = {
      {dir.path(), dir.path().toStdString() + ": is a folder, not a results file"},
      {empty,
       empty.toStdString() + ": holds no plate results (the output of --format json or jsonl)"},
      {pooledOnly, pooledOnly.toStdString() +
                       ": holds no plate results (the output of --format json or jsonl)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const CliResult result = RunCli({"pool", c.file});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "milvastrin-cli: " + c.message + "\n");
  }
}

}  // namespace
}  // namespace milvastrin
