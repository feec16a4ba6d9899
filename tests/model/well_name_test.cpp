/*
 * Checks that well names parse and format the same way on every plate size. A table of spellings,
 * each paired with plate dimensions, must either parse to a given row and column or be refused.
 * Every well up to the largest plate must format to a name that reads back to the same position.
 * The test also pins the range string for three plate sizes, and shows that reading a name alone
 * does not check it against any plate.
 */
#include "model/well_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace milvastrin {
namespace {

TEST(WellNames, OneSpellingRuleOnEveryPlateSize) {
  struct Case {
    const char* text;
    int rows, columns;                 // the plate
    std::optional<WellPosition> well;  // nullopt: refused
  };
  // Rows past Z take two letters, so AA is row 27 and AF row 32, and AG is refused on a 32-row
  // plate. Lower case and leading zeros in the column are accepted. A zero column, a column too
  // long to fit, and any space, sign or other character are refused.
  const Case cases[] = {
      {"B2", 8, 12, WellPosition{2, 2}},
      {"B02", 8, 12, WellPosition{2, 2}},
      {"b002", 8, 12, WellPosition{2, 2}},
      {"H12", 8, 12, WellPosition{8, 12}},
      {"H13", 8, 12, std::nullopt},
      {"I1", 8, 12, std::nullopt},
      {"P24", 8, 12, std::nullopt},
      {"P24", 16, 24, WellPosition{16, 24}},
      {"P024", 16, 24, WellPosition{16, 24}},
      {"Q1", 16, 24, std::nullopt},
      {"AF48", 32, 48, WellPosition{32, 48}},
      {"af048", 32, 48, WellPosition{32, 48}},
      {"AA1", 32, 48, WellPosition{27, 1}},
      {"AG1", 32, 48, std::nullopt},
      {"A49", 32, 48, std::nullopt},
      {"A0", 32, 48, std::nullopt},
      {"A00", 32, 48, std::nullopt},
      {"A1234", 32, 48, std::nullopt},
      {"A99999999999999999999", 32, 48, std::nullopt},
      {"", 8, 12, std::nullopt},
      {"B", 8, 12, std::nullopt},
      {"3B", 8, 12, std::nullopt},
      {"ABC1", 32, 48, std::nullopt},
      {"B 2", 8, 12, std::nullopt},
      {"B2 ", 8, 12, std::nullopt},
      {"B-2", 8, 12, std::nullopt},
      {"B+2", 8, 12, std::nullopt},
      {"Ä2", 8, 12, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " on " + std::to_string(c.rows) + "x" +
                 std::to_string(c.columns));
    const std::optional<WellPosition> well = ParseWellName(c.text, c.rows, c.columns);
    // A failed ASSERT returns from the whole test, so later cases stop running; for refused names
    // the next line skips the position checks.
    ASSERT_EQ(well.has_value(), c.well.has_value());
    if (!well) continue;
    EXPECT_EQ(well->Row, c.well->Row);
    EXPECT_EQ(well->Column, c.well->Column);
  }
}

TEST(WellNames, NamesReadBackToTheirWells) {
  for (int row = 1; row <= kMaxPlateRows; ++row)
    for (int column = 1; column <= kMaxPlateColumns; ++column) {
      const std::string name = WellName({row, column});
      const std::optional<WellNameParts> read = ReadWellName(name);
      ASSERT_TRUE(read) << name;
      // The name read back is the canonical spelling, so comparing it with WellName's output shows
      // both functions spell names the same way.
      EXPECT_EQ(read->Name, name);
      EXPECT_EQ(read->Position.Row, row);
      EXPECT_EQ(read->Position.Column, column);
    }
  EXPECT_EQ(WellRange(8, 12), "A1..H12");
  EXPECT_EQ(WellRange(16, 24), "A1..P24");
  EXPECT_EQ(WellRange(32, 48), "A1..AF48");
  // A name past every plate is still read, for the caller to name it.
  EXPECT_EQ(ReadWellName("zz0007")->Name, "ZZ7");
}

}  // namespace
}  // namespace milvastrin
