/*
 * Checks that a plate map given with --layout reproduces the runs made without one. The first test
 * writes the fixed design (a control row plus compound rows) as a map and runs each case twice in
 * one batch, once with --control/--compound and once with --layout. It then compares the JSON
 * outputs after removing the settings that name the design. The second test moves a 96-well plate
 * and its map onto a 384-well grid, moves the wells named in options too, and compares compounds,
 * control, plate quality and outliers. Two further tests check the CSV columns added for mapped
 * doses, and the exact error lines for bad maps, conflicting options and wells off the plate.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "cli_process.h"

namespace milvastrin {
namespace {

// Plate maps against the runs they must reproduce: the fixed design written
// as a map, and a 96-well plate moved onto a 384-well map.

struct CompoundRow {
  QString row;  // "A".."H"
  QString name;
  QStringList doses;  // highest first
};

// Writes the bytes into a file in the temporary directory and returns its path; a failed open is
// recorded as a failure, but the path is still returned.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  return path;
}

// Wraps the text in double quotes and doubles any inner quote, as CSV does; Vin, "c" becomes "Vin,
// ""c""", so a comma or quote in a compound name stays inside one cell of the map.
QByteArray Quoted(const QString& text) { return "\"" + text.toUtf8().replace("\"", "\"\"") + "\""; }

// The fixed design's wells: cells in columns 1-9 and medium in 10-12 of the
// control row, dose d of a compound row in columns 3d-2..3d.
QByteArray FixedDesignMap(const QString& controlRow, const std::vector<CompoundRow>& compounds) {
  // The control row's lines come first; its twelve wells carry empty name and dose fields.
  QByteArray map = "well,type,name,dose\n";
  // Columns up to 9 are "cells" and the rest "medium", so control row "h" gives H1,cells,, through
  // H12,medium,,; upper-casing makes a lower-case row name the same wells.
  for (int c = 1; c <= 12; ++c)
    map += controlRow.toUpper().toUtf8() + QByteArray::number(c) +
           (c <= 9 ? ",cells,," : ",medium,,") + "\n";
  // Dose index d covers columns 3d+1 to 3d+3, so dose 0 fills columns 1-3 and dose 3 fills 10-12;
  // a compound with fewer than four doses leaves its right-hand columns out of the map.
  for (const CompoundRow& compound : compounds)
    for (int d = 0; d < compound.doses.size(); ++d)
      for (int c = 3 * d + 1; c <= 3 * d + 3; ++c)
        map += compound.row.toUpper().toUtf8() + QByteArray::number(c) + ",compound," +
               Quoted(compound.name) + "," + compound.doses[d].toUtf8() + "\n";
  return map;
}

// Builds the options that describe the same design without a map: --control with the row, and one
// --compound per row in the form row=name@doses joined by "; ", e.g. A=Cisplatin@100; 10; 1; 0.1.
QStringList CompoundArgs(const QString& controlRow, const std::vector<CompoundRow>& compounds) {
  QStringList args{"--control", controlRow};
  for (const CompoundRow& compound : compounds)
    args += {"--compound", compound.row + "=" + compound.name + "@" + compound.doses.join("; ")};
  return args;
}

// The path of the first difference of two JSON values, for a readable failure.
std::string FirstDifference(const QJsonValue& a, const QJsonValue& b, const std::string& path) {
  // Equal values have no difference, which is also where the recursion ends on matching branches.
  if (a == b) return "";
  if (a.isObject() && b.isObject()) {
    // Keys of both objects are merged, so a key present on one side only is compared against an
    // undefined value and reported at its path.
    QStringList keys = a.toObject().keys() + b.toObject().keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
      const std::string found =
          FirstDifference(a.toObject()[key], b.toObject()[key], path + "." + key.toStdString());
      if (!found.empty()) return found;
    }
  }
  // Arrays of different lengths are not descended into; they fall through and are printed whole at
  // the current path.
  if (a.isArray() && b.isArray() && a.toArray().size() == b.toArray().size()) {
    for (qsizetype i = 0; i < a.toArray().size(); ++i) {
      const std::string found =
          FirstDifference(a.toArray()[i], b.toArray()[i], path + "[" + std::to_string(i) + "]");
      if (!found.empty()) return found;
    }
  }
  // Each value is wrapped in a one-element array because QJsonDocument serializes only objects and
  // arrays; scalars then print too, e.g. ".compounds[0].ic50: [3.1] vs [3.2]", with the leading
  // dot coming from the empty root path.
  return path + ": " + QJsonDocument(QJsonArray{a}).toJson(QJsonDocument::Compact).toStdString() +
         " vs " + QJsonDocument(QJsonArray{b}).toJson(QJsonDocument::Compact).toStdString();
}

// The cells of one CSV line, quotes removed.
QStringList CsvCells(const QString& line) {
  // Starting with one empty cell means an empty line gives one empty cell and a trailing comma
  // gives an empty last cell.
  QStringList cells{QString()};
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    // Inside quotes, a doubled quote stands for one literal quote, and the index skips its second
    // half.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      cells.back() += c;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.append(QString());
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

// Takes the object by value and returns it with the listed keys removed from its nested object
// under key, leaving the caller's JSON untouched; a missing key gets an empty object stored under
// it.
QJsonObject Without(QJsonObject object, const QString& key, const QStringList& keys) {
  QJsonObject inner = object[key].toObject();
  for (const QString& k : keys) inner.remove(k);
  object[key] = inner;
  return object;
}

// Three compound rows with four doses each, highest first, used as the fixed design of the example
// export together with control row H.
const std::vector<CompoundRow> kGenesisRows{{"A", "Cisplatin", {"100", "10", "1", "0.1"}},
                                            {"B", "Doxorubicin", {"10", "1", "0.1", "0.01"}},
                                            {"C", "Etoposide", {"1000", "100", "10", "1"}}};

TEST(CliLayout, FixedDesignAsAMapGivesTheRunWithoutAMap) {
  struct Case {
    QStringList plate;
    QString control;
    std::vector<CompoundRow> compounds;
    QStringList options;
  };
  const QString genesis = Example("genesis_export.txt");
  // The cases cover several input formats, methods and scales, lower-case rows and a compound name
  // with a comma and quotes; each is later run both with and without a map.
  const Case cases[] = {
      {{genesis}, "H", kGenesisRows, {}},
      {{genesis},
       "H",
       kGenesisRows,
       {"--model", "hill4", "--ic50", "relative", "--discard", "B3,C12", "--x-scale", "log2"}},
      {{genesis},
       "H",
       kGenesisRows,
       {"--method", "linear", "--x-scale", "linear", "--outlier-sd", "1", "--discard-outliers",
        "--set", "A2=0.5"}},
      {{Example("procedure_summary.txt")},
       "h",
       {{"a", "Cisplatin", {"100", "10", "1", "0.1"}},
        {"D", "Vin, \"c\"", {"1000", "100", "10", "1.5"}}},
       {"--method", "linear", "--y-scale", "probit", "--x-scale", "log2", "--ic50", "relative",
        "--units", "nM", "--digits", "3"}},
      {{Example("plate_with_title.csv"), "--csv-line", "2", "--csv-start", "2"},
       "H",
       {{"A", "Cisplatin", {"100", "10", "1", "0.1"}},
        {"B", "Etoposide", {"1000", "100", "10", "1"}}},
       {"--method", "two-point", "--upper", "55", "--lower", "45", "--x-scale", "log5"}},
      {{Fixture("replicate_2.csv")},
       "H",
       {{"B", "Drug", {"1000", "100", "10", "1"}}, {"C", "Other", {"1000", "100", "10", "1"}}},
       {"--method", "linear", "--y-scale", "logit", "--outlier-sd", "1", "--discard-outliers"}},
      // A run that stops (a division by zero: equal controls) stops at the same place.
      {{Fixture("synthetic_plate.csv")},
       "A",
       {{"B", "One", {"100", "10", "1", "0.1"}}},
       {"--method", "two-point"}},
      {{Fixture("synthetic_plate.csv")},
       "H",
       {{"B", "One", {"100", "10", "1", "0.1"}}, {"C", "Two", {"50", "5", "0.5", "0.05"}}},
       {"--method", "two-point", "--y-scale", "log10", "--ic50", "relative"}},
      // Noisy wells of another design read as the fixed one: outliers, and
      // the hill4 fit on them.
      {{Example("plate96_10doses_duplicate.txt")},
       "D",
       {{"B", "P", {"100", "30", "3", "0.3"}}, {"F", "Q", {"8", "4", "2", "1"}}},
       {"--model", "hill4", "--discard-outliers", "--discard", "F7"}},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::vector<QStringList> runs;
  // JSON output and a fixed seed make the two runs of a case directly comparable.
  const QStringList common{"--format", "json", "--seed", "1"};
  // Runs are queued in pairs, the fixed design at 2i and the map at 2i+1, which the comparison
  // loop relies on when it indexes the results.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const QString map =
        WriteFile(dir, QString("fixed_%1.map.csv").arg(i), FixedDesignMap(c.control, c.compounds));
    runs.push_back(c.plate + CompoundArgs(c.control, c.compounds) + c.options + common);
    runs.push_back(c.plate + QStringList{"--layout", map} + c.options + common);
  }
  // The results come back in the same order as the runs.
  const std::vector<CliResult> results = RunCliBatch(runs);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const CliResult& fixed = results[2 * i];
    const CliResult& mapped = results[2 * i + 1];
    // Both runs must print a JSON object even when they stop, or the comparison below would be
    // between empty objects.
    ASSERT_FALSE(fixed.json.isEmpty()) << fixed.err;
    ASSERT_FALSE(mapped.json.isEmpty()) << mapped.err;
    EXPECT_EQ(mapped.exitCode, fixed.exitCode) << mapped.err;
    // "layout" and "control" name the design differently in the two runs, so they are removed
    // before comparing.
    QJsonObject a = Without(fixed.json, "settings", {"layout", "control"});
    QJsonObject b = Without(mapped.json, "settings", {"layout", "control"});
    // Equal controls stop both at the same place; the fixed design keeps its
    // arithmetic fault's text, a map names the cause.
    const std::string fault = "milvastrin-cli: calculation stopped: Division by zero\n";
    // Only a run that stops with the fixed design's arithmetic text takes this branch; the mapped
    // run must name the cause instead, and both "error" fields are then removed so the rest of the
    // JSON must still match.
    if (fixed.err == fault) {
      EXPECT_EQ(mapped.err,
                "milvastrin-cli: calculation stopped: the control of cells and the control of "
                "medium are equal\n");
      EXPECT_EQ(fixed.json["error"].toString(), "Division by zero");
      EXPECT_EQ(mapped.json["error"].toString(),
                "the control of cells and the control of medium are equal");
      a.remove("error");
      b.remove("error");
    } else {
      EXPECT_EQ(mapped.err, fixed.err);
    }
    // A completed run must list compounds, so the equality below is never just between two empty
    // results.
    if (fixed.exitCode == 0) {
      EXPECT_FALSE(fixed.json["compounds"].toArray().isEmpty());
    }
    EXPECT_EQ(FirstDifference(a, b, ""), "");
  }
}

// Row and column of "C5", 1-based.
std::pair<int, int> WellOf(const QString& name) {
  // The letter gives the row counted from 1 and the rest gives the column: "C5" gives (3, 5); a
  // lower-case letter counts the same, and "B02" parses its column as 2.
  return {name.at(0).toUpper().unicode() - 'A' + 1, name.mid(1).toInt()};
}

// Every 96-well position moved onto the 384-well plate: row r to 2r, column c
// to 2c, which keeps the row-major order of any wells.
QString Moved(const QString& well) {
  const auto [row, column] = WellOf(well);
  // 96-well row r becomes row 2r (letter 'A'+2r-1) and column c becomes 2c, so C5, which is (3,
  // 5), becomes F10.
  return QChar('A' + 2 * row - 1) + QString::number(2 * column);
}

TEST(CliLayout, WellsMovedOntoA384WellMapGiveTheSameResults) {
  QFile plateFile(Example("plate96_10doses_duplicate.txt"));
  ASSERT_TRUE(plateFile.open(QIODevice::ReadOnly));
  // The example plate is eight lines of twelve semicolon-separated readings.
  const QList<QByteArray> lines = plateFile.readAll().trimmed().split('\n');
  ASSERT_EQ(lines.size(), 8);
  // Filler far from any reading, so that a well read from a wrong place shows.
  std::vector<QByteArrayList> plate384(16, QByteArrayList(24, "3.333"));
  for (int r = 0; r < 8; ++r) {
    const QByteArrayList values = lines[r].trimmed().split(';');
    ASSERT_EQ(values.size(), 12);
    // Reading (r, c), counted from 0, goes to index (2r+1, 2c+1), which is 1-based row 2(r+1) and
    // column 2(c+1), the same place that Moved gives.
    for (int c = 0; c < 12; ++c) plate384[2 * r + 1][2 * c + 1] = values[c];
  }
  QByteArray plateText;
  // Writes the grid as 16 semicolon lines of 24 values each.
  for (const QByteArrayList& row : plate384) plateText += row.join(';') + "\n";

  QFile mapFile(Example("plate96_10doses_duplicate.map.csv"));
  ASSERT_TRUE(mapFile.open(QIODevice::ReadOnly));
  QByteArray mapText;
  for (const QByteArray& line : mapFile.readAll().split('\n')) {
    const QByteArray trimmed = line.trimmed();
    const qsizetype comma = trimmed.indexOf(',');
    // Blank lines, comments, the header and lines without a comma pass unchanged; every other line
    // has the well before its first comma moved, e.g. "C5,compound,..." becomes
    // "F10,compound,...".
    if (trimmed.isEmpty() || trimmed.startsWith('#') || trimmed.startsWith("well,") || comma < 0)
      mapText += line + "\n";
    else
      mapText += Moved(QString::fromUtf8(trimmed.left(comma))).toUtf8() + trimmed.mid(comma) + "\n";
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString plate = WriteFile(dir, "moved384.txt", plateText);
  const QString map = WriteFile(dir, "moved384.map.csv", mapText);

  // Each option set also names wells, which must be moved for the 384-well run.
  const QStringList optionSets[] = {
      {"--model", "hill4", "--discard", "C5"},
      {"--method", "linear", "--outlier-sd", "1", "--discard-outliers", "--set", "B7=0.4"},
      {"--method", "two-point", "--x-scale", "log2", "--outlier-sd", "1"},
  };
  std::vector<QStringList> runs;
  for (const QStringList& options : optionSets) {
    runs.push_back(QStringList{Example("plate96_10doses_duplicate.txt"), "--layout",
                               Example("plate96_10doses_duplicate.map.csv"), "--format", "json",
                               "--seed", "1"} +
                   options);
    QStringList moved = options;
    // The value after --discard and the well before '=' after --set are moved, e.g. C5 becomes F10
    // and B7=0.4 becomes D14=0.4.
    for (qsizetype i = 1; i < moved.size(); ++i) {
      if (moved[i - 1] == "--discard") moved[i] = Moved(moved[i]);
      if (moved[i - 1] == "--set")
        moved[i] = Moved(moved[i].section('=', 0, 0)) + "=" + moved[i].section('=', 1);
    }
    // Pairs again: the original run at 2i and the moved run at 2i+1.
    runs.push_back(QStringList{plate, "--layout", map, "--format", "json", "--seed", "1"} + moved);
  }
  const std::vector<CliResult> results = RunCliBatch(runs);
  for (size_t i = 0; i < std::size(optionSets); ++i) {
    SCOPED_TRACE(optionSets[i].join(' ').toStdString());
    const QJsonObject a = results[2 * i].json;
    const QJsonObject b = results[2 * i + 1].json;
    ASSERT_EQ(results[2 * i].exitCode, 0) << results[2 * i].err;
    ASSERT_EQ(results[2 * i + 1].exitCode, 0) << results[2 * i + 1].err;
    const QJsonArray compoundsA = a["compounds"].toArray();
    const QJsonArray compoundsB = b["compounds"].toArray();
    // The example map names four compounds.
    ASSERT_EQ(compoundsA.size(), 4);
    ASSERT_EQ(compoundsB.size(), compoundsA.size());
    for (qsizetype k = 0; k < compoundsA.size(); ++k) {
      QJsonObject ca = compoundsA[k].toObject();
      QJsonObject cb = compoundsB[k].toObject();
      // "row" is removed because it names different rows on the two plates; every other field must
      // match.
      ca.remove("row");
      cb.remove("row");
      EXPECT_EQ(FirstDifference(ca, cb, "compounds[" + std::to_string(k) + "]"), "");
    }
    QJsonObject controlA = a["control"].toObject();
    QJsonObject controlB = b["control"].toObject();
    controlA.remove("row");
    controlB.remove("row");
    EXPECT_EQ(FirstDifference(controlA, controlB, "control"), "");
    EXPECT_EQ(a["plate_quality"], b["plate_quality"]);
    QJsonArray movedOutliers;
    // The 96-well outliers, moved, must equal the 384-well outliers in the same order, which holds
    // because moving keeps the row-major order of wells.
    for (const QJsonValue& well : a["outliers"].toArray())
      movedOutliers.append(Moved(well.toString()));
    EXPECT_EQ(b["outliers"].toArray(), movedOutliers);
    EXPECT_EQ(a["messages"].toArray().size(), b["messages"].toArray().size());
  }
  // results[2] is the 96-well run of the second option set, which uses --outlier-sd 1; without any
  // outliers the moved-outlier check above would pass trivially.
  EXPECT_FALSE(results[2].json["outliers"].toArray().isEmpty()) << "no outliers to move";
}

// The CSV of a map: the columns without a map, then dose_1.. up to the most
// doses of any compound, empty where a compound or a plate-only line has none.
TEST(CliLayout, CsvOfAMapAppendsTheDosesOfEachCompound) {
  // The third compound keeps only two doses, so its dose cells must be empty beyond the second.
  std::vector<CompoundRow> compounds = kGenesisRows;
  compounds[2].doses = {"1000", "100"};
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString map = WriteFile(dir, "short.map.csv", FixedDesignMap("H", compounds));
  const QStringList options{"--layout", map, "--seed", "1", "--method", "linear"};
  // Three runs: a mapped CSV run with an extra unusable file, the same mapped run in JSON for
  // reference values, and an unmapped CSV run whose header gives the plain columns.
  const std::vector<CliResult> results = RunCliBatch(
      {QStringList{Example("genesis_export.txt"), Fixture("bad_wells.csv"), "--format", "csv"} +
           options,
       QStringList{Example("genesis_export.txt"), "--format", "json"} + options,
       QStringList{Example("genesis_export.txt"), "--format", "csv"} +
           CompoundArgs("H", kGenesisRows) + QStringList{"--seed", "1", "--method", "linear"}});
  // CSV lines end in CRLF; empty pieces, such as the one after the last line, are dropped.
  const QStringList lines =
      QString::fromStdString(results[0].out).split("\r\n", Qt::SkipEmptyParts);
  const QStringList plainHeader =
      QString::fromStdString(results[2].out).split("\r\n").front().split(',');
  ASSERT_EQ(lines.size(), 5) << results[0].out;  // header, 3 compounds, the unusable file
  const QStringList header = CsvCells(lines[0]);
  // Sixteen extra cells: four doses times dose, mean, sd and inhibition, four being the most doses
  // of any compound.
  ASSERT_EQ(header.size(), plainHeader.size() + 16);
  EXPECT_EQ(header.mid(0, plainHeader.size()), plainHeader);
  EXPECT_EQ(header.mid(plainHeader.size(), 4),
            (QStringList{"dose_1", "mean_1", "sd_1", "inhibition_1"}));
  EXPECT_EQ(header.back(), "inhibition_4");

  const QJsonArray json = results[1].json["compounds"].toArray();
  ASSERT_EQ(json.size(), 3);
  for (qsizetype k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const QStringList cells = CsvCells(lines[1 + k]);
    ASSERT_EQ(cells.size(), header.size()) << lines[1 + k].toStdString();
    const QJsonArray doses = json[k]["doses"].toArray();
    for (qsizetype d = 0; d < 4; ++d) {
      for (qsizetype f = 0; f < 4; ++f) {
        // The cell sits at plain width + 4d + f; for the two-dose compound, d = 2 and d = 3 must
        // be empty.
        const QString cell = cells[plainHeader.size() + 4 * d + f];
        if (d >= doses.size()) {
          EXPECT_TRUE(cell.isEmpty());
          continue;
        }
        const char* const fields[] = {"concentration", "mean", "sd", "inhibition"};
        const char* field = fields[f];
        // Each CSV cell must read back as exactly the JSON number of the same field.
        EXPECT_EQ(cell.toDouble(), doses[d][field].toDouble()) << field;
      }
    }
  }
  // The fifth line is the unusable file, which still has as many cells as the header.
  const QStringList plateOnly = CsvCells(lines[4]);
  EXPECT_TRUE(plateOnly[0].endsWith("bad_wells.csv"));
  EXPECT_EQ(plateOnly.size(), header.size());
}

TEST(CliLayout, RefusesBadMapsConflictsAndWellsOffThePlate) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString twice = WriteFile(dir, "twice.map.csv",
                                  "well,type,name,dose\nA1,cells,,\nA2,medium,,\n"
                                  "# the same well again\nb2,compound,X,10\nB3,compound,X,1\n"
                                  "B02,compound,X,1\n");
  const QString dose = WriteFile(dir, "dose.map.csv",
                                 "well,type,name,dose\nA1,cells,,\nA2,medium,,\n"
                                 "B2,compound,X,10\nB3,compound,X,-1\n");
  const QString map96 = WriteFile(dir, "fixed.map.csv", FixedDesignMap("H", kGenesisRows));
  // A graph file that is the map itself (a hard link) must not be written over.
  const QString small = WriteFile(dir, "small.map.csv",
                                  "well,type,name,dose\nA1,cells,,\nA2,medium,,\n"
                                  "B2,compound,X,10\nB3,compound,X,1\n");
  ASSERT_TRUE(QDir(dir.path()).mkpath("graphs"));
  const QString linkedGraph = dir.filePath("graphs/01_X.png");
  // graphs/01_X.png, the graph path the error names for compound X, is made a hard link to the map
  // file, so writing that graph would write over the map.
  ASSERT_EQ(::link(small.toLocal8Bit().constData(), linkedGraph.toLocal8Bit().constData()), 0);
  const QString map384 = Example("plate384_8doses_duplicate.map.csv");
  const QString plate384 = Example("plate384_8doses_duplicate.txt");
  const QString genesis = Example("genesis_export.txt");
  struct Case {
    QStringList args;
    std::string error;  // the whole line after "milvastrin-cli: "
  };
  // Each case expects exit status 2, exactly one error line prefixed with the tool's name, and no
  // JSON.
  const Case cases[] = {
      {{genesis, "--layout", twice},
       twice.toStdString() + ", line 7, well B2: listed twice (first on line 5) (see --help)"},
      {{genesis, "--layout", dose},
       dose.toStdString() +
           ", line 5, well B3: dose \"-1\" is not a positive finite number (see --help)"},
      {{genesis, "--layout", map96, "--control", "H"},
       "--control: is not accepted with --layout: the plate map names the controls (see --help)"},
      {{genesis, "--layout", map96, "--compound", "B=X@1; 2; 3; 4"},
       "--compound: is not accepted with --layout: the plate map names the compounds (see "
       "--help)"},
      {{genesis, "--layout", small, "--graphs", dir.filePath("graphs")},
       "--graphs: " + linkedGraph.toStdString() + " is the plate map " + small.toStdString() +
           ", which it would overwrite"},
      {{genesis, "--layout", map384},
       genesis.toStdString() +
           ": a 384-well plate map needs a delimited text file; this plate-reader export holds 96 "
           "wells"},
      {{genesis, "--discard", "P24", "--control", "H", "--compound", "A=X@1; 2; 3; 4"},
       "--discard: \"P24\" is not a well name A1..H12 (see --help)"},
      {{genesis, "--layout", map96, "--discard", "I1"},
       "--discard: \"I1\" is not a well name A1..H12 (see --help)"},
  };
  std::vector<QStringList> runs;
  // --format json is added so that any accepted run would print JSON; the refused runs must print
  // none.
  for (const Case& c : cases) runs.push_back(c.args + QStringList{"--format", "json"});
  // On a 384-well plate, P24 and P23 are valid wells, so the same --discard refused above is
  // accepted here.
  runs.push_back({plate384, "--layout", map384, "--discard", "P24", "--set", "P23=0.5", "--method",
                  "two-point", "--format", "json"});
  const std::vector<CliResult> results = RunCliBatch(runs);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].args.join(' ').toStdString());
    EXPECT_EQ(results[i].exitCode, 2);
    EXPECT_EQ(results[i].err, "milvastrin-cli: " + cases[i].error + "\n");
    EXPECT_TRUE(results[i].json.isEmpty());
  }
  const CliResult& accepted = results.back();
  EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
  EXPECT_EQ(accepted.json["settings"]["discard"].toArray(), QJsonArray{"P24"});
}

}  // namespace
}  // namespace milvastrin
