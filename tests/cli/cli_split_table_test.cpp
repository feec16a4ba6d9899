/*
 * Runs the built command-line tool as child processes to test its split-table subcommand and the
 * running of the chunks it writes. One test splits a 384-well example table into chunks of plates
 * and checks that the chunks' JSON Lines, joined in chunk order, equal the whole table's. The same
 * test checks that --csv-file writes exactly what --format csv prints. Another checks the exit
 * code 2 and exact error text for bad tables and options. The last shows that a split whose write
 * fails partway leaves the folder's earlier split untouched.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "cli_process.h"

namespace milvastrin {
namespace {

// split-table and the runs of its chunks through the tool; the chunks' own
// reading is in tests/runs/table_split_test.cpp, the workflow's use of them
// in tests/workflow/test_table_chunks.py.

std::string ReadAll(const QString& path) {
  // If the file cannot be opened, the expectation fails with the path but the function still
  // returns empty text, so the caller's comparison fails as well rather than the test stopping.
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll().toStdString();
}

TEST(CliSplitTable, ChunksRunAsTheTableAndTheCsvFileIsTheCsv) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString table = Example("plates384_absorbance.csv");
  const QString chunks = dir.filePath("chunks");
  // One method and a fixed seed for every run make the outputs deterministic, so they can be
  // compared byte for byte.
  const QStringList run{"--method", "linear", "--seed", "1"};
  // The results come back in the order of the argument lists: the split, the JSON Lines run
  // writing all.csv, and the plain CSV run.
  const std::vector<CliResult> first = RunCliBatch({
      {"split-table", table, "--chunk-plates", "2", "--out", chunks},
      QStringList{"--table", table, "--format", "jsonl", "--csv-file", dir.filePath("all.csv")} +
          run,
      QStringList{"--table", table, "--format", "csv"} + run,
  });
  ASSERT_EQ(first[0].exitCode, 0) << first[0].err;
  // One line per chunk, giving its path, a tab and its plate count; with two plates per chunk, the
  // counts 2 and 1 show the example holds three plates.
  EXPECT_EQ(first[0].out, (chunks + "/0001.csv\t2\n" + chunks + "/0002.csv\t1\n").toStdString());
  EXPECT_EQ(first[1].exitCode, 0) << first[1].err;
  // --csv-file with tables holds the CSV of the same runs.
  EXPECT_EQ(ReadAll(dir.filePath("all.csv")), first[2].out);

  const std::vector<CliResult> parts = RunCliBatch({
      QStringList{"--table", chunks + "/0001.csv", "--chunk-of", table, "--format", "jsonl"} + run,
      QStringList{"--table", chunks + "/0002.csv", "--chunk-of", table, "--format", "jsonl"} + run,
  });
  // Running each chunk with --chunk-of naming the whole table must reproduce that table's lines,
  // so the first chunk's output followed by the second's equals the single run.
  EXPECT_EQ(parts[0].out + parts[1].out, first[1].out);
}

TEST(CliSplitTable, FaultsOfTheTableAndOptions) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString table = Example("plates384_absorbance.csv");
  const QString out = dir.filePath("out");
  const QString resumed = dir.filePath("resumed.csv");
  {
    QFile file(resumed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "plate,well,value,type,name,dose\nP1,A1,1,cells,,\nP2,A1,1,cells,,\n"
        "P1,A2,1,medium,,\n");
  }
  const struct {
    QStringList args;
    std::string err;
  } cases[] = {
      {{"split-table", resumed, "--out", out},
       resumed.toStdString() +
           ", line 4: plate \"P1\" comes back after other plates (its lines from line 2); a "
           "plate's lines must be together, or give --unsorted"},
      {{"split-table", table},
       "split-table: --out: the folder of the chunks is missing (see --help)"},
      {{"split-table", "--out", out}, "split-table: takes one table, 0 given (see --help)"},
      {{"split-table", table, table, "--out", out},
       "split-table: takes one table, 2 given (see --help)"},
      {{"split-table", table, "--out", out, "--chunk-plates", "0"},
       "split-table: --chunk-plates: \"0\" is not a whole number from 1 (see --help)"},
      {{"split-table", table, "--out", out, "--method", "linear"},
       "split-table: unknown option \"--method\" (see --help)"},
      {{"split-table", table, "--out", out, "--plate-size", "100"},
       "--plate-size: \"100\" is not one of 96, 384, 1536 (see --help)"},
      {{"--table", table, "--table", table, "--chunk-of", table},
       "--chunk-of: names the table of one chunk, 2 tables are given (see --help)"},
      {{Example("genesis_export.txt"), "--chunk-of", table},
       "--chunk-of: needs --table (see --help)"},
      {{"--table", table, "--chunk-of", table, "--format", "jsonl"},
       table.toStdString() +
           ", line 1: not a chunk of a table (no last column \"milvastrin_line\")"},
  };
  std::vector<QStringList> runs;
  for (const auto& c : cases) runs.push_back(c.args);
  // All cases go to the tool in one batch; results[i] belongs to cases[i].
  const std::vector<CliResult> results = RunCliBatch(runs);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(results[i].exitCode, 2) << cases[i].err;
    EXPECT_EQ(results[i].err, "milvastrin-cli: " + cases[i].err + "\n");
    // Only the unsorted table is checked for empty standard output, so no chunk line is printed
    // before the misplaced plate is found.
    if (i == 0) {
      EXPECT_EQ(results[i].out, "");
    }
  }
}

}  // namespace
}  // namespace milvastrin

namespace milvastrin {
namespace {

// A write that fails part way (a file size limit stands in for a full disk):
// the split fails and the folder keeps the earlier split whole, with nothing
// of the failed one in it or beside it.
TEST(CliSplitTable, AFailedWriteLeavesTheEarlierSplit) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Each plate has four wells: a cells control, a medium well and two doses of one named compound,
  // so the name's length sets the plate's size in bytes.
  const auto plate = [](const QByteArray& id, const QByteArray& name) {
    return id + ",A1,0.9,cells,,\n" + id + ",A2,0.1,medium,,\n" + id + ",B1,0.5,compound," + name +
           ",10\n" + id + ",B2,0.7,compound," + name + ",1\n";
  };
  const QByteArray header = "plate,well,value,type,name,dose\n";
  const auto write = [&](const char* name, const QByteArray& text) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return file.fileName();
  };
  // Three small plates split one per chunk give the three files that must survive the failed
  // split.
  const QString earlier =
      write("earlier.csv", header + plate("E1", "X") + plate("E2", "X") + plate("E3", "X"));
  // Its second chunk is larger than the limit below, its first is not.
  const QString later =
      write("later.csv", header + plate("L1", "Y") + plate("L2", QByteArray(3000, 'Y')));
  const QString out = dir.filePath("out");
  const CliResult first = RunCli({"split-table", earlier, "--chunk-plates", "1", "--out", out});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const QStringList names = QDir(out).entryList(QDir::Files);
  ASSERT_EQ(names.size(), 3);
  std::vector<std::string> before;
  for (const QString& name : names) before.push_back(ReadAll(QDir(out).filePath(name)));
  // 4 blocks of 512 bytes.
  QProcess limited;
  // The shell sets the file-size limit to 4 blocks, then execs the tool with "$0" as its path and
  // "$@" as its arguments. The limit then holds for the tool itself, and the exit code read is the
  // tool's.
  limited.start("/bin/sh", {"-c", "ulimit -f 4; exec \"$0\" \"$@\"", MILVASTRIN_CLI, "split-table",
                            later, "--chunk-plates", "1", "--out", out});
  ASSERT_TRUE(limited.waitForFinished(20000));
  EXPECT_EQ(limited.exitCode(), 2);
  EXPECT_TRUE(limited.readAllStandardError().contains("Cannot write the chunk of"));
  // Same file names and, below, the same bytes: the failed split replaced none of the earlier
  // chunks.
  EXPECT_EQ(QDir(out).entryList(QDir::Files), names);
  for (int i = 0; i < names.size(); ++i)
    EXPECT_EQ(ReadAll(QDir(out).filePath(names[i])), before[static_cast<size_t>(i)]);
  // Hidden entries are listed too, so a temporary file or folder left beside out would also fail
  // this check.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"earlier.csv", "later.csv", "out"}));
}

}  // namespace
}  // namespace milvastrin
