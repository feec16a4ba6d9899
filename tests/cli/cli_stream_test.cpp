// Output that scripts rely on: a stopped run keeps its compounds, numbers and
// nulls read back, JSON Lines, the seed, pooling saved results, threads.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <string>
#include <vector>

#include "cli_process.h"
#include "import/json_value.h"

namespace milvastrin {
namespace {

// Two rows, A and C, each giving a row letter, a compound name and, after @, four doses separated
// by semicolons.
const QStringList kExampleRows{"--compound", "A=Cisplatin@100; 10; 1; 0.1", "--compound",
                               "C=Etoposide@1000; 100; 10; 1"};

QStringList Replicates() {
  return {Fixture("replicate_1.csv"), Fixture("replicate_2.csv"), Fixture("replicate_3.csv")};
}

// Control row H and compound rows B and C, for the replicate fixtures.
const QStringList kReplicateRows{"--control",  "H",
                                 "--compound", "B=Drug@1000; 100; 10; 1",
                                 "--compound", "C=Other@1000; 100; 10; 1"};

// Only text ended by a newline is kept: "a\nb\n" gives {"a","b"}, "a\nb" gives {"a"}, and empty
// text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Text that is not valid JSON, or not an object, yields an empty object, so later field lookups
// read as undefined instead of throwing.
QJsonObject ObjectOf(const std::string& text) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// A failed ASSERT here only returns from this helper; the calling test goes on running.
void WriteFile(const QString& path, const std::string& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.data(), static_cast<qint64>(text.size()));
}

// Setting well C1 to 1e3000 gives a value beyond the double range. Exit code 1 marks a stopped
// calculation, as against 2 for bad input.
TEST(CliStream, StoppedRunKeepsTheCompoundsBeforeTheStop) {
  // Row C's first well overflows its triplet's sums: A is finished, C is not.
  const QStringList args = QStringList{Example("genesis_export.txt"),
                                       "--control",
                                       "H",
                                       "--method",
                                       "two-point",
                                       "--set",
                                       "C1=1e3000"} +
                           kExampleRows;
  // The same run in JSON, in CSV and in the default text format.
  const std::vector<CliResult> results = RunCliBatch(
      {args + QStringList{"--format", "json"}, args + QStringList{"--format", "csv"}, args});
  for (const CliResult& result : results) {
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("calculation stopped: Floating point overflow"), std::string::npos);
  }
  const QJsonObject& json = results[0].json;
  EXPECT_FALSE(json["completed"].toBool());
  EXPECT_EQ(json["error"].toString(), "Floating point overflow");
  const QJsonArray compounds = json["compounds"].toArray();
  ASSERT_EQ(compounds.size(), 1);
  EXPECT_EQ(compounds[0]["name"].toString(), "Cisplatin");
  EXPECT_DOUBLE_EQ(compounds[0]["ic50"].toDouble(), 3.142529725193017);

  const std::vector<std::string> csv = Lines(results[1].out);
  // A header, Cisplatin's row and a final line carrying the error, with no row for C.
  ASSERT_EQ(csv.size(), 3u);
  // rfind with position 0 matches only at the start, so this checks that the line begins with
  // file, row and name.
  EXPECT_EQ(csv[1].rfind(Example("genesis_export.txt").toStdString() + ",A,Cisplatin,", 0), 0u);
  EXPECT_NE(csv[2].find("error: Floating point overflow"), std::string::npos);

  // The text form shows Cisplatin's IC50 rounded to two decimals, and no C block at all.
  EXPECT_NE(results[2].out.find("\nA: Cisplatin\n   IC50: 3.14 ug/ml\n"), std::string::npos);
  EXPECT_EQ(results[2].out.find("\nC: "), std::string::npos);
  EXPECT_NE(results[2].out.find("\nCalculation stopped: Floating point overflow\n"),
            std::string::npos);
}

