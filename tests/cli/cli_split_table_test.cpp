#include <gtest/gtest.h>

#include <QFile>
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
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll().toStdString();
}

TEST(CliSplitTable, ChunksRunAsTheTableAndTheCsvFileIsTheCsv) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString table = Example("plates384_absorbance.csv");
  const QString chunks = dir.filePath("chunks");
  const QStringList run{"--method", "linear", "--seed", "1"};
  const std::vector<CliResult> first = RunCliBatch({
      {"split-table", table, "--chunk-plates", "2", "--out", chunks},
      QStringList{"--table", table, "--format", "jsonl", "--csv-file", dir.filePath("all.csv")} +
          run,
      QStringList{"--table", table, "--format", "csv"} + run,
  });
  ASSERT_EQ(first[0].exitCode, 0) << first[0].err;
  EXPECT_EQ(first[0].out, (chunks + "/0001.csv\t2\n" + chunks + "/0002.csv\t1\n").toStdString());
  EXPECT_EQ(first[1].exitCode, 0) << first[1].err;
  // --csv-file with tables holds the CSV of the same runs.
  EXPECT_EQ(ReadAll(dir.filePath("all.csv")), first[2].out);

  const std::vector<CliResult> parts = RunCliBatch({
      QStringList{"--table", chunks + "/0001.csv", "--chunk-of", table, "--format", "jsonl"} + run,
      QStringList{"--table", chunks + "/0002.csv", "--chunk-of", table, "--format", "jsonl"} + run,
  });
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
  const std::vector<CliResult> results = RunCliBatch(runs);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(results[i].exitCode, 2) << cases[i].err;
    EXPECT_EQ(results[i].err, "milvastrin-cli: " + cases[i].err + "\n");
    if (i == 0) {
      EXPECT_EQ(results[i].out, "");
    }
  }
}

}  // namespace
}  // namespace milvastrin
