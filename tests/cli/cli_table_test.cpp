/*
 * Checks that a plate given through the tool's table import (--table) gives the same JSON record
 * as the run it must reproduce: the 96-well fixed-design example written as a table with well
 * names and as a table with numbered positions and renamed columns, and a synthetic 1536-well
 * plate given as a plate file with a map and as a table. Each group of runs goes through
 * RunCliBatch, and records are compared after Comparable drops the fields that tell where the
 * plate came from, with FirstDifference naming the path of the first mismatch. Further tests cover
 * tables of several plates (one record each, a broken or resumed plate, --pool, CSV output),
 * reading a table from standard input, and the wording and exit codes of failures and rejected
 * options.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <string>
#include <vector>

#include "cli_process.h"

namespace milvastrin {
namespace {

// Long tables against the runs they must reproduce: the fixed design's wells
// as a table, and a 1536-well plate as a plate file with a map.

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
  // The QFile is destroyed when this returns, which closes and flushes it, so the CLI runs started
  // later read the whole text.
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  return path;
}

// Text that fails to parse, or that holds an object rather than an array, gives an empty array, so
// the callers' size assertions catch it.
QJsonArray JsonArray(const std::string& text) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(text)).array();
}

// A plate record without what says where it came from.
QJsonObject Comparable(QJsonObject plate) {
  // Only the fields that record the source are dropped, and they differ between the two runs
  // compared: the file path, the plate name, the import kind, and the layout and control settings;
  // every other field, including each printed number, must match.
  for (const char* key : {"file", "plate", "import_kind"}) plate.remove(key);
  QJsonObject settings = plate["settings"].toObject();
  settings.remove("layout");
  settings.remove("control");
  plate["settings"] = settings;
  return plate;
}

// The path of the first difference of two JSON values.
std::string FirstDifference(const QJsonValue& a, const QJsonValue& b, const std::string& path) {
  // Returns an empty string when the values are equal. Objects are walked over the union of their
  // keys, so a key on one side only shows up as a difference against an undefined value.
  if (a == b) return "";
  if (a.isObject() && b.isObject()) {
    QStringList keys = a.toObject().keys() + b.toObject().keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
      const std::string found =
          FirstDifference(a.toObject()[key], b.toObject()[key], path + "." + key.toStdString());
      if (!found.empty()) return found;
    }
  }
  // Arrays are walked only when their sizes match; arrays of different size, values of different
  // types and unequal scalars all fall through to the report at this path.
  if (a.isArray() && b.isArray() && a.toArray().size() == b.toArray().size()) {
    for (qsizetype i = 0; i < a.toArray().size(); ++i) {
      const std::string found =
          FirstDifference(a.toArray()[i], b.toArray()[i], path + "[" + std::to_string(i) + "]");
      if (!found.empty()) return found;
    }
  }
  // Each value is wrapped in a one-element array because QJsonDocument holds only an object or an
  // array, e.g. a differing IC50 gives ".compounds[0].ic50: [1.5] vs [1.6]".
  return path + ": " + QJsonDocument(QJsonArray{a}).toJson(QJsonDocument::Compact).toStdString() +
         " vs " + QJsonDocument(QJsonArray{b}).toJson(QJsonDocument::Compact).toStdString();
}

QString RowName(int row) {
  // Rows 1..26 are A..Z and rows 27 onward take an "A" prefix: row 27 gives "AA" and row 31 gives
  // "AE". Nothing past 52 is handled.
  return row <= 26 ? QString(QChar('A' + row - 1)) : "A" + QString(QChar('A' + row - 27));
}

TEST(CliTable, FixedDesignWellsAsATableGiveTheFixedRun) {
  // The 96-well example read as the fixed design: control row D, compounds
  // in rows B and F.
  QFile plateFile(Example("plate96_10doses_duplicate.txt"));
  ASSERT_TRUE(plateFile.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = plateFile.readAll().trimmed().split('\n');
  ASSERT_EQ(lines.size(), 8);
  // Indexed by row minus one, so compounds P and Q sit in rows C and G, matching the --compound
  // options of fixedArgs below.
  const QString names[] = {"", "", "P", "", "", "", "Q", ""};
  // Four doses per compound row, each over three adjacent columns; (c - 1) / 3 maps columns 1..3
  // to the first dose and 10..12 to the last, e.g. column 7 of row C gets "3".
  const QStringList doses[] = {{}, {}, {"100", "30", "3", "0.3"}, {},
                               {}, {}, {"8", "4", "2", "1"},      {}};
  QByteArray named = "plate,well,value,type,name,dose\n";
  QByteArray positions = "PLATE;POS;READING;KIND;DRUG;CONC\n";
  for (int r = 1; r <= 8; ++r) {
    const QList<QByteArray> values = lines[r - 1].trimmed().split(';');
    for (int c = 1; c <= 12; ++c) {
      // Wells outside the control and compound rows are typed empty, with blank name and dose.
      QByteArray type = "empty", name, dose;
      // Control row D is split into cells in columns 1..9 and medium in 10..12; the test needs the
      // same results as the fixed run with --control D.
      if (r == 4) type = c <= 9 ? "cells" : "medium";
      if (!names[r - 1].isEmpty()) {
        type = "compound";
        name = names[r - 1].toUtf8();
        dose = doses[r - 1][(c - 1) / 3].toUtf8();
      }
      const QByteArray value = values[c - 1];
      // The named table uses well names such as "C7"; the position table numbers wells across each
      // row from 1, so C7 is (3 - 1) * 12 + 7 = 31, and it uses semicolons and its own headers,
      // mapped back through --columns.
      named += "one," + RowName(r).toUtf8() + QByteArray::number(c) + "," + value + "," + type +
               "," + name + "," + dose + "\n";
      positions += "one;" + QByteArray::number((r - 1) * 12 + c) + ";" + value + ";" + type + ";" +
                   name + ";" + dose + "\n";
    }
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString namedTable = WriteFile(dir, "named.csv", named);
  const QString positionTable = WriteFile(dir, "positions.csv", positions);
  const QStringList positionArgs{"--table",
                                 positionTable,
                                 "--columns",
                                 "plate=PLATE,well=POS,value=READING,type=KIND,"
                                 "name=DRUG,dose=CONC",
                                 "--plate-size",
                                 "96"};
  const QStringList fixedArgs{Example("plate96_10doses_duplicate.txt"),
                              "--control",
                              "D",
                              "--compound",
                              "C=P@100; 30; 3; 0.3",
                              "--compound",
                              "G=Q@8; 4; 2; 1"};
  // Each option set is run three ways: with the fixed design, with the named table and with the
  // position table. The first set is empty, the others exercise the model and IC50 kind, discarded
  // wells, a set value with outlier removal, and the two-point thresholds.
  const QStringList optionSets[] = {
      {},
      {"--model", "hill4", "--ic50", "relative", "--discard", "C3,G12", "--x-scale", "log2"},
      {"--method", "linear", "--x-scale", "linear", "--set", "C2=0.5", "--outlier-sd", "1",
       "--discard-outliers"},
      {"--method", "two-point", "--upper", "55", "--lower", "45"},
  };
  std::vector<QStringList> runs;
  // A fixed seed repeats any random draws, so the three forms of one option set can be compared
  // number for number.
  const QStringList common{"--format", "json", "--seed", "7", "--threads", "2"};
  for (const QStringList& options : optionSets) {
    // The push order fixes the result indices used below: 3 * i is the fixed run, 3 * i + 1 the
    // named table, 3 * i + 2 the position table.
    runs.push_back(fixedArgs + options + common);
    runs.push_back(QStringList{"--table", namedTable} + options + common);
    runs.push_back(positionArgs + options + common);
  }
  const std::vector<CliResult> results = RunCliBatch(runs);
  for (size_t i = 0; i < std::size(optionSets); ++i) {
    SCOPED_TRACE("options " + optionSets[i].join(" ").toStdString());
    const CliResult& fixed = results[3 * i];
    // Without these checks two empty records would compare equal and the test would pass on a run
    // that failed.
    ASSERT_FALSE(fixed.json.isEmpty()) << fixed.err;
    ASSERT_FALSE(fixed.json["compounds"].toArray().isEmpty());
    for (const CliResult& table : {results[3 * i + 1], results[3 * i + 2]}) {
      // Table runs are held to the fixed run's exit code rather than to zero.
      EXPECT_EQ(table.exitCode, fixed.exitCode) << table.err;
      // A table run prints a JSON array with one record per plate, so its stdout is parsed here
      // instead of the single-record json field.
      const QJsonArray plates = JsonArray(table.out);
      ASSERT_EQ(plates.size(), 1) << table.out;
      const QJsonObject plate = plates[0].toObject();
      EXPECT_EQ(plate["plate"].toString(), "one");
      EXPECT_EQ(plate["import_kind"].toString(), "table");
      EXPECT_EQ(FirstDifference(Comparable(fixed.json), Comparable(plate), ""), "");
    }
  }
}

// A 1536-well plate of luminescence counts: cells in column 1, medium in
// column 48, compound "K" at 7 single-well doses in row AE, compound "L" at
// 6 doses in pairs across rows AA and AB.
struct Plate1536 {
  // Each line holds 48 semicolon-separated values; the map and the table list only the wells that
  // have a type.
  QByteArray plateFile;  // 32 lines of 48 values
  QByteArray map;
  QByteArray table;
};

Plate1536 MakePlate1536() {
  // The inhibited fraction dose / (dose + ic50), which is 0.5 when the dose equals ic50.
  const auto inhibition = [](double dose, double ic50) { return 1.0 / (1.0 + ic50 / dose); };
  Plate1536 out;
  out.map = "well,type,name,dose\n";
  out.table = "plate,well,value,type,name,dose\n";
  for (int r = 1; r <= 32; ++r) {
    QByteArrayList values;
    for (int c = 1; c <= 48; ++c) {
      // Deterministic scatter of a few percent.
      const double noise = 1.0 + 0.03 * std::sin(7.0 * r + 13.0 * c);
      // Untyped wells read about 300 and are written only to the plate file, since the loop skips
      // them for the map and the table.
      double value = 300.0 * noise;
      QByteArray type, name, dose;
      if (c == 1) {
        type = "cells";
        value = 23000.0 * noise;
      } else if (c == 48) {
        type = "medium";
        value = 1500.0 * noise;
      } else if (r == 31 && c >= 2 && c <= 8) {
        // Compound K fills row 31 (AE), columns 2..8, one well per dose: 10, 2.5, 0.625, and so on
        // down to 10 / 4^6, about 0.00244.
        const double d = 10.0 / std::pow(4.0, c - 2);
        // Seventeen significant digits read back to the same double, so the map and the table give
        // identical doses.
        type = "compound", name = "K", dose = QByteArray::number(d, 'g', 17);
        value = 1500.0 + 21500.0 * (1.0 - inhibition(d, 0.05)) * noise;
      } else if ((r == 27 || r == 28) && c >= 10 && c <= 15) {
        // Compound L covers rows 27 and 28 (AA and AB), columns 10..15, two wells per dose: 100,
        // 33.3, and so on down to 100 / 3^5, about 0.41; the 0.9 caps its inhibition at 90%.
        const double d = 100.0 / std::pow(3.0, c - 10);
        type = "compound", name = "L", dose = QByteArray::number(d, 'g', 17);
        value = 1500.0 + 21500.0 * (1.0 - 0.9 * inhibition(d, 2.0)) * noise;
      }
      // Rounded to whole counts, and the same text goes into the plate file and the table, so both
      // runs read the same numbers.
      const QByteArray text = QByteArray::number(std::round(value));
      values.append(text);
      if (type.isEmpty()) continue;
      const QByteArray well = RowName(r).toUtf8() + QByteArray::number(c);
      out.map += well + "," + type + "," + name + "," + dose + "\n";
      out.table += "P-1536," + well + "," + text + "," + type + "," + name + "," + dose + "\n";
    }
    out.plateFile += values.join(';') + "\n";
  }
  return out;
}

TEST(CliTable, A1536WellPlateAsPlateFileWithMapAndAsTableGivesTheSameJson) {
  const Plate1536 plate = MakePlate1536();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString plateFile = WriteFile(dir, "plate1536.txt", plate.plateFile);
  const QString map = WriteFile(dir, "plate1536.map.csv", plate.map);
  const QString table = WriteFile(dir, "plate1536.csv", plate.table);
  // AF48 is a medium well (row 32, column 48), AE5 is K's fourth dose (10 / 4^3 = 0.15625), and
  // AA10 is L's highest dose, set to 21000.
  const QStringList options{"--method",  "nonlinear", "--model", "hill4",      "--seed",   "3",
                            "--discard", "AF48,AE5",  "--set",   "AA10=21000", "--format", "json"};
  const std::vector<CliResult> results = RunCliBatch(
      {QStringList{plateFile, "--layout", map} + options, QStringList{"--table", table} + options});
  const CliResult& mapped = results[0];
  ASSERT_EQ(mapped.exitCode, 0) << mapped.err;
  ASSERT_EQ(results[1].exitCode, 0) << results[1].err;
  const QJsonArray plates = JsonArray(results[1].out);
  ASSERT_EQ(plates.size(), 1);
  EXPECT_EQ(FirstDifference(Comparable(mapped.json), Comparable(plates[0].toObject()), ""), "");
  EXPECT_EQ(mapped.json["settings"]["discard"].toArray(), (QJsonArray{"AF48", "AE5"}));
  EXPECT_EQ(mapped.json["settings"]["set"][0]["well"].toString(), "AA10");
  const QJsonArray compounds = mapped.json["compounds"].toArray();
  ASSERT_EQ(compounds.size(), 2);
  // In the order of their first line: L in rows AA and AB, then K in row AE.
  EXPECT_TRUE(compounds[0]["row"].isNull());
  EXPECT_EQ(compounds[0]["doses"].toArray().size(), 6);
  EXPECT_EQ(compounds[1]["row"].toString(), "AE");
  EXPECT_EQ(compounds[1]["doses"].toArray().size(), 7);
  // Counts are written with their digits, without decimals of absorbances.
  const QRegularExpression count(R"(^Control of cells:   2\d{4}(\.\d)? ± \d+(\.\d+)?$)");
  EXPECT_TRUE(count.match(mapped.json["control"]["cells_label"].toString()).hasMatch())
      << mapped.json["control"]["cells_label"].toString().toStdString();
  const QString grid = compounds[1]["grid"][1][1].toString();
  EXPECT_FALSE(grid.contains(".000")) << grid.toStdString();
}

// Three 96-well plates; the second gives a well twice.
QByteArray ThreePlates(bool brokenSecond) {
  // Plates P1..P3 each take seven lines: two cells wells, one medium well and compound Z at doses
  // 100, 10, 1 and 0.1 in B1..B4. The values rise by 0.01 per plate so the records differ.
  QByteArray table = "plate,well,value,type,name,dose\n";
  for (int p = 1; p <= 3; ++p) {
    const QByteArray id = "P" + QByteArray::number(p);
    table += id + ",A1,1.0,cells,,\n" + id + ",A2,0.98,cells,,\n" + id + ",A3,0.1,medium,,\n";
    for (int d = 0; d < 4; ++d)
      table += id + ",B" + QByteArray::number(d + 1) + "," +
               QByteArray::number(0.15 + 0.2 * d + 0.01 * p) + ",compound,Z," +
               QByteArray::number(std::pow(10.0, 2 - d)) + "\n";
    if (brokenSecond && p == 2) table += id + ",A1,1.0,cells,,\n";
  }
  return table;
}

TEST(CliTable, OneRecordAPlateInOrderAndABrokenPlateDoesNotStopTheOthers) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString good = WriteFile(dir, "good.csv", ThreePlates(false));
  const QString broken = WriteFile(dir, "broken.csv", ThreePlates(true));
  // P1 comes back after P2: the table ends there.
  const QString resumed = WriteFile(dir, "resumed.csv", ThreePlates(false) + "P1,C1,0.5,empty,,\n");
  const QStringList common{"--method", "two-point", "--format", "jsonl"};
  const std::vector<CliResult> results = RunCliBatch({
      QStringList{"--table", broken} + common,
      QStringList{"--table", resumed} + common,
      QStringList{"--table", good, "--table", good, "--pool"} + common,
      {"--table", good, "--method", "two-point", "--format", "csv"},
  });

  const CliResult& withBroken = results[0];
  // A broken plate gives exit code 2, yet all three records are written in order: P2's with
  // completed false and the error, P1 and P3 completed.
  EXPECT_EQ(withBroken.exitCode, 2);
  const QList<QByteArray> lines = QByteArray::fromStdString(withBroken.out).trimmed().split('\n');
  ASSERT_EQ(lines.size(), 3);
  const QString error = broken + ", plate \"P2\", line 16, well A1: listed twice (first on line 9)";
  for (int i = 0; i < 3; ++i) {
    const QJsonObject record = QJsonDocument::fromJson(lines[i]).object();
    EXPECT_EQ(record["plate"].toString(), "P" + QString::number(i + 1));
    EXPECT_EQ(record["file"].toString(), broken);
    EXPECT_EQ(record["completed"].toBool(), i != 1);
    if (i == 1) {
      EXPECT_EQ(record["error"].toString(), error);
    }
  }
  // The same error appears once on stderr, with the tool's prefix.
  EXPECT_EQ(withBroken.err, "milvastrin-cli: " + error.toStdString() + "\n");

  const CliResult& withResumed = results[1];
  EXPECT_EQ(withResumed.exitCode, 2);
  // The three plates before the resumed P1 still give records.
  EXPECT_EQ(QByteArray::fromStdString(withResumed.out).trimmed().split('\n').size(), 3);
  EXPECT_EQ(withResumed.err, "milvastrin-cli: " + resumed.toStdString() +
                                 ", line 23: plate \"P1\" comes back after other plates (its "
                                 "lines from line 2); a plate's lines must be together, or give "
                                 "--unsorted\n");

  // --pool over the plates of both tables: Z on all six.
  const CliResult& pooled = results[2];
  EXPECT_EQ(pooled.exitCode, 0) << pooled.err;
  const QList<QByteArray> pooledLines = QByteArray::fromStdString(pooled.out).trimmed().split('\n');
  // Six plate records, three from each table, and a last line with the pooled result.
  ASSERT_EQ(pooledLines.size(), 7);
  const QJsonObject last = QJsonDocument::fromJson(pooledLines[6]).object();
  EXPECT_EQ(last["pooled"].toObject()["plates"].toInt(), 6);

  const CliResult& csv = results[3];
  EXPECT_EQ(csv.exitCode, 0) << csv.err;
  // The CSV output has one line per compound, led by file and plate.
  EXPECT_TRUE(QString::fromStdString(csv.out).startsWith("file,plate,row,name,method,ic50"));
  EXPECT_TRUE(QString::fromStdString(csv.out).contains(good + ",P3,B,Z,two-point,"));
}

TEST(CliTable, DashReadsTheTableFromStandardInput) {
  QTemporaryDir dir;
  const QString table = WriteFile(dir, "good.csv", ThreePlates(false));
  const QStringList options{"--method", "two-point", "--format", "jsonl", "--seed", "3"};
  QProcess process;
  // The table arrives on standard input; the run gets 20 seconds to finish.
  process.setStandardInputFile(table);
  process.start(MILVASTRIN_CLI, QStringList{"--table", "-"} + options);
  ASSERT_TRUE(process.waitForFinished(20000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  // The same records but for the file's name.
  const std::string fromFile = RunCli(QStringList{"--table", table} + options).out;
  QString expected = QString::fromStdString(fromFile);
  // The file run's output becomes the expected output by replacing its path in the file field with
  // "-".
  expected.replace("\"file\": \"" + table + "\"", "\"file\": \"-\"");
  EXPECT_EQ(process.readAllStandardOutput().toStdString(), expected.toStdString());
  // Standard input named twice is refused with exit code 2 and a message naming it.
  const CliResult twice = RunCli(QStringList{"--table", "-", "--table", "-"} + options);
  EXPECT_EQ(twice.exitCode, 2);
  EXPECT_NE(twice.err.find("standard input"), std::string::npos) << twice.err;
}

// What a run says when it cannot go on: the cause, in one readable line.
TEST(CliTable, MessagesNameTheCause) {
  QTemporaryDir dir;
  // P1's cells read as its medium: no inhibition can be told.
  QByteArray equal = "plate,well,value,type,name,dose\n";
  equal += "P1,A1,0.5,cells,,\nP1,A2,0.5,cells,,\nP1,A3,0.5,medium,,\n";
  for (int d = 0; d < 4; ++d)
    equal += "P1,B" + QByteArray::number(d + 1) + ",0.3,compound,Z," +
             QByteArray::number(std::pow(10.0, 2 - d)) + "\n";
  const QString equalTable = WriteFile(dir, "equal.csv", equal);
  const QString good = WriteFile(dir, "good.csv", ThreePlates(false));
  const struct {
    const char* name;
    QStringList args;
    int exitCode;
    const char* message;
  } cases[] = {
      {"cells equal to medium",
       {"--table", equalTable, "--method", "two-point"},
       1,
       "P1\": calculation stopped: the control of cells and the control of medium are equal\n"},
      {"a CSV file that cannot be written",
       {"--table", good, "--method", "two-point", "--csv-file", dir.filePath("no/such/folder.csv")},
       2,
       "milvastrin-cli: Cannot write the CSV file to "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CliResult result = RunCli(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

TEST(CliTable, OptionsOfATableRun) {
  const QString table = Example("plates384_absorbance.csv");
  const struct {
    QStringList args;
    std::string err;
  } cases[] = {
      {{"--table", table, Example("genesis_export.txt")},
       "--table: plate files are not accepted with --table (\"" +
           Example("genesis_export.txt").toStdString() + "\"): a table holds its plates"},
      {{"--table", table, "--columns", "plates=X"},
       "--columns: \"plates\" is not one of plate, well, value, type, name, dose"},
      {{"--table", table, "--columns", "plate"},
       "--columns: \"plate\" is not NAME=WORD, e.g. plate=BARCODE,value=INTENSITY"},
      {{"--table", table, "--types", "blank=B"},
       "--types: \"blank\" is not one of cells, medium, compound, empty"},
      {{"--table", table, "--plate-size", "100"},
       "--plate-size: \"100\" is not one of 96, 384, 1536"},
      {{"--table", table, "--max-table-size", "4T"},
       "--max-table-size: \"4T\" is not a size in bytes, e.g. 4G, 500M or 1000000"},
      {{Example("genesis_export.txt"), "--unsorted"}, "--unsorted: needs --table"},
      {{"--table", table, "--control", "H"},
       "--control: is not accepted with --table: the table names the controls"},
      {{"--table", table, "--plate-size", "96", "--discard", "P24"},
       "--discard: \"P24\" is not a well name A1..H12"},
  };
  std::vector<QStringList> runs;
  for (const auto& c : cases) runs.push_back(c.args);
  // All cases run in one batch; each must exit 2 with exactly its message, the prefix and the
  // "(see --help)" suffix.
  const std::vector<CliResult> results = RunCliBatch(runs);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(results[i].exitCode, 2);
    EXPECT_EQ(results[i].err, "milvastrin-cli: " + cases[i].err + " (see --help)\n");
  }
}

}  // namespace
}  // namespace milvastrin
