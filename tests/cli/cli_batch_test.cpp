// Batches of plate files, replicate pooling, CSV output, plate quality and
// the vector graph files.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <map>
#include <string>

#include "cli_process.h"

namespace milvastrin {
namespace {

// These are the two compound rows shared by the runs on the example export; together with the
// control row they make up the analysis options.
const QStringList kExampleRows{"--compound", "A=Cisplatin@100; 10; 1; 0.1", "--compound",
                               "C=Etoposide@1000; 100; 10; 1"};

// Replicate plates: row H controls 1.0 and 0.2; rows B and C differ from
// plate to plate, and row C has no IC50 on the third.
QStringList ReplicateArgs(const QStringList& extra) {
  // The compound names hold a comma and quotes, so CSV quoting is exercised. The extra options go
  // last.
  return QStringList{Fixture("replicate_1.csv"),
                     Fixture("replicate_2.csv"),
                     Fixture("replicate_3.csv"),
                     "--control",
                     "H",
                     "--method",
                     "two-point",
                     "--compound",
                     "B=Drug, \"X\"@1000; 100; 10; 1",
                     "--compound",
                     "C=Other@1000; 100; 10; 1"} +
         extra;
}

// Parses the captured standard output. Invalid JSON gives a null document, whose array and object
// are both empty.
QJsonDocument JsonOf(const CliResult& result) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(result.out));
}

// RFC 4180 as a spreadsheet reads it: quoted fields may hold commas, quotes
// (doubled) and line ends; records end in CR LF.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  // A quote outside a quoted section opens one anywhere in the field and is not kept, so a"b,c"
  // reads as the single field ab,c.
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes, a doubled quote stands for one literal quote, and the index skips the
      // second one.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      record.push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      record.push_back(field);
      records.push_back(record);
      record.clear();
      field.clear();
      ++i;
    } else {
      field += c;
    }
  }
  // Text after the last CR LF leaves a partial field or record. This check reports it, and the
  // records read so far are still returned.
  EXPECT_TRUE(field.empty() && record.empty()) << "the last record does not end in CR LF";
  return records;
}

// The middle file has two wells that are not numbers, and the other two files must still be
// analysed in each of the three output formats.
TEST(CliBatch, BrokenFileIsReportedAndTheOthersRun) {
  const QStringList files{Example("genesis_export.txt"), Fixture("bad_wells.csv"),
                          Example("procedure_summary.txt")};
  const QStringList options =
      QStringList{"--control", "H", "--method", "two-point", "--csv-start", "2"} + kExampleRows;
  const std::vector<CliResult> results =
      RunCliBatch({files + options + QStringList{"--format", "json"}, files + options,
                   files + options + QStringList{"--format", "csv"}});
  // One broken file makes the whole batch exit 2, with exactly one error line naming it, in every
  // format.
  for (const CliResult& result : results) {
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "milvastrin-cli: " + Fixture("bad_wells.csv").toStdString() +
                              ": wells B5, C7 are not numbers\n");
  }

  // The JSON of a batch is an array holding one object per file, in the order the files were
  // given.
  const QJsonArray plates = JsonOf(results[0]).array();
  ASSERT_EQ(plates.size(), 3);
  for (const int i : {0, 2}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(plates[i]["file"].toString(), files[i]);
    EXPECT_TRUE(plates[i]["completed"].toBool());
    EXPECT_EQ(plates[i]["compounds"].toArray().size(), 2);
  }
  // Both readable files must give identical compound results.
  EXPECT_EQ(plates[0]["compounds"], plates[2]["compounds"]);
  EXPECT_FALSE(plates[1]["completed"].toBool());
  // The unreadable file keeps its slot, with a null import_kind, no compounds and the error text.
  EXPECT_TRUE(plates[1]["import_kind"].isNull());
  EXPECT_TRUE(plates[1]["compounds"].toArray().isEmpty());
  EXPECT_NE(plates[1]["error"].toString().indexOf("wells B5, C7 are not numbers"), -1);
  // The settings it would have run with; no run, so no seed was drawn.
  QJsonObject settings = plates[0]["settings"].toObject();
  // Clearing the seed of a completed plate makes the two settings comparable, since the failed
  // plate reports a null seed.
  settings["seed"] = QJsonValue();
  EXPECT_EQ(plates[1]["settings"], settings);

  const std::string& text = results[1].out;
  // The text output marks the failed file with a Not calculated line right after its File header.
  EXPECT_NE(text.find("\nFile: " + files[1].toStdString() + "\nNot calculated: "),
            std::string::npos)
      << text;
  // Compound A appears once for each of the two readable plates.
  EXPECT_EQ(QString::fromStdString(text).count("\nA: Cisplatin\n"), 2) << text;

  const auto csv = ReadCsv(results[2].out);
  ASSERT_EQ(csv.size(), 6u);  // header, 2 + 1 + 2 lines
  // Record 3 is the broken file's line, coming after the header and the two compounds of file 0.
  // Its name cell is empty, and its last column carries the error.
  EXPECT_EQ(csv[3][0], files[1].toStdString());
  EXPECT_EQ(csv[3][2], "");
  EXPECT_NE(csv[3].back().find("error: "), std::string::npos);

  // One plate file keeps the single object; with several that all work the
  // status is that of the runs.
  const std::vector<CliResult> good = RunCliBatch(
      {QStringList{files[0], "--format", "json"} + options,
       QStringList{files[0], files[2]} + options,
       QStringList{files[0], files[2], "--control", "H", "--compound", "B=@1; 2; 3; 4"}});
  // A single plate file gives one JSON object rather than a one-element array.
  EXPECT_TRUE(good[0].json["completed"].toBool());
  EXPECT_EQ(good[1].exitCode, 0) << good[1].err;
  // With a compound that has no name on two good plates, the batch takes the status of the runs,
  // 1, instead of the 2 of an unreadable file.
  EXPECT_EQ(good[2].exitCode, 1);
  EXPECT_EQ(std::count(good[2].err.begin(), good[2].err.end(), '\n'), 2) << good[2].err;
}