// Every number of the JSON is a finite double, and a key is null exactly
// where the CSV cell is empty.
TEST(CliStream, JsonAndCsvReadBackAlike) {
  for (const char* method : {"two-point", "linear", "nonlinear"}) {
    SCOPED_TRACE(method);
    const QStringList args = QStringList{Fixture("synthetic_plate.csv"),
                                         "--control",
                                         "H",
                                         "--method",
                                         method,
                                         "--seed",
                                         "4",
                                         "--compound",
                                         "A=Weak@100; 10; 1; 0.1",
                                         "--compound",
                                         "D=Shallow@1000; 100; 10; 1"} +
                             QStringList{"--compound", "B=Drug@1000; 100; 10; 1"};
    const std::vector<CliResult> results = RunCliBatch(
        {args + QStringList{"--format", "json"}, args + QStringList{"--format", "csv"}});
    ASSERT_EQ(results[0].exitCode, 0) << results[0].err;
    const JsonValue json = ParseJson(results[0].out);  // strict: throws on anything else
    const std::vector<std::string> csv = Lines(results[1].out);
    const JsonValue* compounds = json.Find("compounds");
    ASSERT_TRUE(compounds && compounds->IsArray());
    // One CSV line per compound, in the same order as the JSON array, plus the header.
    ASSERT_EQ(csv.size(), compounds->items.size() + 1);
    const char* const columns[] = {"ic50", "ci_low", "ci_high", "imax", "r2"};
    for (size_t i = 0; i < compounds->items.size(); ++i) {
      const JsonValue& compound = compounds->items[i];
      EXPECT_EQ(compound.Find("method")->text, method);
      // file,row,name,method,ic50,ci_low,ci_high,imax,r2,...: no quoting here.
      std::vector<std::string> cells;
      size_t start = 0;
      // Only cells followed by a comma are collected, so the row's last cell is dropped; the five
      // checked cells, at indices 4 to 8, come before it.
      for (size_t comma; (comma = csv[i + 1].find(',', start)) != std::string::npos;
           start = comma + 1)
        cells.push_back(csv[i + 1].substr(start, comma - start));
      for (size_t c = 0; c < 5; ++c) {
        SCOPED_TRACE(columns[c]);
        const JsonValue* value = compound.Find(columns[c]);
        ASSERT_TRUE(value);
        if (cells[4 + c].empty()) {
          EXPECT_TRUE(value->IsNull());
        } else {
          ASSERT_TRUE(value->IsNumber());
          EXPECT_TRUE(std::isfinite(value->number));
          // Exact equality requires the CSV to print each number with enough digits to parse back
          // to the same double as the JSON.
          EXPECT_EQ(std::stod(cells[4 + c]), value->number);
        }
      }
    }
  }
}

TEST(CliStream, JsonLinesGiveEveryFileItsLine) {
  const QStringList files{Fixture("replicate_1.csv"), Fixture("bad_wells.csv"),
                          Fixture("replicate_2.csv"), Fixture("replicate_3.csv")};
  const QStringList args = files + kReplicateRows + QStringList{"--method", "two-point"};
  const std::vector<CliResult> results =
      RunCliBatch({args + QStringList{"--format", "jsonl", "--pool"},
                   args + QStringList{"--format", "json", "--pool"}});
  // The malformed file makes the run exit with 2, yet it still writes a line for every file.
  EXPECT_EQ(results[0].exitCode, 2);
  const std::vector<std::string> lines = Lines(results[0].out);
  const QJsonObject whole = ObjectOf(results[1].out);
  const QJsonArray plates = whole["plates"].toArray();
  const QJsonArray pooled = whole["pooled"].toArray();
  // One line per plate, in file order, followed by one line per pooled compound.
  ASSERT_EQ(lines.size(), static_cast<size_t>(plates.size() + pooled.size()));
  for (qsizetype i = 0; i < plates.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NO_THROW(ParseJson(lines[static_cast<size_t>(i)]));
    QJsonObject line = ObjectOf(lines[static_cast<size_t>(i)]);
    QJsonObject plate = plates[i].toObject();
    // Each run draws its own seed from the clock.
    for (QJsonObject* object : {&line, &plate}) {
      QJsonObject settings = (*object)["settings"].toObject();
      settings.remove("seed");
      (*object)["settings"] = settings;
    }
    EXPECT_EQ(line, plate);
  }
  // The failing file keeps its place, index 1, and its line names the file and the reason.
  EXPECT_EQ(ObjectOf(lines[1])["file"].toString(), files[1]);
  EXPECT_NE(ObjectOf(lines[1])["error"].toString().indexOf("not numbers"), -1);
  for (qsizetype i = 0; i < pooled.size(); ++i)
    EXPECT_EQ(ObjectOf(lines[static_cast<size_t>(plates.size() + i)])["pooled"], pooled[i]);
}

TEST(CliStream, TheReportedSeedReproducesTheInterval) {
  const QStringList args = QStringList{Example("genesis_export.txt"),
                                       "--control",
                                       "H",
                                       "--method",
                                       "linear",
                                       "--format",
                                       "json"} +
                           kExampleRows;
  const CliResult first = RunCli(args);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // The seed used is reported as a JSON number, whether it was given or drawn.
  const QJsonValue seed = first.json["settings"]["seed"];
  ASSERT_TRUE(seed.isDouble());
  // Giving that seed back must reproduce the whole JSON, intervals included.
  const CliResult again = RunCli(args + QStringList{"--seed", QString::number(seed.toInteger())});
  EXPECT_EQ(again.json, first.json);
  const CliResult text = RunCli(QStringList{Example("genesis_export.txt"), "--control", "H",
                                            "--method", "linear", "--seed", "12345"} +
                                kExampleRows);
  // The text format prints the method and seed as lines of their own.
  EXPECT_NE(text.out.find("\nMethod: Linear regression\nSeed: 12345\n"), std::string::npos);
}

