/*
 * Runs the tool's fit subcommand on small CSV tables written to a temporary directory, and checks
 * for each case the exit status, the number of lines on standard error and the ending of each
 * expected error line. The tables mix a series that can be fitted with flat, single-dose,
 * zero-dose and overly large series, so both partial failure (1) and total failure (2) are
 * reached. For the mixed table it also checks that the fitted series is still printed. For the
 * flat table it checks that no EC50 appears in either text or JSON form.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <string>

#include "cli_process.h"

namespace milvastrin {
namespace {

// Writes the text into a file in the temporary directory and returns its path; a failed open is
// recorded as a test failure, but the path is still returned, so the run goes on and reports
// whatever the tool says about the file.
QString WriteTable(const QTemporaryDir& dir, const char* name, const char* text) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  return path;
}

// A series that cannot be fitted is an error: named on standard error, with
// exit status 1 when others were fitted and 2 when none was.
TEST(CliFit, SeriesWithoutAFitAreErrors) {
  const QTemporaryDir dir;
  // Series "a" falls from 1 to 0.05 over five doses, so it can be fitted; it is reused as the good
  // part of the mixed table.
  const char* falling = "a,0,1\na,1,0.9\na,10,0.5\na,100,0.1\na,1000,0.05\n";
  const std::string good = std::string("name,dose,response\n") + falling;
  // "flat" has three equal responses and "lone" has a single dose, which gives the two error lines
  // expected for the mixed table while "a" still fits, hence exit status 1.
  const std::string mixed = good + "flat,1,0.7\nflat,10,0.7\nflat,100,0.7\nlone,10,0.5\n";
  const QString goodTable = WriteTable(dir, "good.csv", good.c_str());
  const QString mixedTable = WriteTable(dir, "mixed.csv", mixed.c_str());
  const QString flatTable =
      WriteTable(dir, "flat.csv", "dose,response\n1,0.7\n10,0.7\n100,0.7\n1000,0.7\n");
  const QString zeroTable = WriteTable(dir, "zero.csv", "dose,response\n0,1\n0,0.5\n");
  const QString hugeTable =
      WriteTable(dir, "huge.csv", "dose,response\n0,1e308\n1,0.9\n10,0.5\n100,0.1\n");
  const std::string flatLine = "flat.csv: the responses do not change with the dose";
  const struct Case {
    QStringList args;
    int exitCode;
    std::vector<std::string> errors;  // the ends of the lines on standard error
  } cases[] = {
      {{"fit", goodTable}, 0, {}},
      {{"fit", mixedTable, "--format", "json"},
       1,
       {"mixed.csv: series \"flat\": the responses do not change with the dose",
        "mixed.csv: series \"lone\": the fit needs two different positive doses"}},
      {{"fit", mixedTable, "--format=csv"},
       1,
       {"\"flat\": the responses do not change with the dose",
        "\"lone\": the fit needs two different positive doses"}},
      {{"fit", flatTable}, 2, {flatLine}},
      {{"fit", flatTable, "--model", "hill3", "--format", "jsonl"}, 2, {flatLine}},
      {{"fit", zeroTable}, 2, {"zero.csv: the fit needs two different positive doses"}},
      {{"fit", hugeTable}, 2, {"huge.csv: the responses are too large to fit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliResult result = RunCli(c.args);
    EXPECT_FALSE(result.crashed);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    // Counting newlines pins the number of error lines to the number of expected errors, so an
    // extra message fails the case even when every expected one is present.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'),
              static_cast<long>(c.errors.size()))
        << result.err;
    // Appending a newline makes each expected text match the end of a line, which lets the CSV
    // case give only the part after the file name.
    for (const std::string& error : c.errors)
      EXPECT_NE(result.err.find(error + "\n"), std::string::npos) << result.err;
    // The series that were fitted are still given.
    if (c.args.contains(mixedTable)) {
      // Passes on either the JSON form naming series "a" or a CSV line beginning "a,5,".
      EXPECT_TRUE(result.out.find("\"name\": \"a\"") != std::string::npos ||
                  result.out.find("\na,5,") != std::string::npos)
          << result.out;
    }
    // No EC50 and no interval for a series without a fit.
    if (c.args.contains(flatTable)) {
      // Both the text form and the JSON key are searched, because the flat cases use the default
      // format and jsonl.
      EXPECT_EQ(result.out.find("ec50 "), std::string::npos) << result.out;
      EXPECT_EQ(result.out.find("\"ec50\""), std::string::npos) << result.out;
    }
  }
}

}  // namespace
}  // namespace milvastrin
