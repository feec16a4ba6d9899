// Every command of the tool writes its standard output through the one
// checked writer: output that cannot be written (a full disk) is an error,
// exit status 2, never a success with the results lost.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <string>

#include "cli_process.h"

namespace milvastrin {
namespace {

// exitCode stays −1 after a timeout or an abnormal exit, so neither can pass for the expected 2.
struct FullDiskRun {
  int exitCode = -1;
  std::string err;
};

FullDiskRun RunIntoFullDisk(const QStringList& args) {
  QProcess process;
  // On Linux every write to /dev/full fails with ENOSPC, which produces the "No space left on
  // device" text checked below.
  process.setStandardOutputFile(QStringLiteral("/dev/full"));
  process.start(MILVASTRIN_CLI, args);
  // A run still going after 60 seconds counts as failed, with an empty error text.
  if (!process.waitForFinished(60000)) return {};
  // A crash reports −1 rather than whatever exit code Qt holds for it.
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardError().toStdString()};
}

TEST(CheckedOutput, EveryCommandFailsWhenItsOutputCannotBeWritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString saved = dir.filePath(QStringLiteral("saved.mva"));
  const QStringList run = {Example("genesis_export.txt"),
                           "--control",
                           "H",
                           "--compound",
                           "A=Cisplatin@100; 10; 1; 0.1",
                           "--method",
                           "linear",
                           "--seed",
                           "1"};
  // A normal run saves the analysis first, so that the two audit cases have a file to read.
  const CliResult save = RunCli(run + QStringList{"--save-analysis", saved});
  ASSERT_EQ(save.exitCode, 0) << save.err;
  struct Case {
    const char* name;
    QStringList args;
  };
  // There is one case per command, each given arguments that would succeed if its output could be
  // written.
  const Case cases[] = {
      {"the audit of a saved analysis, JSON", {saved, "--format", "json"}},
      {"the audit of a saved analysis, text", {saved}},
      {"help", {"--help"}},
      {"version", {"--version"}},
      {"fit",
       {"fit", QString(MILVASTRIN_SOURCE_DIR) + "/tests/import/data/dose_table_two_series.csv"}},
      {"pool", {"pool", QString(MILVASTRIN_SOURCE_DIR) + "/tests/import/data/results.jsonl"}},
      {"split-table",
       {"split-table", Example("plates384_absorbance.csv"), "--out", dir.filePath("chunks")}},
      {"a plate run", run},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FullDiskRun result = RunIntoFullDisk(c.args);
    // Exit status 2 alone is not enough: the message must name the failed write and not some other
    // error.
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("cannot write the output: No space left on device"),
              std::string::npos)
        << result.err;
  }
}

}  // namespace
}  // namespace milvastrin
