/*
 * Tests ReadDoseTable, which turns comma-separated text into one dose series per name. The tests
 * cover how rows are grouped by name, how the dose, response and name columns are chosen, and the
 * exact DoseTableError message for each input that cannot be fitted.
 */
#include "import/dose_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace milvastrin {
namespace {

TEST(DoseTable, SplitsSeriesByNameInOrderOfFirstAppearance) {
  // The input holds a BOM, a comment line, CR LF endings, a blank line and a quoted name with a
  // comma in it. Series "b" comes first because it appears first, and its two rows are joined
  // across the row of "a, 2".
  const std::vector<DoseSeries> series = ReadDoseTable(
      "\xEF\xBB\xBF# comment\r\nname,dose,response\r\nb,0,1\r\n\"a, 2\",1,2.5\r\n\r\nb,10,3\r\n");
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(series[0].Name, "b");
  EXPECT_EQ(series[0].Doses, (std::vector<double>{0, 10}));
  EXPECT_EQ(series[0].Responses, (std::vector<double>{1, 3}));
  EXPECT_EQ(series[1].Name, "a, 2");
  EXPECT_EQ(series[1].Responses, (std::vector<double>{2.5}));
}

TEST(DoseTable, OtherColumnNamesAndNoNameColumn) {
  DoseTableColumns columns;
  columns.Dose = "conc";
  columns.Response = "rootl";
  // The header gives the response column before the dose column and has no name column, so every
  // row falls into one series whose name is empty.
  const std::vector<DoseSeries> series = ReadDoseTable("rootl,conc\n7.5,0\n1.2,3.75\n", columns);
  ASSERT_EQ(series.size(), 1u);
  EXPECT_EQ(series[0].Name, "");
  EXPECT_EQ(series[0].Doses, (std::vector<double>{0, 3.75}));
}

TEST(DoseTable, RefusesWhatCannotBeFitted) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"empty", "", "no header line (dose,response[,name])"},
      {"header only", "dose,response\n", "no data lines after the header"},
      {"no dose column", "conc,response\n1,2\n", "line 1: no column \"dose\" in the header"},
      {"negative dose", "dose,response\n-1,2\n", "line 2: a dose below 0"},
      {"text response", "dose,response\n1,abc\n", "line 2: response \"abc\" is not a number"},
      {"infinite dose", "dose,response\n1e999,2\n", "line 2: dose \"1e999\" is not a number"},
      {"missing field", "dose,response\n1\n", "line 2: 1 fields where the header has 2"},
      {"open quote", "dose,response\n\"1,2\n", "line 2: a quoted field is not closed"},
  };
  // Each case must throw a DoseTableError; returning normally counts as a failure, and the message
  // must match exactly.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadDoseTable(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const DoseTableError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

}  // namespace
}  // namespace milvastrin