// Pooling combines each compound's IC50s over the replicate plates as a geometric mean, with a t
// interval on log10. The per-plate values come from a run without --pool that uses the same seed.
TEST(CliBatch, PoolMatchesTheSinglePlateIC50s) {
  const std::vector<CliResult> results = RunCliBatch(
      {ReplicateArgs({"--format", "json", "--seed", "1"}),
       ReplicateArgs({"--format", "json", "--pool", "--seed", "1"}), ReplicateArgs({"--pool"})});
  for (const CliResult& result : results) ASSERT_EQ(result.exitCode, 0) << result.err;
  const QJsonArray plates = JsonOf(results[0]).array();
  ASSERT_EQ(plates.size(), 3);
  const QJsonObject pooledRun = JsonOf(results[1]).object();
  // The pooled run must embed the per-plate array unchanged.
  EXPECT_EQ(pooledRun["plates"].toArray(), plates);

  std::map<std::string, std::vector<double>> ic50s;
  for (const QJsonValue& plate : plates)
    for (const QJsonValue& compound : plate["compounds"].toArray())
      ic50s[compound["name"].toString().toStdString()].push_back(compound["ic50"].toDouble());
  // An IC50 of 0 stands for none found.
  ASSERT_EQ(ic50s["Other"].at(2), 0);  // unavailable on the third plate

  struct Expected {
    const char* name;
    int k;
    int unavailable;
  };
  const QJsonArray pooled = pooledRun["pooled"].toArray();
  ASSERT_EQ(pooled.size(), 2);
  // k counts the plates that have an IC50. The pooled entries follow the order in which the
  // compounds were given, B before C.
  const Expected expected[] = {{"Drug, \"X\"", 3, 0}, {"Other", 2, 1}};
  for (int i = 0; i < 2; ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.name);
    const QJsonObject entry = pooled[i].toObject();
    EXPECT_EQ(entry["name"].toString().toStdString(), e.name);
    EXPECT_EQ(entry["plates"].toInt(), 3);
    EXPECT_EQ(entry["k"].toInt(), e.k);
    EXPECT_EQ(entry["unavailable"].toInt(), e.unavailable);
    EXPECT_EQ(entry["units"].toString(), "ug/ml");

    std::vector<double> logs;
    // Only positive IC50s enter the pool, so for Other these are the logs of plates 1 and 2 alone.
    for (const double ic50 : ic50s[e.name])
      if (ic50 > 0) logs.push_back(std::log10(ic50));
    double mean = 0;
    for (const double value : logs) mean += value / static_cast<double>(logs.size());
    double squares = 0;
    for (const double value : logs) squares += (value - mean) * (value - mean);
    // The sample SD divides by n − 1. For Other, n = 2, so the t quantile has one degree of
    // freedom and the interval is wide.
    const double sd = std::sqrt(squares / static_cast<double>(logs.size() - 1));
    const double t =
        boost::math::quantile(boost::math::students_t(static_cast<double>(logs.size() - 1)), 0.975);
    // This is the half-width of the 95 % interval on log10, and the bounds are 10^(mean ± half).
    const double half = t * sd / std::sqrt(static_cast<double>(logs.size()));
    // Double against extended sums of three logarithms: 1e-12 relative.
    EXPECT_NEAR(entry["ic50"].toDouble(), std::pow(10, mean), 1e-12 * std::pow(10, mean));
    EXPECT_NEAR(entry["sd_log10"].toDouble(), sd, 1e-12);
    EXPECT_NEAR(entry["ci_low"].toDouble(), std::pow(10, mean - half), 1e-11 * std::pow(10, mean));
    EXPECT_NEAR(entry["ci_high"].toDouble(), std::pow(10, mean + half), 1e-11 * std::pow(10, mean));
  }

  // The plain text must carry the same pooled figures, rounded, under the pooled heading.
  const std::string& text = results[2].out;
  for (const char* line :
       {"\nPooled over plates (geometric mean of the IC50s):\n",
        "\nDrug, \"X\": 3 plates, 3 with an IC50, 0 without\n   IC50: 32.95 ug/ml\n   95% CI:  12, "
        "92; SD of log10 IC50: 0.1797\n",
        "\nOther: 3 plates, 2 with an IC50, 1 without\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST(CliBatch, PoolWithOneValueOrNoneGivesNoInterval) {
  // The same plate twice with a compound that has no IC50, and a run that
  // stops at the row checks: only completed plates count.
  const CliResult twice =
      RunCli({Fixture("replicate_3.csv"), Fixture("replicate_3.csv"), "--control", "H", "--method",
              "two-point", "--compound", "C=Other@1000; 100; 10; 1", "--pool", "--format", "json"});
  ASSERT_EQ(twice.exitCode, 0) << twice.err;
  // With k = 0 there is no mean, so every figure is null rather than 0.
  const QJsonObject none = JsonOf(twice).object()["pooled"].toArray()[0].toObject();
  EXPECT_EQ(none["k"].toInt(), 0);
  EXPECT_EQ(none["unavailable"].toInt(), 2);
  for (const char* key : {"ic50", "ci_low", "ci_high", "sd_log10"})
    EXPECT_TRUE(none[key].isNull()) << key;

  const CliResult one =
      RunCli({Fixture("replicate_1.csv"), Fixture("replicate_3.csv"), "--control", "H", "--method",
              "two-point", "--compound", "C=Other@1000; 100; 10; 1", "--pool", "--format", "json"});
  const QJsonObject single = JsonOf(one).object()["pooled"].toArray()[0].toObject();
  // A single IC50 is its own geometric mean. One value has no SD, so the interval stays null.
  EXPECT_EQ(single["k"].toInt(), 1);
  EXPECT_NEAR(single["ic50"].toDouble(), 27.825594022071246, 1e-12);
  EXPECT_TRUE(single["ci_low"].isNull());

  // Compound C has no name here, so the status is 1 and the text reports an empty pool.
  const CliResult stopped =
      RunCli({Fixture("replicate_1.csv"), Fixture("replicate_2.csv"), "--control", "H",
              "--compound", "C=@1000; 100; 10; 1", "--pool"});
  EXPECT_EQ(stopped.exitCode, 1);
  EXPECT_NE(stopped.out.find("\nPooled over plates: none (no compound on two or more completed "
                             "plates)\n"),
            std::string::npos)
      << stopped.out;
}

// Discarding all three medium wells H10–H12 and the triplet B4–B6 puts messages into every line.
// The CSV holds the per-plate table, then a blank line, then the pooled table.
TEST(CliBatch, CsvReadsBackAsTheJson) {
  const QStringList args = ReplicateArgs(
      {"--pool", "--discard", "H10,H11,H12", "--discard", "B4,B5,B6", "--digits", "3"});
  const std::vector<CliResult> results =
      RunCliBatch({args + QStringList{"--format", "csv"}, args + QStringList{"--format", "json"}});
  ASSERT_EQ(results[0].exitCode, 0) << results[0].err;
  const auto csv = ReadCsv(results[0].out);
  const QJsonObject json = JsonOf(results[1]).object();
  const std::vector<std::string> header{
      "file",    "row",  "name",     "method",         "ic50",    "ci_low",
      "ci_high", "imax", "r2",       "response_level", "units",   "extrapolated",
      "z_prime", "auc",  "auc_from", "seed",           "messages"};
  // There are at least 11 records: the header, 6 compound lines, the blank line, the pooled header
  // and 2 pooled lines.
  ASSERT_GE(csv.size(), 11u);
  EXPECT_EQ(csv[0], header);
  // Compound lines have 17 fields, while the blank line and the pooled lines have 10 or fewer.
  for (const auto& record : csv) EXPECT_TRUE(record.size() == 17 || record.size() <= 10);

  // Every compound line against the JSON of the same run: 17 digits both.
  const std::string medium =
      "error: You have manually discarded all values in the control of medium. Unable to "
      "calculate proper mean and SD of absorbances (were set to zero). Please check your "
      "discarded values.";
  // Record 0 is the header, so compound lines start at 1.
  size_t line = 1;
  for (const QJsonValue& plate : json["plates"].toArray()) {
    // With the medium discarded there is no Z' and no medium CV, while the cells CV remains.
    EXPECT_TRUE(plate["plate_quality"]["z_prime"].isNull());
    EXPECT_TRUE(plate["plate_quality"]["cv_medium"].isNull());
    EXPECT_TRUE(plate["plate_quality"]["cv_cells"].isDouble());
    for (const QJsonValue& compound : plate["compounds"].toArray()) {
      const auto& record = csv.at(line++);
      SCOPED_TRACE(record[0] + " " + record[1]);
      EXPECT_EQ(record[0], plate["file"].toString().toStdString());
      EXPECT_EQ(record[1], compound["row"].toString().toStdString());
      EXPECT_EQ(record[2], compound["name"].toString().toStdString());
      EXPECT_EQ(record[3], "two-point");
      const double ic50 = compound["ic50"].toDouble();
      // A missing IC50 is 0 in the JSON and an empty cell in the CSV.
      if (ic50 == 0)
        EXPECT_EQ(record[4], "");
      else
        EXPECT_EQ(std::stod(record[4]), ic50);
      // The two-point method gives no interval, no Imax and no r2.
      EXPECT_EQ(record[5] + record[6] + record[7] + record[8], "");
      EXPECT_EQ(record[9], "50");
      EXPECT_EQ(record[10], "ug/ml");
      // The extrapolated cell is empty when there is no IC50.
      EXPECT_EQ(record[11], ic50 == 0 ? "" : "false");
      // Every medium well discarded: no Z' from its placeholder zeros.
      EXPECT_EQ(record[12], "");
      // The control message concerns every compound, the discarded triplet
      // only row B.
      const QJsonValue seed = plate["settings"]["seed"];
      // Two runs, two seeds from the clock: a whole number in both.
      EXPECT_TRUE(seed.isDouble());
      EXPECT_EQ(std::stod(record[13]), compound["auc"].toDouble());
      EXPECT_EQ(record[14], "observed");
      // The seed cell holds digits only.
      EXPECT_EQ(record[15].find_first_not_of("0123456789"), std::string::npos) << record[15];
      const std::string& messages = record[16];
      // rfind at position 0 matches only at the start, so every compound's messages must begin
      // with the medium error.
      EXPECT_EQ(messages.rfind(medium, 0), 0u) << messages;
      EXPECT_EQ(messages.find("[Row: B Columns: 4,5,6]") != std::string::npos, record[1] == "B")
          << messages;
      // " | " joins several messages, so only row B, which has a second message, contains one.
      EXPECT_EQ(messages.find(" | ") != std::string::npos, record[1] == "B") << messages;
    }
  }
  // Three plates of two compounds each fill records 1 to 6.
  EXPECT_EQ(line, 7u);
  EXPECT_EQ(csv[7], (std::vector<std::string>{""}));  // the empty line before the pooled table
  EXPECT_EQ(csv[8], (std::vector<std::string>{"name", "plates", "k", "unavailable", "extrapolated",
                                              "ic50", "ci_low", "ci_high", "sd_log10", "units"}));
  const QJsonObject pooled = json["pooled"].toArray()[0].toObject();
  EXPECT_EQ(csv[9][0], "Drug, \"X\"");
  EXPECT_EQ(std::stod(csv[9][5]), pooled["ic50"].toDouble());
  // Record 10 is the second pooled compound, Other, and its column 7 is ci_high.
  EXPECT_EQ(std::stod(csv[10][7]), json["pooled"][1]["ci_high"].toDouble());
}

// Checks plate quality from the control means and SDs, and checks the extrapolation flag of a fit
// whose 50 % point lies below the lowest dose.
TEST(CliBatch, PlateQualityAndExtrapolation) {
  const QStringList example =
      QStringList{Example("genesis_export.txt"), "--control", "H", "--method", "two-point"} +
      kExampleRows;
  // Row D of the synthetic plate made 95, 85, 75, 65 % from the highest dose
  // down: the regression line reaches 50 % only below the lowest dose.
  QStringList synthetic{Fixture("synthetic_plate.csv"),
                        "--control",
                        "H",
                        "--method",
                        "linear",
                        "--seed",
                        "4",
                        "--compound",
                        "B=Inside@1000; 100; 10; 1",
                        "--compound",
                        "D=Potent@1000; 100; 10; 1"};
  // (column − 1)/3 gives one value per triplet: columns 1–3 get 0.24, 4–6 get 0.32, 7–9 get 0.4
  // and 10–12 get 0.48.
  const char* const absorbances[] = {"0.24", "0.32", "0.4", "0.48"};
  for (int column = 1; column <= 12; ++column)
    synthetic << "--set" << QString("D%1=%2").arg(column).arg(absorbances[(column - 1) / 3]);
  const std::vector<CliResult> results =
      RunCliBatch({example + QStringList{"--format", "json"}, example,
                   synthetic + QStringList{"--format", "json"}, synthetic});
  for (const CliResult& result : results) ASSERT_EQ(result.exitCode, 0) << result.err;

  const QJsonObject control = results[0].json["control"].toObject();
  const QJsonObject quality = results[0].json["plate_quality"].toObject();
  const double cells = control["cells_mean"].toDouble();
  const double medium = control["medium_mean"].toDouble();
  // Z' = 1 − 3(σcells + σmedium)/|μcells − μmedium|, recomputed from the reported control values.
  const double zPrime = 1 - 3 * (control["cells_sd"].toDouble() + control["medium_sd"].toDouble()) /
                                std::abs(cells - medium);
  EXPECT_NEAR(quality["z_prime"].toDouble(), zPrime, 1e-14);
  // The CV in percent is SD / mean · 100.
  EXPECT_NEAR(quality["cv_cells"].toDouble(), control["cells_sd"].toDouble() / cells * 100, 1e-12);
  EXPECT_NEAR(quality["cv_medium"].toDouble(), control["medium_sd"].toDouble() / medium * 100,
              1e-12);
  // The text gives Z' to two decimals and the CVs to one.
  EXPECT_NE(results[1].out.find("\nZ'-factor: 0.86   CV cells: 3.3%   CV medium: 14.2%\nMethod: "),
            std::string::npos)
      << results[1].out;
  EXPECT_EQ(results[2].json["plate_quality"]["cv_medium"].toDouble(), 0);

  for (const QJsonValue& compound : results[2].json["compounds"].toArray()) {
    const bool potent = compound["row"].toString() == "D";
    SCOPED_TRACE(compound["ic50"].toDouble());
    // Only row D is flagged, and only its IC50 lies below 1, the lowest dose.
    EXPECT_EQ(compound["extrapolated"].toBool(), potent);
    EXPECT_EQ(compound["ic50"].toDouble() < 1, potent);
  }
  const std::string& text = results[3].out;
  EXPECT_EQ(QString::fromStdString(text).count(" (extrapolated)\n"), 1) << text;
  EXPECT_NE(text.find("\nD: Potent, r2="), std::string::npos) << text;
  // The marker belongs to D's line, so it must come after D's header.
  EXPECT_LT(text.find("\nD: Potent, r2="), text.find(" (extrapolated)\n")) << text;
}

TEST(CliBatch, GraphFilesInEachFormat) {
  const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::vector<QStringList> runs;
  // There is one run per format, each writing into its own directory named after the format.
  for (const char* format : {"png", "svg", "pdf"})
    runs.push_back(QStringList{Example("genesis_export.txt"), "--control", "H", "--seed", "2",
                               "--compound", "A=Cisplatin@100; 10; 1; 0.1", "--graphs",
                               dir.filePath(format), "--graph-format", format});
  const std::vector<CliResult> results = RunCliBatch(runs);
  for (const CliResult& result : results) ASSERT_EQ(result.exitCode, 0) << result.err;
  // There is one graph per compound, named by its row letter.
  EXPECT_EQ(QDir(dir.filePath("png")).entryList(QDir::Files), QStringList{"A.png"});

  // The SVG holds the frame of the plot area (150 x 101 from (25, 5), drawn
  // as its outline) and the fitted curve: a polyline over many points,
  // rising with the dose across the frame.
  QFile svg(dir.filePath("svg/A.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&svg);
  bool frame = false;
  std::vector<QPointF> curve;
  QString title;
  while (!xml.atEnd()) {
    // Only start tags are examined. The attributes are taken before readElementText moves the
    // reader on.
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes attributes = xml.attributes();
    if (xml.name() == QLatin1String("svg")) {
      EXPECT_EQ(attributes.value("viewBox"), QLatin1String("0 0 180 126"));
    }
    if (xml.name() == QLatin1String("title")) title = xml.readElementText();
    if (xml.name() == QLatin1String("rect") && attributes.value("x") == QLatin1String("25") &&
        attributes.value("y") == QLatin1String("5") &&
        attributes.value("width") == QLatin1String("149") &&
        attributes.value("height") == QLatin1String("100"))
      frame = true;
    if (xml.name() == QLatin1String("polyline")) {
      std::vector<QPointF> points;
      for (const QString& pair :
           attributes.value("points").toString().split(' ', Qt::SkipEmptyParts)) {
        const QStringList xy = pair.split(',');
        points.emplace_back(xy[0].toDouble(), xy[1].toDouble());
      }
      // The longest polyline is taken to be the fitted curve.
      if (points.size() > curve.size()) curve = points;
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(title, "Cisplatin");
  EXPECT_TRUE(frame);
  ASSERT_GT(curve.size(), 50u);
  // The curve spans the frame in x, from 25 to at least 174. SVG y grows downwards, so rising
  // inhibition shows as falling y.
  EXPECT_EQ(curve.front().x(), 25);
  EXPECT_GE(curve.back().x(), 174);  // the canvas leaves the last pixel out
  for (size_t i = 1; i < curve.size(); ++i) {
    EXPECT_GE(curve[i].x(), curve[i - 1].x());
    EXPECT_LE(curve[i].y(), curve[i - 1].y());  // inhibition rises upwards
  }

  QProcess info;
  // pdfinfo must be on the PATH; without it the output is empty and both checks fail.
  info.start("pdfinfo", {dir.filePath("pdf/A.pdf")});
  info.waitForFinished(60000);
  const QString pdf = QString::fromUtf8(info.readAllStandardOutput());
  EXPECT_TRUE(pdf.contains(QRegularExpression("Pages:\\s+1\\n"))) << pdf.toStdString();
  // 135 by 94.5 pt has the 180 by 126 proportions of the SVG canvas, and the height may print as
  // 94, 95 or 94.5.
  EXPECT_TRUE(pdf.contains(QRegularExpression("Page size:\\s+135 x 9[45](\\.5)? pts")))
      << pdf.toStdString();
}

}  // namespace
}  // namespace milvastrin
