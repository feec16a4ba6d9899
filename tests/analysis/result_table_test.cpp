/*
 * Checks the helpers that turn a CompoundResult into export rows: RFC 4180 CSV quoting,
 * tab-separated lines, the extrapolation flag, the 14 cells of a result line and the four cells
 * per dose of the triplet table. Record builds the shared fixture, whose doses run from 1000 down
 * to 1, so each IC50 case is judged against that range.
 */
#include "analysis/result_table.h"

#include <gtest/gtest.h>

namespace milvastrin {
namespace {

// The loop writes Doses[0] to Doses[3] without resizing, so it relies on a default CompoundResult
// already holding four triplets. MethodUsed is stored as an int32_t, so the enum is cast.
CompoundResult Record(CalcMethod method, Extended ic50) {
  CompoundResult record;
  record.Name = "Cmp";
  record.MethodUsed = static_cast<int32_t>(method);
  record.IC50 = ic50;
  record.ResponseLevel = 50;
  const Extended doses[] = {1000, 100, 10, 1};
  for (size_t d = 0; d < 4; ++d) record.Doses[d].Concentration = doses[d];
  return record;
}

TEST(ResultTable, CsvQuotingFollowsRfc4180) {
  struct Case {
    std::vector<std::string> cells;
    const char* line;
  };
  const Case cases[] = {
      {{"a", "", "b c"}, "a,,b c\r\n"},
      {{"x,y", "say \"hi\"", "two\nlines", "cr\r"},
       "\"x,y\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\r\"\r\n"},
      {{"\"", "é ± µ"}, "\"\"\"\",é ± µ\r\n"},
  };
  // A cell with a comma, quote, LF or CR is wrapped in quotes, with inner quotes doubled. Empty,
  // spaced or non-ASCII cells stay bare. Every line ends in CRLF.
  for (const Case& c : cases) EXPECT_EQ(CsvLine(c.cells), c.line);
  // Tab-separated output cannot quote, so each tab, CR and LF inside a cell becomes one space
  // ("c\r\nd" gives two spaces), and the line ends in a bare LF.
  EXPECT_EQ(TabSeparatedLine({"a\tb", "c\r\nd", "e"}), "a b\tc  d\te\n");
}

TEST(ResultTable, ExtrapolatedOutsideTheDosesOfTheRow) {
  struct Case {
    Extended ic50;
    bool extrapolated;
  };
  // Against doses 1000 down to 1, both ends count as inside. 0 is not flagged, since it means no
  // IC50. 0.99, 1000.5 and a negative value are flagged.
  const Case cases[] = {{0, false},    {1, false},      {1000, false}, {31.6L, false},
                        {0.99L, true}, {1000.5L, true}, {-3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.ic50));
    EXPECT_EQ(IsExtrapolated(Record(CalcMethod::TwoPoint, c.ic50)), c.extrapolated);
  }
}

TEST(ResultTable, CellsShowWhatTheWindowShows) {
  CalcSettings settings;
  settings.Units = "nM";
  const PlateQuality quality{0.75L, 2.0L, 10.0L};
  const std::vector<ReportedMessage> messages{{MessageKind::Error, "first"},
                                              {MessageKind::Warning, "second"}};

  CompoundResult twoPoint = Record(CalcMethod::TwoPoint, 0.1L);
  twoPoint.FitR2 = 0.5L;  // left from an earlier run: not shown for two points
  // The columns are: file, row letter (2 gives B), name, method, IC50, CI low, CI high, Imax, R2,
  // response level, units, extrapolated, Z' and the messages joined by " | ". A two-point row
  // leaves its four fit columns empty.
  EXPECT_EQ(ResultTableCells("p.csv", 2, twoPoint, settings, quality, messages),
            (std::vector<std::string>{"p.csv", "B", "Cmp", "two-point", "0.1", "", "", "", "", "50",
                                      "nM", "true", "0.75", "error: first | warning: second"}));

  CompoundResult nonlinear = Record(CalcMethod::NonlinearRegression, 0);
  nonlinear.Imax = 80;
  nonlinear.FitR2 = 0.25L;
  nonlinear.CILow = 0;
  nonlinear.CIHigh = 0;
  // An IC50 or CI limit of 0 prints as an empty cell, and so does the extrapolated flag rather
  // than "false". An empty PlateQuality leaves Z' empty, and no messages leave the last cell
  // empty.
  EXPECT_EQ(ResultTableCells("p.csv", 8, nonlinear, settings, PlateQuality{}, {}),
            (std::vector<std::string>{"p.csv", "H", "Cmp", "nonlinear", "", "", "", "80", "0.25",
                                      "50", "nM", "", "", ""}));
  EXPECT_EQ(ResultTableHeader().size(), 14u);
  EXPECT_EQ(TripletTableHeader().size(), TripletTableCells(nonlinear).size());
  EXPECT_EQ(TripletTableHeader()[4], "dose_2");
  // There are four cells per dose, so cell 4 is the second dose's concentration, 100.
  EXPECT_EQ(TripletTableCells(nonlinear)[4], "100");
}

TEST(ResultTable, TripletColumnsForAnyNumberOfDoses) {
  // Each dose adds four columns, with dose_k first and inhibition_k last, so dose 10 starts at
  // index 36.
  const std::vector<std::string> header = TripletTableHeader(10);
  ASSERT_EQ(header.size(), 40u);
  EXPECT_EQ(header[36], "dose_10");
  EXPECT_EQ(header[39], "inhibition_10");
  EXPECT_EQ(TripletTableHeader(4), TripletTableHeader());

  CompoundResult twoDoses;
  twoDoses.Doses.assign(2, Triplet{});
  twoDoses.Doses[0] = {0.5L, 0.125L, 25, {}, 8};
  twoDoses.Doses[1] = {0.75L, 0.25L, 5, {}, 4};
  // Fewer doses than columns: the rest stays empty; more: cut at the columns.
  EXPECT_EQ(TripletTableCells(twoDoses, 3),
            (std::vector<std::string>{"8", "0.5", "0.125", "25", "4", "0.75", "0.25", "5", "", "",
                                      "", ""}));
  // Asking for one dose cuts the row after the first dose's four cells. With no count, the row is
  // as wide as the default four-dose header.
  EXPECT_EQ(TripletTableCells(twoDoses, 1), (std::vector<std::string>{"8", "0.5", "0.125", "25"}));
  EXPECT_EQ(TripletTableCells(twoDoses).size(), TripletTableHeader().size());
}

}  // namespace
}  // namespace milvastrin
