/*
 * Checks the tool's usage surface: --help and --version, the one-line failure for each kind of bad
 * argument or unusable input, and option spellings that must be accepted. Cases run together
 * through RunCliBatch or singly through RunCli, and each is judged on exit code, stdout and
 * stderr.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "cli_process.h"

namespace milvastrin {
namespace {

TEST(CliUsage, HelpAndVersion) {
  const CliResult help = RunCli({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // rfind at position 0 tests that the help text starts with the usage line.
  EXPECT_EQ(help.out.rfind("Usage: milvastrin-cli PLATE_FILE... [options]", 0), 0u);
  EXPECT_TRUE(help.err.empty());
  const CliResult version = RunCli({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // The version line is compared whole, newline included.
  EXPECT_EQ(version.out, "milvastrin-cli 1.2.0\n");
  // --help as the value of another option is that value.
  const CliResult comments =
      RunCli({Fixture("synthetic_plate.csv"), "--comments", "--help", "--control", "H",
              "--compound", "B=X@1000; 100; 10; 1", "--method", "two-point", "--format", "json"});
  EXPECT_EQ(comments.exitCode, 0) << comments.err;
  EXPECT_EQ(comments.json["file"].toString(), Fixture("synthetic_plate.csv"));
}

TEST(CliUsage, BadUsageAndUnusableInputExitWithOneLine) {
  struct Case {
    QStringList args;
    // A fragment that must appear somewhere in the error line, not the whole line.
    const char* error;  // part of the one line on stderr
  };
  const QString plate = Fixture("synthetic_plate.csv");
  const QStringList compound{"--compound", "B=X@1000; 100; 10; 1"};
  // Covers missing arguments, two "-" inputs (standard input holds one plate), report and graphs
  // needing exactly one plate file, unreadable or non-regular files, unknown options, bad rows,
  // compound specs and wells, values outside their ranges (upper 51..65, lower 35..49, outlier SD
  // 1..3, digits 0..19, CSV start 1..50, threads 0..1024), non-positive doses on the default dose
  // scale, plate files whose size does not match the map or fixed design, and pool inputs.
  const Case cases[] = {
      {{}, "no plate file given"},
      {{plate, "--control", "H"},
       "--compound: no compound row given; name each compound row with --compound "
       "ROW=NAME@DOSES"},
      {QStringList{"-", "-"} + compound, "standard input holds one plate"},
      {{plate, plate, "--report", "r.pdf"},
       "--report: writes the report of one plate file, 2 are given"},
      {{plate, plate, plate, "--graphs", "g"},
       "--graphs: writes the graphs of one plate file, 3 are given"},
      {{plate, "--graph-format", "svg"}, "--graph-format: needs --graphs"},
      {{plate, "--graphs", "g", "--graph-format", "eps"},
       "--graph-format: \"eps\" is not one of png, svg, pdf"},
      {QStringList{Fixture("missing.csv")} + compound, "missing.csv"},
      {QStringList{Fixture("")} + compound, "Cannot read file"},
      {QStringList{"/dev/zero"} + compound, "\"/dev/zero\": not a regular file"},
      {{plate, "--colour", "red"}, "unknown option \"--colour\""},
      {{plate, "--control"}, "--control: needs a value"},
      {{plate, "--control", "J"}, "--control: row \"J\" is not a letter A..H"},
      {{plate, "--control", "AB"}, "--control: row \"AB\" is not a letter A..H"},
      {{plate, "--compound", "B:X@1; 2; 3; 4"}, "expected ROW=NAME@DOSES"},
      {{plate, "--compound", "B=X"}, "expected ROW=NAME@DOSES"},
      {{plate, "--compound", "Z=X@1; 2; 3; 4"}, "row \"Z\" is not a letter A..H"},
      {{plate, "--control", "H", "--compound", "H=X@1000; 100; 10; 1"},
       "--compound H: the row is the control row"},
      {{plate, "--compound", "B=X@1000; 100; 10; 1", "--compound", "b=Y@1000; 100; 10; 1"},
       "--compound B: the row is given twice"},
      {{plate, "--compound", "B=X@1000; 100; 10"}, "does not hold four numbers"},
      {{plate, "--compound", "B=X@1000; 100; 10; 1; 0.1"}, "does not hold four numbers"},
      {{plate, "--compound", "B=X@1000; 1O0; 10; 1"}, "does not hold four numbers"},
      {{plate, "--compound", "B=X@1000,5; 100; 10; 1"}, "does not hold four numbers"},
      {{plate, "--compound", "B=X@10; 1; 0; -1"}, "--compound B: dose 0 is not positive"},
      {{plate, "--x-scale", "log2", "--compound", "B=X@4; 2; 1; -1"}, "dose -1 is not positive"},
      {{plate, "--method", "probit"}, "--method: \"probit\" is not one of two-point, linear"},
      {{plate, "--y-scale", "log"}, "--y-scale: \"log\" is not one of"},
      {{plate, "--x-scale", "ln"}, "--x-scale: \"ln\" is not one of"},
      {{plate, "--ic50", "rel"}, "--ic50: \"rel\" is not one of absolute, relative"},
      {{plate, "--model", "hill5"}, "--model: \"hill5\" is not one of hill3, hill4"},
      {{plate, "--model"}, "--model: needs a value"},
      {{plate, "--upper", "66"}, "--upper: 66 is outside 51..65"},
      {{plate, "--upper", "52.5"}, "--upper: \"52.5\" is not a whole number"},
      {{plate, "--lower", "50"}, "--lower: 50 is outside 35..49"},
      {{plate, "--outlier-sd", "0"}, "--outlier-sd: 0 is outside 1..3"},
      {{plate, "--units", "mg"}, "--units: \"mg\" is not one of mg/ml, ug/ml"},
      {{plate, "--digits", "20"}, "--digits: 20 is outside 0..19"},
      {{plate, "--digits="}, "--digits: \"\" is not a whole number"},
      {{plate, "--seed", "-1"}, "--seed: \"-1\" is not a whole number"},
      {{plate, "--discard", "B3,Z3"}, "--discard: \"Z3\" is not a well name"},
      {{plate, "--discard", "B13"}, "--discard: \"B13\" is not a well name"},
      {{plate, "--discard", "P024"}, "--discard: \"P024\" is not a well name A1..H12"},
      {{plate, "--discard", "B3,"}, "--discard: \"\" is not a well name"},
      {{plate, "--set", "B3"}, "expected WELL=VALUE"},
      {{plate, "--set", "B0=0.5"}, "\"B0\" is not a well name"},
      {{plate, "--set", "B3=0,5"}, "\"0,5\" is not a number"},
      {{plate, "--set", "B3=1e99999"}, "\"1e99999\" is not a number"},
      {{plate, "--csv-start", "51"}, "--csv-start: 51 is outside 1..50"},
      {{plate, "--csv-line", "0"}, "--csv-line: 0 is outside"},
      {{plate, "--csv-delimiter", "|"}, "--csv-delimiter: \"|\" is not one of"},
      {{plate, "--reference-start", "0"}, "--reference-start: 0 is outside 1..50"},
      {QStringList{Example("genesis_export.txt"), "--reference-start", "14"} + compound,
       "--reference-start applies to delimited files"},
      // Field 15 is the empty field between the two blocks: column 1 has no reference.
      {QStringList{Example("tab_export_562_660.txt"), "--csv-line", "4", "--csv-start", "3",
                   "--csv-delimiter", "tab", "--reference-start", "15"} +
           compound,
       "wells A1, B1, C1, D1, E1, F1, G1, H1 are not numbers"},
      {{plate, "--format", "xml"}, "--format: \"xml\" is not one of text, json, jsonl, csv"},
      {{plate, "--threads", "-1"}, "--threads: -1 is outside 0..1024"},
      {QStringList{plate, "--csv-line", "10"} + compound, "Out of bounds."},
      {QStringList{Fixture("bad_wells.csv"), "--csv-start", "2"} + compound,
       "bad_wells.csv: wells B5, C7 are not numbers"},
      {QStringList{Fixture("genesis_without_data.txt"), "--control", "H"} + compound,
       "no plate data found"},
      {QStringList{plate, "--report", plate} + compound, "is the plate file"},
      // A plate file is read whole or not at all: never the corner of a larger plate.
      {{Example("plate384_8doses_duplicate.txt"), "--layout",
        Example("plate96_10doses_duplicate.map.csv")},
       "plate384_8doses_duplicate.txt: the plate file holds 16 rows of 24 values; the map is for "
       "a 96-well plate"},
      {QStringList{Example("plate384_8doses_duplicate.txt"), "--control", "H"} + compound,
       "the plate file holds 16 rows of 24 values; the fixed design is for a 96-well plate"},
      {{Example("plate96_10doses_duplicate.txt"), "--layout",
        Example("plate96_10doses_duplicate.map.csv"), "--time-zero",
        Example("plate384_8doses_duplicate.txt")},
       "the plate file holds 16 rows of 24 values; the map is for a 96-well plate"},
      {{"pool"}, "pool: no results file given"},
      {{"pool", plate}, "not the output of --format json or jsonl"},
      {{"pool", Fixture("missing.json")}, "missing.json: cannot open the file"},
  };
  std::vector<QStringList> runs;
  for (const Case& c : cases) runs.push_back(c.args);
  const std::vector<CliResult> results = RunCliBatch(runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    const Case& c = cases[i];
    const CliResult& result = results[i];
    SCOPED_TRACE(c.args.join(' ').toStdString());
    // A crash could still leave an exit code, so it is checked apart from the exit code.
    EXPECT_FALSE(result.crashed);
    EXPECT_EQ(result.exitCode, 2);
    // A failed run prints nothing on stdout, so partial results never mix with the error.
    EXPECT_TRUE(result.out.empty());
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    EXPECT_EQ(result.err.rfind("milvastrin-cli: ", 0), 0u) << result.err;
    // Exactly one newline on stderr means the error is a single line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

TEST(CliUsage, AcceptedSpellings) {
  struct Case {
    QStringList args;
  };
  const QString plate = Fixture("synthetic_plate.csv");
  // The cases accepted: lower-case row letters, zero and negative doses on a linear scale, the
  // --option=value form with "--" before the plate, well names with leading zeros, a semicolon
  // delimiter, and a literal tab given after "=" with a reference block. Each must exit 0 with
  // nothing on stderr.
  const Case cases[] = {
      // Zero and negative doses are fine on a linear dose scale.
      {{plate, "--control", "h", "--x-scale", "linear", "--method", "two-point", "--compound",
        "b=X@10; 1; 0; -1"}},
      {{"--format=json", "--control=H", "--digits=0", "--compound=B=X@1000; 100; 10; 1", "--",
        plate}},
      // A well is named with or without leading zeros, as in a plate map.
      {{plate, "--control", "H", "--compound", "B=X@1000; 100; 10; 1", "--discard", "B03,c012",
        "--set", "D05=0.5"}},
      {{Example("plate_with_title.csv"), "--csv-line", "2", "--csv-start", "2", "--csv-delimiter",
        ";", "--control", "H", "--compound", "B=X@1000; 100; 10; 1"}},
      {{Example("tab_export_562_660.txt"), "--csv-line", "4", "--csv-start", "3",
        "--csv-delimiter=\t", "--reference-start=16", "--control", "H", "--compound",
        "B=X@1000; 100; 10; 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliResult result = RunCli(c.args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
  }
}

}  // namespace
}  // namespace milvastrin