TEST(CliStream, PoolingSavedResultsEqualsPool) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QStringList files = Replicates();
  const QStringList common = kReplicateRows + QStringList{"--method", "linear", "--seed", "2"};
  // Two plates saved as JSON Lines, one as a JSON object: results from two machines.
  const std::vector<CliResult> saved =
      RunCliBatch({QStringList{files[0], files[1], "--format", "jsonl"} + common,
                   QStringList{files[2], "--format", "json"} + common});
  WriteFile(dir.filePath("a.jsonl"), saved[0].out);
  WriteFile(dir.filePath("b.json"), saved[1].out);
  const QStringList results{dir.filePath("a.jsonl"), dir.filePath("b.json")};

  // Four formats, each with and without extrapolated IC50s: eight comparisons of the pool
  // subcommand against --pool on the raw plates.
  for (const char* format : {"text", "json", "csv", "jsonl"}) {
    for (const bool include : {false, true}) {
      SCOPED_TRACE(std::string(format) + (include ? " including extrapolated" : ""));
      const QStringList extra =
          include ? QStringList{"--pool-include-extrapolated"} : QStringList{};
      const std::vector<CliResult> runs =
          RunCliBatch({files + common + QStringList{"--pool", "--format", format} + extra,
                       QStringList{"pool"} + results + QStringList{"--format", format} + extra});
      ASSERT_EQ(runs[0].exitCode, 0) << runs[0].err;
      ASSERT_EQ(runs[1].exitCode, 0) << runs[1].err;
      const std::string& all = runs[0].out;
      const std::string& pooled = runs[1].out;
      ASSERT_FALSE(pooled.empty());
      if (std::string(format) == "json") {
        EXPECT_EQ(ObjectOf(pooled)["pooled"], ObjectOf(all)["pooled"]);
        // Index 1 is the second compound row, C, named Other.
        const QJsonObject other = ObjectOf(all)["pooled"][1].toObject();
        EXPECT_EQ(other["name"].toString(), "Other");
        // Other's third IC50 lies far above the doses.
        EXPECT_EQ(other["extrapolated"].toInt(), include ? 0 : 1);
        // Of Other's three IC50s, one is extrapolated. By default it is left out, which gives k =
        // 2 and extrapolated = 1. With the option all three count, so k = 3 and extrapolated = 0.
        EXPECT_EQ(other["k"].toInt(), include ? 3 : 2);
      } else {
        // The pooled part closes the output of --pool.
        ASSERT_GE(all.size(), pooled.size());
        // In text, CSV and JSON Lines, the pool subcommand's output must equal the tail of the
        // --pool output.
        EXPECT_EQ(all.substr(all.size() - pooled.size()), pooled);
      }
    }
  }
}

TEST(CliStream, ThreadCountsGiveTheSameOutput) {
  const QStringList files =
      Replicates() + QStringList{Fixture("synthetic_plate.csv"), Example("genesis_export.txt")};
  for (const char* method : {"linear", "nonlinear"}) {
    SCOPED_TRACE(method);
    // Fewer plates for the thousand fits of each nonlinear interval.
    const QStringList plates = std::string(method) == "linear" ? files : files.mid(2);
    const QStringList args = plates + kReplicateRows +
                             QStringList{"--method", method, "--seed", "9", "--format", "json"};
    const std::vector<CliResult> runs =
        RunCliBatch({args + QStringList{"--threads", "1"}, args + QStringList{"--threads", "2"},
                     args + QStringList{"--threads", "0"}});
    EXPECT_FALSE(runs[0].out.empty());
    EXPECT_EQ(runs[1].out, runs[0].out);
    EXPECT_EQ(runs[2].out, runs[0].out);
  }
}

TEST(CliStream, DashReadsOnePlateFromStandardInput) {
  const QStringList rest =
      QStringList{"--control", "H", "--method", "two-point", "--format", "json"} + kExampleRows;
  QProcess process;
  process.setStandardInputFile(Example("genesis_export.txt"));
  // The argument "-" makes the tool read its one plate from standard input, here fed from the
  // example file.
  process.start(MILVASTRIN_CLI, QStringList{"-"} + rest);
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitCode(), 0);
  QJsonObject fromStdin = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
  QJsonObject fromFile = RunCli(QStringList{Example("genesis_export.txt")} + rest).json;
  // A plate read from standard input is reported under the file name "-". Its compounds must match
  // those from reading the same file by path.
  EXPECT_EQ(fromStdin["file"].toString(), "-");
  EXPECT_EQ(fromStdin["compounds"], fromFile["compounds"]);
}

}  // namespace
}  // namespace milvastrin
