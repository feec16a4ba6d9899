// Tab-separated rows and the subtraction of a reference block, on the export
// of a two-wavelength reader and on small lines that show one rule each.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "import/plate_file.h"
#include "import/plate_import.h"
#include "import/text_helpers.h"

namespace milvastrin {
namespace {

using Lines = std::vector<std::string>;

const std::string kTwoBlocks = std::string(MILVASTRIN_TEST_DATA) + "/tab_export_two_blocks.txt";
// In that export plate row A is line 4; the 562 nm block starts at field 3
// and the 660 nm block at field 16.
constexpr int kRowA = 3;
constexpr int kMeasurementStart = 3;
constexpr int kReferenceStart = 16;

// An independent reading of a decimal text (the C library's).
Extended Strtold(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

// Eight copies of a line, as rows A..H.
Lines Rows(const std::string& line) { return Lines(kPlateRows, line); }

TEST(TabDelimitedRows, ReadsTheTwoWavelengthExportIntoTheRightWells) {
  const PlateFileText file = ReadPlateFileText(kTwoBlocks);
  EXPECT_EQ(DetectImportKind(file.Lines.front()), ImportKind::DelimitedText);
  EXPECT_NE(file.Lines[2].find("Temperature(\xC2\xB0"
                               "C)"),
            std::string::npos);  // the Latin-1 degree sign, now UTF-8

  const struct {
    int start;
    const char* a1;
    const char* a12;
    const char* b1;
    const char* h12;
  } blocks[] = {
      {kMeasurementStart, "0.2014", "0.9410", "0.2528", "0.1347"},
      {kReferenceStart, "0.0623", "0.0621", "0.0694", "0.0611"},
  };
  for (const auto& block : blocks) {
    SCOPED_TRACE(block.start);
    const std::optional<PlateImport> import =
        ReadDelimitedRows(file.Lines, kRowA, block.start, kTabDelimiter);
    ASSERT_TRUE(import);
    EXPECT_TRUE(import->FailedWells.empty());
    // Row A carries the temperature in field 2, the other rows an empty field:
    // both start at the same field.
    EXPECT_EQ(import->WellTexts[0][0], block.a1);
    EXPECT_EQ(import->WellTexts[0][11], block.a12);
    EXPECT_EQ(import->WellTexts[1][0], block.b1);
    EXPECT_EQ(import->WellTexts[7][11], block.h12);  // no CR, no trailing tab
    EXPECT_EQ(import->Absorbances[7][11], Strtold(block.h12));
  }
}

TEST(TabDelimitedRows, EveryTabSeparatesAField) {
  const struct {
    const char* line;
    int start;
    const char* first;
    const char* second;
    std::vector<WellPosition> failedInRowA;
  } cases[] = {
      {"\t37.10\t0.5\t0.6", 3, "0.5", "0.6", {}},
      {"\t\t0.5\t0.6", 3, "0.5", "0.6", {}},       // an empty field counts
      {"A\t 0.5 \t0.6 ", 2, "0.5", "0.6", {}},     // blanks around a value are trimmed
      {"A\t0.5\t\t0.6", 2, "0.5", "", {{1, 2}}},   // an empty field inside the block
      {"A\t0,5\t0.6", 2, "0,5", "0.6", {{1, 1}}},  // no comma decimal with the tab
      {"A 0.5 0.6", 2, "", "", {{1, 1}, {1, 2}}},  // blanks do not separate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The rest of the twelve wells are missing fields and fail too.
    const std::optional<PlateImport> import = ReadDelimitedRows(Rows(c.line), 0, c.start, '\t');
    ASSERT_TRUE(import);
    EXPECT_EQ(import->WellTexts[0][0], c.first);
    EXPECT_EQ(import->WellTexts[0][1], c.second);
    std::vector<WellPosition> failedInRowA;
    for (const WellPosition& well : import->FailedWells)
      if (well.Row == 1 && well.Column <= 2) failedInRowA.push_back(well);
    EXPECT_EQ(failedInRowA, c.failedInRowA);
  }
}

TEST(ReferenceBlock, WellsHoldTheDifferencesToTheLastDigit) {
  const PlateFileText file = ReadPlateFileText(kTwoBlocks);
  const auto read = [&](int start, std::optional<int> reference) {
    const std::optional<PlateImport> import =
        ReadDelimitedRows(file.Lines, kRowA, start, kTabDelimiter, reference);
    EXPECT_TRUE(import && import->FailedWells.empty());
    return import.value_or(PlateImport{});
  };
  const PlateImport measured = read(kMeasurementStart, std::nullopt);
  const PlateImport reference = read(kReferenceStart, std::nullopt);
  const PlateImport corrected = read(kMeasurementStart, kReferenceStart);
  EXPECT_EQ(corrected.WellTexts[0][0], "0.1391");  // 0.2014 - 0.0623

  // A file that holds the differences: once written with 21 significant
  // digits (enough for every extended value), once with the texts shown.
  Lines written(kPlateRows), shown(kPlateRows);
  for (int r = 0; r < kPlateRows; ++r) {
    for (int c = 0; c < kPlateColumns; ++c) {
      SCOPED_TRACE(testing::Message() << "well " << r + 1 << "," << c + 1);
      const Extended difference =
          Strtold(measured.WellTexts[r][c]) - Strtold(reference.WellTexts[r][c]);
      EXPECT_EQ(corrected.Absorbances[r][c], difference);
      EXPECT_EQ(Strtold(corrected.WellTexts[r][c]), difference);
      char digits[64];
      std::snprintf(digits, sizeof digits, "%.20Le", difference);
      written[static_cast<size_t>(r)] += std::string("\t") + digits;
      shown[static_cast<size_t>(r)] += "\t" + corrected.WellTexts[r][c];
    }
  }
  for (const Lines& differences : {written, shown}) {
    const std::optional<PlateImport> import = ReadDelimitedRows(differences, 0, 2, kTabDelimiter);
    ASSERT_TRUE(import);
    EXPECT_TRUE(import->FailedWells.empty());
    EXPECT_EQ(import->Absorbances, corrected.Absorbances);
  }
}

TEST(ReferenceBlock, AWellFailsWhenEitherBlockHasNoNumber) {
  const struct {
    const char* line;
    char delimiter;
    const char* text;
    std::optional<Extended> value;
  } cases[] = {
      {"A\t0.75\t\t0.125", '\t', "0.625", 0.625L},  // an exact difference
      {"A\t0.5\t\t0.5", '\t', "0", 0.0L},
      {"A\t0.1\t\t0.7", '\t', "-0.59999999999999999997",
       0.1L - 0.7L},                             // the extended difference, shown whole
      {"A\t\t\t0.125", '\t', "", std::nullopt},  // empty measurement field
      {"A\t0.75\t\t", '\t', "", std::nullopt},   // empty reference field
      {"A\t0.75\t\tn/a", '\t', "n/a", std::nullopt},
      {"A\tx\t\ty", '\t', "x", std::nullopt},                    // the measurement's text first
      {"A\t1e4932\t\t-1e4932", '\t', "1e4932", std::nullopt},    // beyond the extended range
      {"A\t1e-4940\t\t3e-4945", '\t', "1e-4940", std::nullopt},  // no double holds either
      {"A\t3e-308\t\t2.9e-308", '\t', "3e-308", std::nullopt},   // nor their difference
      {"A\t1e308\t\t-1e308", '\t', "1e308", std::nullopt},
      {"A;0,75;0,125", ';', "0.625", 0.625L},  // the word rule, commas as periods
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const int reference = c.delimiter == '\t' ? 4 : 3;
    const std::optional<PlateImport> import =
        ReadDelimitedRows(Rows(c.line), 0, 2, c.delimiter, reference);
    ASSERT_TRUE(import);
    EXPECT_EQ(import->WellTexts[0][0], c.text);
    const bool failed =
        !import->FailedWells.empty() && import->FailedWells.front() == WellPosition{1, 1};
    EXPECT_EQ(failed, !c.value);
    if (c.value) {
      EXPECT_EQ(import->Absorbances[0][0], *c.value);
      EXPECT_EQ(ParseNumber(c.text), *c.value);  // the shown text reads back
    }
  }
}

}  // namespace
}  // namespace milvastrin
