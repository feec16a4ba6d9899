/*
 * Runs the tool on example exports and a synthetic plate and checks its JSON and text results
 * against reference numbers. The cases cover two-point interpolation across file formats and dose
 * scales, linear regression on three response scales, the nonlinear Hill fit and its bottom, and
 * outlier detection and discarding. They also cover hand-edited and hand-discarded wells, stopped
 * runs, the text report and repeatability under a seed. ExampleArgs and SyntheticArgs build the
 * shared arguments, and Compound finds a compound by its row. The text helpers flatten JSON
 * strings and messages so that whole vectors can be compared at once.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <optional>
#include <string>

#include "cli_process.h"

namespace milvastrin {
namespace {

// References below come from an independent least-squares computation in
// double precision on the same plates; tolerances are relative unless stated.

const QStringList kExampleRows{"--compound", "A=Cisplatin@100; 10; 1; 0.1",
                               "--compound", "B=Doxorubicin@10; 1; 0.1; 0.01",
                               "--compound", "C=Etoposide@1000; 100; 10; 1"};

// The example export with control row H, JSON output and the three example compounds, followed by
// the test's own options.
QStringList ExampleArgs(const QStringList& extra) {
  return QStringList{Example("genesis_export.txt"), "--control", "H", "--format", "json"} +
         kExampleRows + extra;
}

// The synthetic plate with control row H and JSON output; each test adds its own compounds.
QStringList SyntheticArgs(const QStringList& extra) {
  return QStringList{Fixture("synthetic_plate.csv"), "--control", "H", "--format", "json"} + extra;
}

// Returns the first compound whose "row" matches; a missing row is recorded as a failure and an
// empty object is returned, so later checks fail instead of the test crashing.
QJsonObject Compound(const QJsonObject& json, const char* row) {
  for (const QJsonValue& compound : json["compounds"].toArray())
    if (compound["row"].toString() == QLatin1String(row)) return compound.toObject();
  ADD_FAILURE() << "no compound in row " << row;
  return {};
}

// A value that is not a string gives an empty string.
std::string Text(const QJsonValue& value) { return value.toString().toStdString(); }

std::vector<std::string> Texts(const QJsonValue& array) {
  std::vector<std::string> texts;
  for (const QJsonValue& value : array.toArray()) texts.push_back(Text(value));
  return texts;
}

// Each message becomes "kind: text", e.g. "error: Specify ...", the form the expected message
// lists use.
std::vector<std::string> MessageTexts(const QJsonObject& json) {
  std::vector<std::string> texts;
  for (const QJsonValue& message : json["messages"].toArray())
    texts.push_back(Text(message["kind"]) + ": " + Text(message["text"]));
  return texts;
}

// The tolerance scales with the expected value: 3.14 at 1e-12 allows about 3.1e-12, and an
// expected 0 must match exactly.
void ExpectRelative(double actual, double expected, double tolerance) {
  EXPECT_NEAR(actual, expected, std::abs(expected) * tolerance);
}

// Builds the message for a hand-discarded triplet; first = 4 gives "Columns: 4,5,6".
std::string DiscardedTriplet(const std::string& row, int first) {
  return "error: You have manually discarded all values in the triplet [Row: " + row +
         " Columns: " + std::to_string(first) + "," + std::to_string(first + 1) + "," +
         std::to_string(first + 2) +
         "]. Unable to calculate proper mean and SD of absorbances (were set to zero). Please "
         "check your discarded values.";
}

TEST(PlateRun, ThreeExampleFormatsGiveTheSameTwoPointResults) {
  struct Case {
    QStringList args;
    const char* kind;
  };
  const QStringList layout =
      QStringList{"--control", "H", "--method", "two-point", "--format", "json"} + kExampleRows;
  const Case cases[] = {
      {QStringList{Example("genesis_export.txt")} + layout, "genesis"},
      {QStringList{Example("procedure_summary.txt")} + layout, "procedure-summary"},
      {QStringList{Example("plate_with_title.csv"), "--csv-line", "2", "--csv-start", "2"} + layout,
       "delimited"},
  };
  QJsonObject first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const CliResult result = RunCli(c.args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Text(result.json["import_kind"]), c.kind);
    EXPECT_TRUE(result.json["completed"].toBool());
    // The first format's result becomes the reference; each later format must match its control,
    // compounds, outliers and messages exactly.
    if (first.isEmpty()) {
      first = result.json;
      // 17 significant digits of the extended mean 7.67 / 9.
      EXPECT_NE(result.out.find("\"cells_mean\": 0.85222222222222222"), std::string::npos);
      continue;
    }
    for (const char* key : {"control", "compounds", "outliers", "messages"})
      EXPECT_EQ(result.json[key], first[key]) << key;
  }
  const QJsonObject control = first["control"].toObject();
  EXPECT_EQ(Text(control["row"]), "H");
  EXPECT_NEAR(control["cells_mean"].toDouble(), 0.8522222222222222, 1e-15);
  EXPECT_NEAR(control["medium_mean"].toDouble(), 0.06333333333333334, 1e-15);
  struct Row {
    const char* row;
    double ic50;
    const char* text;
  };
  for (const Row& row : {Row{"A", 3.1425297251930164, "IC50: 3.14 ug/ml"},
                         Row{"B", 0.19858968828083712, "IC50: 0.20 ug/ml"},
                         Row{"C", 164.6150082151073, "IC50: 164.62 ug/ml"}}) {
    SCOPED_TRACE(row.row);
    const QJsonObject compound = Compound(first, row.row);
    EXPECT_EQ(Text(compound["method"]), "two-point");
    ExpectRelative(compound["ic50"].toDouble(), row.ic50, 1e-12);
    EXPECT_EQ(Text(compound["ic50_text"]), row.text);
    // The two-point method gives no interval: an empty text and a null ci_low.
    EXPECT_EQ(Text(compound["interval_text"]), "");
    EXPECT_TRUE(compound["ci_low"].isNull());
    EXPECT_EQ(compound["doses"].toArray().size(), 4);
    // Twelve points are four doses times three wells.
    EXPECT_EQ(compound["points"].toArray().size(), 12);
  }
  EXPECT_EQ(Text(Compound(first, "A")["title"]), "Cisplatin");
}

TEST(PlateRun, LinearRegressionOnTheExampleMatchesLeastSquares) {
  struct Expected {
    const char* row;
    double ic50;
    double r2;
  };
  struct Case {
    const char* yScale;
    Expected rows[3];
  };
  const Case cases[] = {
      {"probit",
       {{"A", 3.250466841303534, 0.996314957590461},
        {"B", 0.18863750444461105, 0.9937452481351461},
        {"C", 55.65192266927072, 0.995185770386603}}},
      {"logit",
       {{"A", 3.291388264129774, 0.9971634620974397},
        {"B", 0.1818359392470194, 0.9929536560155874},
        {"C", 57.31278232519641, 0.9904414299933962}}},
      {"log10",
       {{"A", 12.314615059355573, 0.8597166525599783},
        {"B", 0.6814186565651389, 0.8529656165346986},
        {"C", 165.92440556243028, 0.8792320551263083}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yScale);
    const CliResult result =
        RunCli(ExampleArgs({"--method", "linear", "--y-scale", c.yScale, "--seed", "5"}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Text(result.json["settings"]["y_scale"]), c.yScale);
    for (const Expected& row : c.rows) {
      SCOPED_TRACE(row.row);
      const QJsonObject compound = Compound(result.json, row.row);
      EXPECT_EQ(Text(compound["method"]), "linear");
      ExpectRelative(compound["ic50"].toDouble(), row.ic50, 1e-9);
      EXPECT_NEAR(compound["r2"].toDouble(), row.r2, 1e-9);
      EXPECT_EQ(compound["response_level"].toDouble(), 50);
      // rfind with position 0 returning 0 means the text starts with the prefix.
      EXPECT_EQ(Text(compound["ic50_text"]).rfind("IC50 (Abs.): ", 0), 0u);
      EXPECT_EQ(Text(compound["interval_text"]).rfind("95% CI:  ", 0), 0u);
      EXPECT_LT(compound["ci_low"].toDouble(), compound["ic50"].toDouble());
      EXPECT_GT(compound["ci_high"].toDouble(), compound["ic50"].toDouble());
    }
  }
}

TEST(PlateRun, OutliersOfTheExampleAtOneSD) {
  // Every group of the run at 1 SD, from the same independent computation.
  const std::vector<std::string> expected{"A2", "A5", "A8",  "A11", "B1", "B4", "B9", "B12", "C3",
                                          "C5", "C9", "C11", "H1",  "H4", "H5", "H6", "H12"};
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard);
    QStringList extra{"--method", "two-point", "--outlier-sd", "1"};
    if (discard) extra << "--discard-outliers";
    const CliResult result = RunCli(ExampleArgs(extra));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Texts(result.json["outliers"]), expected);
    // doses[1] is compound C's second dose, in columns 4 to 6; points[4] is its fifth well, C5,
    // which is in the expected outlier list.
    const QJsonObject dose2 = Compound(result.json, "C")["doses"].toArray()[1].toObject();
    const QJsonValue point5 = Compound(result.json, "C")["points"].toArray()[4];
    EXPECT_EQ(point5["used"].toBool(), !discard);
    if (discard) {
      // A discarded well's inhibition reads -1, and the dose mean falls from 1.666/3 to 0.377.
      EXPECT_EQ(dose2["well_inhibition"].toArray()[1].toDouble(), -1);
      EXPECT_NEAR(dose2["mean"].toDouble(), 0.377, 1e-15);
    } else {
      EXPECT_EQ(dose2["well_inhibition"].toArray()[1].toDouble(), point5["inhibition"].toDouble());
      EXPECT_NEAR(dose2["mean"].toDouble(), 1.666 / 3, 1e-15);
    }
  }
}

TEST(PlateRun, TwoPointOnEveryDoseScale) {
  struct Case {
    QStringList extra;
    double ic50;
    const char* text;
  };
  // Triplets 90, 60, 40, 10 %: the pair (60, 40) at 100 and 10. On every
  // logarithmic scale the interpolation is 10^1.5 whatever the base.
  const Case cases[] = {
      {{"--x-scale", "linear"}, 55, "IC50: 55.00 ug/ml"},
      {{"--x-scale", "log10"}, 31.622776601683793, "IC50: 31.62 ug/ml"},
      {{"--x-scale", "log5", "--units", "nM", "--digits", "3"},
       31.622776601683793,
       "IC50: 31.623 nM"},
      {{"--x-scale", "log2", "--ic50", "relative"}, 31.622776601683793, "IC50: 31.62 ug/ml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CliResult result = RunCli(SyntheticArgs(
        QStringList{"--method", "two-point", "--compound", "B=Cmp@1000; 100; 10; 1"} + c.extra));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QJsonObject compound = Compound(result.json, "B");
    ExpectRelative(compound["ic50"].toDouble(), c.ic50, 1e-12);
    EXPECT_EQ(Text(compound["title"]), "Cmp");
    EXPECT_EQ(Text(compound["ic50_text"]), c.text);
    EXPECT_EQ(Text(compound["interval_text"]), "");
    EXPECT_EQ(compound["response_level"].toDouble(), 50);
    EXPECT_EQ(Text(result.json["method_label"]), "Method: Simple (two points)");
    // A clean synthetic run gives no messages.
    EXPECT_TRUE(result.json["messages"].toArray().isEmpty());
  }
}

TEST(PlateRun, NonlinearRegressionRecoversTheHillCurve) {
  struct Case {
    const char* type;
    double ic50;  // 10^(B2 / (B1 / level − 1)^(1/B3)) of the curve in the fixture
    double level;
    const char* text;
  };
  // The relative level is half the Imax of 80, i.e. 40; the absolute level is 50.
  const Case cases[] = {
      {"relative", 31.622776601683793, 40, "IC50 (Rel.): 31.62 ug/ml"},
      {"absolute", 50.62080528363136, 50, "IC50 (Abs.): 50.62 ug/ml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // A response scale given with the nonlinear method is overridden.
    const CliResult result =
        RunCli(SyntheticArgs({"--compound", "C=Hill@1000; 100; 10; 1", "--ic50", c.type,
                              "--y-scale", "probit", "--seed", "11"}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The probit scale asked for is reported as linear in the settings.
    EXPECT_EQ(Text(result.json["settings"]["y_scale"]), "linear");
    EXPECT_EQ(Text(result.json["method_label"]), "Method: Nonlinear regression");
    const QJsonObject compound = Compound(result.json, "C");
    EXPECT_EQ(Text(compound["method"]), "nonlinear");
    // The simplex stops at a tolerance of 1e-4: parameters agree to about that.
    ExpectRelative(compound["ic50"].toDouble(), c.ic50, 1e-3);
    EXPECT_NEAR(compound["imax"].toDouble(), 80, 0.01);
    EXPECT_NEAR(compound["response_level"].toDouble(), c.level, 0.01);
    EXPECT_GT(compound["r2"].toDouble(), 0.9999);
    EXPECT_LE(compound["ci_low"].toDouble(), compound["ic50"].toDouble());
    EXPECT_GE(compound["ci_high"].toDouble(), compound["ic50"].toDouble());
    // With r2 above 0.9999 the interval stays narrow, so ci_high must be within 1% of the
    // reference IC50.
    ExpectRelative(compound["ci_high"].toDouble(), c.ic50, 1e-2);
    EXPECT_EQ(Text(compound["title"]), "Hill, R2=1.000");
    EXPECT_EQ(Text(compound["ic50_text"]), c.text);
    const std::string interval = Text(compound["interval_text"]);
    EXPECT_EQ(interval.rfind("95% CI:  ", 0), 0u) << interval;
    EXPECT_NE(interval.find("; Imax: 80.0%"), std::string::npos) << interval;
  }
}

// The fixture's curve has no bottom: the four-parameter fit finds it at 0 and
// the same IC50; "bottom" is 0 without one and null for the other methods.
TEST(PlateRun, CurveModelAndItsBottom) {
  struct Case {
    QStringList extra;
    const char* model;
    std::optional<double> bottom;
  };
  // hill3 is the default, "--model=hill3" checks the "=" form, and the linear method keeps the
  // hill4 setting but gives a null bottom.
  const Case cases[] = {
      {{"--model", "hill4"}, "hill4", 0.0},
      {{}, "hill3", 0.0},
      {{"--model=hill3"}, "hill3", 0.0},
      {{"--model", "hill4", "--method", "linear"}, "hill4", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra.join(' ').toStdString());
    const CliResult result = RunCli(SyntheticArgs(
        QStringList{"--compound", "C=Hill@1000; 100; 10; 1", "--seed", "11"} + c.extra));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Text(result.json["settings"]["model"]), c.model);
    const QJsonObject compound = Compound(result.json, "C");
    if (!c.bottom) {
      EXPECT_TRUE(compound["bottom"].isNull());
      continue;
    }
    // hill4 fits another curve family (on the dose itself) to this log-dose
    // Hill curve: a bottom near 0 and an IC50 near hill3's.
    if (std::string(c.model) == "hill4") {
      EXPECT_NEAR(compound["bottom"].toDouble(), 0, 2);
      ExpectRelative(compound["ic50"].toDouble(), 50.62080528363136, 0.15);
      continue;
    }
    // The simplex stops at a tolerance of 1e-4: parameters agree to about that.
    ExpectRelative(compound["ic50"].toDouble(), 50.62080528363136, 1e-3);
    EXPECT_NEAR(compound["bottom"].toDouble(), *c.bottom, 1e-2);
    if (std::string(c.model) == "hill3") {
      // hill3's bottom must be exactly 0, not only near it.
      EXPECT_EQ(compound["bottom"].toDouble(), 0);
    }
    EXPECT_NEAR(compound["imax"].toDouble(), 80, 0.01);
  }
}

TEST(PlateRun, HandEditedOutlierIsDiscardedOnRequest) {
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard);
    QStringList extra{"--method", "two-point", "--compound",   "B=Cmp@1000; 100; 10; 1",
                      "--set",    "B2=0.9",    "--outlier-sd", "1"};
    if (discard) extra << "--discard-outliers";
    const CliResult result = RunCli(SyntheticArgs(extra));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Texts(result.json["outliers"]), std::vector<std::string>{"B2"});
    const QJsonObject set = result.json["settings"]["set"].toArray()[0].toObject();
    EXPECT_EQ(Text(set["well"]), "B2");
    EXPECT_NEAR(set["value"].toDouble(), 0.9, 1e-15);
    const QJsonObject compound = Compound(result.json, "B");
    const QJsonObject dose1 = compound["doses"].toArray()[0].toObject();
    const QJsonValue point2 = compound["points"].toArray()[1];
    // The synthetic controls are 1.000 for cells and 0.200 for medium, so (1.0 − 0.9) / (1.0 −
    // 0.2) × 100 = 12.5.
    EXPECT_NEAR(point2["inhibition"].toDouble(), 12.5, 1e-12);
    EXPECT_EQ(point2["used"].toBool(), !discard);
    EXPECT_EQ(dose1["well_inhibition"].toArray()[1].toDouble(), discard ? -1 : 12.5);
    // Discarding leaves the two wells of 0.28, giving 90% inhibition; keeping B2 gives a mean of
    // (0.9 + 2 × 0.28) / 3 = 1.46/3 and inhibition 125 × (1 − mean).
    EXPECT_NEAR(dose1["mean"].toDouble(), discard ? 0.28 : 1.46 / 3, 1e-15);
    EXPECT_NEAR(dose1["inhibition"].toDouble(), discard ? 90 : 125 * (1 - 1.46 / 3), 1e-12);
  }
}

TEST(PlateRun, HandDiscardedTriplet) {
  // The quotes, backslash, tab and non-ASCII letter check that the name reaches the JSON and the
  // messages unchanged.
  const std::string name = "Drug \"A\" \\ \t é";
  const CliResult result =
      RunCli(SyntheticArgs({"--method", "two-point", "--compound",
                            QString::fromStdString("B=" + name + "@1000; 100; 10; 1"), "--discard",
                            "B4,B5", "--discard", "B6"}));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Texts(result.json["settings"]["discard"]),
            (std::vector<std::string>{"B4", "B5", "B6"}));
  // The discarded triplet has mean 0, below the medium: 125 % clamped to 100,
  // skipped by the two-point method, so (90, 40) at 1000 and 10 gives 10^1.4.
  EXPECT_EQ(MessageTexts(result.json),
            (std::vector<std::string>{
                DiscardedTriplet("B", 4),
                "warning: Percent of inhibition for \"" + name +
                    "\" (Triplet number 2) is 125.00%. Value has been set to 100%. Check your "
                    "plate, control data is probably invalid. It could also be caused by manually "
                    "discarding all values in the triplet."}));
  const QJsonObject compound = Compound(result.json, "B");
  EXPECT_EQ(Text(compound["name"]), name);
  ExpectRelative(compound["ic50"].toDouble(), 25.118864315095795, 1e-12);
  const QJsonObject dose2 = compound["doses"].toArray()[1].toObject();
  EXPECT_EQ(dose2["inhibition"].toDouble(), 100);
  EXPECT_EQ(dose2["mean"].toDouble(), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(dose2["well_inhibition"].toArray()[k].toDouble(), -1);
    const QJsonValue point = compound["points"].toArray()[3 + k];
    EXPECT_FALSE(point["used"].toBool());
    // Discarded wells still report their own inhibition of 60 but are not used.
    EXPECT_NEAR(point["inhibition"].toDouble(), 60, 1e-12);
  }
}

TEST(PlateRun, StoppedRunsExitWithOne) {
  struct Case {
    const char* label;
    QStringList args;
    std::vector<std::string> messages;
    const char* error;  // the JSON "error"
    bool atChecks;      // stopped at the row checks: nothing computed
  };
  const QString plate = Fixture("synthetic_plate.csv");
  // Three ways to stop: no control row; a missing name and missing doses, where both are reported
  // but "error" names the first; and all control wells discarded, which divides by zero.
  const Case cases[] = {
      {"no control row",
       {plate, "--format", "json", "--compound", "B=Cmp@1000; 100; 10; 1"},
       {"error: Specify row for control of cells and the medium!"},
       "stopped at the row checks: Specify row for control of cells and the medium!",
       true},
      {"name and doses missing",
       {plate, "--format", "json", "--control", "H", "--compound", "C=Cmp@", "--compound",
        "B=@1000; 100; 10; 1"},
       {"error: Specify compound name for row B!",
        "error: Specify highest compound concentration for row C!"},
       "stopped at the row checks: Specify compound name for row B!",
       true},
      {"every control well discarded",
       {plate, "--format", "json", "--control", "H", "--compound", "B=Cmp@1000; 100; 10; 1",
        "--discard", "H1,H2,H3,H4,H5,H6,H7,H8,H9,H10,H11,H12"},
       {"error: You have manually discarded all values in the control of cells. Unable to "
        "calculate proper mean and SD of absorbances (were set to zero). Please check your "
        "discarded values.",
        "error: You have manually discarded all values in the control of medium. Unable to "
        "calculate proper mean and SD of absorbances (were set to zero). Please check your "
        "discarded values."},
       "Division by zero",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const CliResult result = RunCli(c.args);
    EXPECT_FALSE(result.crashed);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(result.json["completed"].toBool());
    EXPECT_EQ(MessageTexts(result.json), c.messages);
    EXPECT_TRUE(result.json["compounds"].toArray().isEmpty());
    // A stopped run writes exactly one line to standard error.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // A stopped run's "error" always says why, however it stopped.
    EXPECT_EQ(Text(result.json["error"]), c.error);
    // A run stopped at the row checks has a null control; one stopped later has a control with
    // zero means, and its error line repeats the JSON error.
    if (c.atChecks) {
      EXPECT_TRUE(result.json["control"].isNull());
    } else {
      EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
      EXPECT_EQ(result.json["control"]["cells_mean"].toDouble(), 0);
    }
  }
}

TEST(PlateRun, TextOutputShowsTheWindowTexts) {
  const CliResult twoPoint =
      RunCli({Fixture("synthetic_plate.csv"), "--control", "H", "--method", "two-point",
              "--compound", "B=Cmp@1000; 100; 10; 1", "--discard", "B4,B5,B6"});
  ASSERT_EQ(twoPoint.exitCode, 0) << twoPoint.err;
  // Each fragment is wrapped in newlines so that it matches whole lines of the report, alignment
  // included.
  for (const char* line :
       {"\nControl row: H\n", "\nControl of cells:   1.000 ± 0.000\n",
        "\nControl of medium:   0.200 ± 0.000\n", "\nMethod: Simple (two points)\n", "\nB: Cmp\n",
        "\n   IC50: 25.12 ug/ml\n", "\n   Conc.   Mean ± SD       % inh.\n",
        "\n   1000    0.280 ± 0.000    90.00\n", "\n   100     0.000 ± 0.000   100.00\n",
        "\nOutliers: none\n",
        "\n  error: You have manually discarded all values in the triplet "
        "[Row: B Columns: 4,5,6].",
        "\n  warning: Percent of inhibition for \"Cmp\" (Triplet number 2)"}) {
    EXPECT_NE(twoPoint.out.find(line), std::string::npos) << line << "\n" << twoPoint.out;
  }

  const CliResult linear =
      RunCli({Example("genesis_export.txt"), "--control", "H", "--method", "linear", "--compound",
              "A=Cisplatin@100; 10; 1; 0.1", "--y-scale", "probit", "--seed", "2"});
  ASSERT_EQ(linear.exitCode, 0) << linear.err;
  for (const char* line : {"\nA: Cisplatin, r2=0.996\n", "\n   IC50 (Abs.): 3.25 ug/ml\n",
                           "\n   95% CI:  ", "\nMessages: none\n"}) {
    EXPECT_NE(linear.out.find(line), std::string::npos) << line << "\n" << linear.out;
  }
}

TEST(PlateRun, SameSeedSameOutput) {
  const QStringList args = ExampleArgs({"--method", "linear", "--seed", "42"});
  const CliResult first = RunCli(args);
  // Two runs with the same seed must print byte-identical output, and the seed is echoed back in
  // the settings.
  const CliResult second = RunCli(args);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.json["settings"]["seed"].toInt(), 42);
}

}  // namespace
}  // namespace milvastrin
