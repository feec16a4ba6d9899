/*
 * Tests the readers that turn text lines into a PlateImport, and ApplyPlateImport, which copies a
 * successful import into a Plate. DetectImportKind picks the format from a first line.
 * ReadGenesisExport and ReadProcedureSummaryExport read marker-led blocks; they stop at the first
 * bad row or well, keep the metadata met before it and leave no plate. ReadDelimitedRows and
 * ScanDelimitedRows read rows from a chosen line and field position and record bad wells in
 * FailedWells instead of stopping. The helpers write well (r, c) as r + c/100, so every value
 * names its own position.
 */
#include "import/plate_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/text_helpers.h"
#include "import/well_reading.h"

namespace milvastrin {

// Declared in the namespace beside WellPosition so googletest can print failing positions as
// (row,column).
void PrintTo(const WellPosition& well, std::ostream* out) {
  *out << "(" << well.Row << "," << well.Column << ")";
}

namespace {

using Lines = std::vector<std::string>;

// Well (r, c) of the test plates holds r + c/100, written "r.cc".
std::string WellText(int row, int column, char decimal = '.') {
  // WellText(3, 7) gives "3.07" and WellText(2, 12, ',') gives "2,12"; the zero pad keeps two
  // digits after the decimal mark.
  return std::to_string(row) + decimal + (column < 10 ? "0" : "") + std::to_string(column);
}

std::string RowLine(int row, char delimiter, char decimal = '.') {
  // The row letter is 'A' + row - 1, so row 8 gives "H"; each of the 12 wells follows its own
  // delimiter.
  std::string line(1, static_cast<char>('A' + row - 1));
  for (int c = 1; c <= kPlateColumns; ++c) line += delimiter + WellText(row, c, decimal);
  return line;
}

Lines DataBlock(char delimiter, char decimal = '.') {
  // The header line comes first: the semicolon form starts with an empty caption field, while the
  // space form is only skipped by the Genesis reader.
  Lines block{delimiter == ';' ? ";1;2;3;4;5;6;7;8;9;10;11;12" : "  1 2 3 4 5 6 7 8 9 10 11 12"};
  for (int r = 1; r <= kPlateRows; ++r) block.push_back(RowLine(r, delimiter, decimal));
  return block;
}

// a is taken by value, so the caller's list is never changed.
Lines Concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Checks all 96 texts and values, so any shift of fields shows; values are compared with
// ParseNumber's result rather than literals.
void ExpectTestPlate(const PlateImport& import) {
  ASSERT_TRUE(import.HasPlate) << import.Failure.value_or("");
  EXPECT_FALSE(import.Failure);
  for (int r = 1; r <= kPlateRows; ++r) {
    for (int c = 1; c <= kPlateColumns; ++c) {
      EXPECT_EQ(import.WellTexts[r - 1][c - 1], WellText(r, c));
      EXPECT_EQ(import.Absorbances[r - 1][c - 1], *ParseNumber(WellText(r, c)));
    }
  }
  EXPECT_EQ(import.RowCaptions[0], "A");
  EXPECT_EQ(import.RowCaptions[7], "H");
  EXPECT_EQ(import.ColumnCaptions[0], "1");
  EXPECT_EQ(import.ColumnCaptions[11], "12");
}

// "Procedure Summary" and "LABSYSTEMS GENESI" are both 17 characters; the match is case-sensitive
// and untrimmed, so a byte-order mark or a leading space falls back to DelimitedText.
TEST(DetectImportKind, First17CharactersExactly) {
  const struct {
    const char* line;
    ImportKind kind;
  } cases[] = {
      {"LABSYSTEMS GENESIS V3.05", ImportKind::GenesisExport},
      {"LABSYSTEMS GENESI", ImportKind::GenesisExport},
      {"Procedure Summary", ImportKind::ProcedureSummaryExport},
      {"Procedure Summary;;;", ImportKind::ProcedureSummaryExport},
      {"Procedure Summar", ImportKind::DelimitedText},  // shorter than 17
      {"procedure summary", ImportKind::DelimitedText},
      {"PROCEDURE SUMMARY", ImportKind::DelimitedText},
      {"\xEF\xBB\xBFProcedure Summary", ImportKind::DelimitedText},  // byte-order mark
      {" LABSYSTEMS GENESIS", ImportKind::DelimitedText},
      {"", ImportKind::DelimitedText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(DetectImportKind(c.line), c.kind);
  }
}

// The line after "Comments:" is the comment, and "Raw data values" starts the header line and 8
// rows; the Genesis reader sets no test name.
TEST(ReadGenesisExport, ReadsMetadataAndBlock) {
  const Lines lines =
      Concat({"Filter 1 540", "Comments:", "HeLa, 48 h", "Raw data values"}, DataBlock(' '));
  const PlateImport import = ReadGenesisExport(lines);
  EXPECT_EQ(import.Kind, ImportKind::GenesisExport);
  ExpectTestPlate(import);
  EXPECT_EQ(import.WaveLength, "540");
  EXPECT_EQ(import.Comments, "HeLa, 48 h");
  EXPECT_FALSE(import.TestName);
}

// The wavelength is the last blank-separated word when the first word is exactly "Filter", so the
// bare line "Filter" yields "Filter".
TEST(ReadGenesisExport, FilterLines) {
  const struct {
    const char* line;
    std::optional<std::string> waveLength;
  } cases[] = {
      {"Filter 1 540", "540"},        {"  Filter   2   620  ", "620"},
      {"Filter: 540", std::nullopt},  // the first word must be exactly "Filter"
      {"filter 1 540", std::nullopt}, {"Filter", "Filter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ReadGenesisExport({c.line}).WaveLength, c.waveLength);
  }
}

// The second block changes only row A to 9s, so row B still reads 2.01, which shows that the
// second block was read whole.
TEST(ReadGenesisExport, LaterMetadataAndBlocksReplaceEarlier) {
  Lines second = DataBlock(' ');
  second[1] = "A 9 9 9 9 9 9 9 9 9 9 9 9";
  const Lines lines = Concat(
      Concat(Concat({"Filter 1 540", "Comments:", "first", "Raw data values"}, DataBlock(' ')),
             {"Filter 1 620", "Comments:", "second", "Raw data values"}),
      second);
  const PlateImport import = ReadGenesisExport(lines);
  EXPECT_TRUE(import.HasPlate);
  EXPECT_EQ(import.WaveLength, "620");
  EXPECT_EQ(import.Comments, "second");
  EXPECT_EQ(import.Absorbances[0][0], 9);
  EXPECT_EQ(import.Absorbances[1][0], 2.01L);
}

TEST(ReadGenesisExport, FailuresKeepMetadataMetBefore) {
  // Index 1 of the block is row A, after the header line.
  const auto withRowA = [](const std::string& rowA) {
    Lines block = DataBlock(' ');
    block[1] = rowA;
    return Concat({"Filter 1 540", "Comments:", "note", "Raw data values"}, block);
  };
  const struct {
    const char* what;
    Lines lines;
    const char* failure;
  } cases[] = {
      {"comma", withRowA("A 1,01 1.02 1.03 1.04 1.05 1.06 1.07 1.08 1.09 1.10 1.11 1.12"),
       "well A1: \"1,01\" is an invalid float"},
      {"tabs", withRowA("A 1.01 1.02 1.03 1.04 1.05 1.06 1.07 1.08 1.09 1.10 1.11\t1.12 1.13"),
       "well A11: \"1.11\t1.12\" is an invalid float"},
      {"12 words", withRowA("A 1.01 1.02 1.03 1.04 1.05 1.06 1.07 1.08 1.09 1.10 1.11"),
       "row A: 11 values; a row holds 12"},
      {"empty row", withRowA(""), "row A: 0 values; a row holds 12"},
      {"block cut short",
       Lines{"Filter 1 540", "Comments:", "note", "Raw data values", "1 2 3", RowLine(1, ' ')},
       "row B: 0 values; a row holds 12"},
      {"marker at the end", Lines{"Filter 1 540", "Comments:", "note", "Raw data values"},
       "row A: 0 values; a row holds 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PlateImport import = ReadGenesisExport(c.lines);
    EXPECT_FALSE(import.HasPlate);
    EXPECT_EQ(import.Failure, c.failure);
    EXPECT_EQ(import.WaveLength, "540");
    EXPECT_EQ(import.Comments, "note");
  }
}

// Row B's bad line is set first, yet row A is checked first, and reading stops there, before the
// later Filter line.
TEST(ReadGenesisExport, FirstFailureInRowThenColumnOrderEndsTheRead) {
  Lines block = DataBlock(' ');
  block[2] = "B 2.01 2.02 x 2.04 2.05 2.06 2.07 2.08 2.09 2.10 2.11 2.12";
  block[1] = "A 1.01 1.02 1.03 1.04 1.05 1.06 1.07 1.08 1.09 1.10 1.11 y";
  const Lines lines =
      Concat(Concat(Concat({"Raw data values"}, block), {"Filter 1 620", "Raw data values"}),
             DataBlock(' '));
  const PlateImport import = ReadGenesisExport(lines);
  EXPECT_EQ(import.Failure, "well A12: \"y\" is an invalid float");
  EXPECT_FALSE(import.HasPlate);
  EXPECT_FALSE(import.WaveLength);  // nothing after the failure is read
}

// A good first block does not survive a failed second one.
TEST(ReadGenesisExport, FailureInALaterBlockLeavesNoPlate) {
  Lines bad = DataBlock(' ');
  bad[8] = "H";
  const Lines lines =
      Concat(Concat(Concat({"Raw data values"}, DataBlock(' ')), {"Raw data values"}), bad);
  const PlateImport import = ReadGenesisExport(lines);
  EXPECT_FALSE(import.HasPlate);
  EXPECT_EQ(import.Failure, "row H: 0 values; a row holds 12");
}

// The line taken as the comment is also checked for the block marker, so one line serves both.
TEST(ReadGenesisExport, CommentLineIsAlsoTestedForTheMarker) {
  const PlateImport import =
      ReadGenesisExport(Concat({"Comments:", "Raw data values"}, DataBlock(' ')));
  EXPECT_EQ(import.Comments, "Raw data values");
  ExpectTestPlate(import);
}

TEST(ReadGenesisExport, NoBlockNoPlateNoFailure) {
  const PlateImport import = ReadGenesisExport({"Filter 1 540", "Comments:"});
  EXPECT_FALSE(import.HasPlate);
  EXPECT_FALSE(import.Failure);
  EXPECT_EQ(import.WaveLength, "540");
  EXPECT_EQ(import.Comments, "");  // read past the last line: an empty line
  EXPECT_FALSE(ReadGenesisExport({}).HasPlate);
}

// Commas are read as decimal marks; with Windows paths the name after the last backslash loses
// only its last extension, giving "mtt.2014".
TEST(ReadProcedureSummaryExport, ReadsCommaDecimals) {
  const Lines lines = Concat({"Plate Type;96 WELL PLATE", "MTT_read:570 nm"}, DataBlock(';', ','));
  const PlateImport import =
      ReadProcedureSummaryExport(lines, "D:\\assays\\mtt.2014.txt", PathStyle::Windows);
  EXPECT_EQ(import.Kind, ImportKind::ProcedureSummaryExport);
  ExpectTestPlate(import);  // well texts show the period
  EXPECT_EQ(import.TestName, "mtt.2014");
  EXPECT_FALSE(import.WaveLength);
  EXPECT_FALSE(import.Comments);
}

TEST(ReadProcedureSummaryExport, MarkersAndLaterBlocks) {
  Lines srb = DataBlock(';', ',');
  // The field after the 12 values equals the marker's wavelength, so it is dropped rather than
  // counted.
  srb[1] = "A;5;5;5;5;5;5;5;5;5;5;5;5;540";  // the block's wavelength ends the row
  const PlateImport import = ReadProcedureSummaryExport(
      Concat(Concat(Concat({"MTT_read:570"}, DataBlock(';', ',')), {"SRB_read:540"}), srb), "p");
  EXPECT_TRUE(import.HasPlate);
  EXPECT_EQ(import.Absorbances[0][0], 5);
  EXPECT_EQ(import.Absorbances[1][0], 2.01L);

  // Only exact markers start a block: another case, another wavelength, a leading space or a cut
  // number leave no plate.
  for (const char* marker : {"mtt_read:570", "MTT_read:540", " MTT_read:570", "MTT_read:57"}) {
    SCOPED_TRACE(marker);
    EXPECT_FALSE(ReadProcedureSummaryExport(Concat({marker}, DataBlock(';', ',')), "p").HasPlate);
  }
}

// ";;" gives no field, so the later values shift left: well A2 gets "1.02", and the row counts 11.
TEST(ReadProcedureSummaryExport, AnEmptyFieldLeavesTheRowShort) {
  Lines block = DataBlock(';', ',');
  block[1] = "A;1,01;;1,02;1,03;1,04;1,05;1,06;1,07;1,08;1,09;1,10;1,11";
  const PlateImport import =
      ReadProcedureSummaryExport(Concat({"MTT_read:570"}, block), "/x/run.txt");
  EXPECT_FALSE(import.HasPlate);
  EXPECT_EQ(import.WellTexts[0][1], "1.02");
  EXPECT_EQ(import.Failure, "row A: 11 values; a row holds 12");
  EXPECT_EQ(import.TestName, "run");
}

// In Windows style ':' also ends a folder, so "plate run:7.txt" leaves "7"; ".hidden" is all
// extension and leaves "".
TEST(ReadProcedureSummaryExport, TestNameFromPath) {
  const struct {
    const char* path;
    PathStyle style;
    const char* testName;
  } cases[] = {
      {"D:\\assays\\mtt.2014.txt", PathStyle::Windows, "mtt.2014"},
      {"C:plate", PathStyle::Windows, "plate"},
      {"/home/lab/plate run:7.txt", PathStyle::Windows, "7"},
      // On Linux only "/" ends a folder.
      {"/home/lab/plate run:7.txt", PathStyle::Posix, "plate run:7"},
      {"/home/lab/a\\b.csv", PathStyle::Posix, "a\\b"},
      {"/home/lab/plate 7.csv", PathStyle::Posix, "plate 7"},
      {"run.d/plate", PathStyle::Posix, "plate"},  // a period in a folder is no extension
      {"plate.", PathStyle::Posix, "plate"},
      {".hidden", PathStyle::Posix, ""},
      {"", PathStyle::Posix, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ReadProcedureSummaryExport({}, c.path, c.style).TestName, c.testName);
  }
  EXPECT_EQ(kNativePathStyle, PathStyle::Posix);  // these tests run on Linux
}

Lines CsvWithTitle(Lines rows, int extraLines = 0) {
  Lines lines{"title"};
  lines.insert(lines.end(), rows.begin(), rows.end());
  for (int i = 0; i < extraLines; ++i) lines.push_back("trailer");
  return lines;
}

Lines RowsOf(char delimiter, char decimal) {
  Lines rows;
  for (int r = 1; r <= kPlateRows; ++r) rows.push_back(RowLine(r, delimiter, decimal));
  return rows;
}

// Field positions count from 1, so 2 skips the row letter.
TEST(ReadDelimitedRows, ReadsRowsFromTheChosenLineAndPosition) {
  const std::optional<PlateImport> import =
      ReadDelimitedRows(CsvWithTitle(RowsOf(';', ',')), 1, 2, ';');
  ASSERT_TRUE(import);
  EXPECT_EQ(import->Kind, ImportKind::DelimitedText);
  ExpectTestPlate(*import);
  EXPECT_TRUE(import->FailedWells.empty());
}

// FailedWells lists 1-based positions row by row, left to right, and bad wells do not clear
// HasPlate. From position 1 the row letter fills column 1 of every row, and a row with 10 values
// fails columns 11 and 12.
TEST(ReadDelimitedRows, FailedWellsInReadingOrder) {
  const struct {
    const char* what;
    Lines lines;
    int startPosition;
    char delimiter;
    std::vector<WellPosition> failed;
  } cases[] = {
      {"start at the row letter",
       RowsOf(';', '.'),
       1,
       ';',
       {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}},
      {"runs of spaces", RowsOf(' ', '.'), 2, ' ', {}},
      {"one bad well",
       [] {
         Lines rows = RowsOf(';', '.');
         rows[2] = "C;3.01;3.02;n/a;3.04;3.05;3.06;3.07;3.08;3.09;3.10;3.11;3.12";
         return rows;
       }(),
       2,
       ';',
       {{3, 3}}},
      {"short row",
       [] {
         Lines rows = RowsOf(';', '.');
         rows[7] = "H;8.01;8.02;8.03;8.04;8.05;8.06;8.07;8.08;8.09;8.10";
         return rows;
       }(),
       2,
       ';',
       {{8, 11}, {8, 12}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<PlateImport> import =
        ReadDelimitedRows(c.lines, 0, c.startPosition, c.delimiter);
    ASSERT_TRUE(import);
    EXPECT_TRUE(import->HasPlate);
    EXPECT_EQ(import->FailedWells, c.failed);
  }
}

// Every line is the same, so row A shows what each case gives.
TEST(ReadDelimitedRows, WellTextsAreTrimmedWithCommasAsPeriods) {
  const struct {
    const char* line;
    int startPosition;
    char delimiter;
    const char* first;
    const char* second;
    bool firstIsNumber;
  } cases[] = {
      {"A;0,25;0,75", 2, ';', "0.25", "0.75", true},
      {"A; 0.25 ; 0.75 ;", 2, ';', "0.25", "0.75", true},  // blanks are no fields
      {"A;0,25;0,75", 1, ',', "A;0", "25;0", false},
      {"A -0.5 -1e-3", 2, '-', "0.5", "1e", true},        // a minus delimiter splits signs
      {"A 0.25\t0.75", 2, ' ', "0.25\t0.75", "", false},  // a tab never delimits
      {"A  0.25   0.75", 2, ' ', "0.25", "0.75", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Lines lines(kPlateRows, c.line);
    const std::optional<PlateImport> import =
        ReadDelimitedRows(lines, 0, c.startPosition, c.delimiter);
    ASSERT_TRUE(import);
    EXPECT_EQ(import->WellTexts[0][0], c.first);
    EXPECT_EQ(import->WellTexts[0][1], c.second);
    const bool firstFailed =
        !import->FailedWells.empty() && import->FailedWells.front() == WellPosition{1, 1};
    EXPECT_NE(firstFailed, c.firstIsNumber);
  }
}

// Each row has 13 fields, so position 50 reaches none: all 96 wells fail and read 0, and index 12
// is row 2's first well.
TEST(ReadDelimitedRows, StartBeyondEveryFieldFailsAll96Wells) {
  const std::optional<PlateImport> import = ReadDelimitedRows(RowsOf(';', '.'), 0, 50, ';');
  ASSERT_TRUE(import);
  EXPECT_TRUE(import->HasPlate);
  EXPECT_EQ(import->FailedWells.size(), 96u);
  EXPECT_EQ(import->FailedWells[12], (WellPosition{2, 1}));
  EXPECT_EQ(import->Absorbances[7][11], 0);
}

TEST(ReadDelimitedRows, RowsPastTheEndAreOutOfBounds) {
  Lines lines(20, "x;1;2;3");
  lines[19] = "A;1;2;x";
  EXPECT_FALSE(ReadDelimitedRows(lines, 19, 2, ';'));
  EXPECT_FALSE(ReadDelimitedRows(lines, 13, 2, ';'));
  EXPECT_TRUE(ReadDelimitedRows(lines, 12, 2, ';'));
  EXPECT_FALSE(ReadDelimitedRows(lines, -1, 2, ';'));
  EXPECT_FALSE(ReadDelimitedRows({}, 0, 1, ';'));

  // The failures of the rows read before the missing line are still known.
  const PlateImport scanned = ScanDelimitedRows(lines, 19, 2, ';');
  EXPECT_FALSE(scanned.HasPlate);
  EXPECT_EQ(scanned.Failure, kOutOfBoundsMessage);
  EXPECT_EQ(
      scanned.FailedWells,
      (std::vector<WellPosition>{
          {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}, {1, 12}}));
}

// Every well starts with all flags set and a value of 7, so anything the import fails to reset
// shows.
TEST(ApplyPlateImport, ReplacesWellsAndClearsFlags) {
  Plate plate;
  for (auto& row : plate.Wells)
    for (Well& well : row) well = {7, true, true, true, 3};
  plate.RowLetters[0] = "X";

  std::optional<PlateImport> import = ReadDelimitedRows(RowsOf(';', '.'), 0, 2, ';');
  ASSERT_TRUE(import);
  import->FailedWells = {{ 2, 3 }};
  ApplyPlateImport(*import, plate);
  for (int r = 1; r <= kPlateRows; ++r) {
    for (int c = 1; c <= kPlateColumns; ++c) {
      const Well& well = plate.At(r, c);
      const bool failed = r == 2 && c == 3;
      EXPECT_EQ(well.Absorbance, failed ? 0 : import->Absorbances[r - 1][c - 1]);
      EXPECT_EQ(well.Discarded, failed);
      EXPECT_FALSE(well.Outlier);
      EXPECT_FALSE(well.ChangedManually);
      EXPECT_EQ(well.AbsorbanceBeforeEdit, 0);
    }
  }
  EXPECT_EQ(plate.RowLetters[0], "A");
}

// A 384-well plate has 16 rows of 24 wells.
constexpr int k384Rows = 16;
constexpr int k384Columns = 24;

// A 384-well plate: row r (from 1) of well (r, c) holds r + c/100 after a
// row letter, in 16 lines after a title line.
Lines Plate384(char delimiter) {
  Lines lines{"title"};
  for (int r = 1; r <= k384Rows; ++r) {
    std::string line(1, static_cast<char>('A' + r - 1));
    for (int c = 1; c <= k384Columns; ++c) line += delimiter + WellText(r, c);
    lines.push_back(line);
  }
  return lines;
}

TEST(ReadDelimitedRows, A384WellPlateTakesSixteenLinesOfTwentyFourValues) {
  Lines lines = Plate384(';');
  // lines[16] is row P; a 25th field is past the 24 read.
  lines[16] += ";x";  // past the 24 values: not read
  // lines[5] is row E, and its last field is column 24.
  lines[5].replace(lines[5].rfind(';') + 1, std::string::npos, "n/a");  // E24
  // std::nullopt means no reference block, and {16, 24} gives the row and column counts.
  const PlateImport import = ScanDelimitedRows(lines, 1, 2, ';', std::nullopt, {16, 24});
  ASSERT_TRUE(import.HasPlate);
  EXPECT_EQ(import.Rows, 16);
  EXPECT_EQ(import.Columns, 24);
  for (int r = 1; r <= k384Rows; ++r) {
    for (int c = 1; c <= k384Columns; ++c) {
      if (r == 5 && c == 24) continue;
      EXPECT_EQ(import.Absorbances[r - 1][c - 1], *ParseNumber(WellText(r, c))) << r << "," << c;
    }
  }
  EXPECT_EQ(import.WellTexts[4][23], "n/a");
  EXPECT_EQ(import.FailedWells, (std::vector<WellPosition>{{5, 24}}));
  EXPECT_EQ(import.RowCaptions[15], "P");
  EXPECT_EQ(import.ColumnCaptions[23], "24");

  Plate plate;
  ApplyPlateImport(import, plate);
  EXPECT_EQ(plate.Rows, 16);
  EXPECT_EQ(plate.Columns, 24);
  EXPECT_EQ(plate.At(16, 24).Absorbance, 16.24L);
  EXPECT_TRUE(plate.At(5, 24).Discarded);
  EXPECT_EQ(plate.RowLetters[15], "P");

  // A 96-well plate read after it leaves nothing of the larger one.
  ApplyPlateImport(*ReadDelimitedRows(lines, 1, 2, ';'), plate);
  EXPECT_EQ(plate.Rows, 8);
  EXPECT_EQ(plate.Columns, 12);
  EXPECT_EQ(plate.At(8, 12).Absorbance, 8.12L);
  EXPECT_EQ(plate.At(16, 24).Absorbance, 0);
  EXPECT_EQ(plate.At(1, 13).Absorbance, 0);
  EXPECT_FALSE(plate.At(5, 24).Discarded);
}

TEST(ReadDelimitedRows, A1536WellPlateTakesThirtyTwoLinesOfFortyEightValues) {
  Lines lines;
  for (int r = 1; r <= 32; ++r) {
    std::string line;
    // There are no row letters, so position 1 is the first value; 1000 * r + c makes each value
    // name its well.
    for (int c = 1; c <= 48; ++c) line += (c > 1 ? ";" : "") + std::to_string(1000 * r + c);
    lines.push_back(line);
  }
  const auto import = ReadDelimitedRows(lines, 0, 1, ';', std::nullopt, {32, 48});
  ASSERT_TRUE(import);
  EXPECT_TRUE(import->FailedWells.empty());
  // Row captions run past Z into two letters: index 26 is row 27, "AA", and index 31 is row 32,
  // "AF".
  EXPECT_EQ(import->RowCaptions[26], "AA");
  EXPECT_EQ(import->RowCaptions[31], "AF");
  EXPECT_EQ(import->ColumnCaptions[47], "48");
  Plate plate;
  ApplyPlateImport(*import, plate);
  EXPECT_EQ(plate.Rows, 32);
  EXPECT_EQ(plate.Columns, 48);
  EXPECT_EQ(plate.At(1, 1).Absorbance, 1001);
  EXPECT_EQ(plate.At(32, 48).Absorbance, 32048);
  // With one line fewer only 31 rows remain, so the read fails.
  lines.pop_back();
  EXPECT_FALSE(ReadDelimitedRows(lines, 0, 1, ';', std::nullopt, {32, 48}));
}

TEST(ReadDelimitedRows, A384WellPlateWithAReferenceBlockAndTabs) {
  // Measurement in fields 2..25, reference in 26..49: every well 1 above it.
  Lines lines;
  for (int r = 1; r <= k384Rows; ++r) {
    std::string line(1, static_cast<char>('A' + r - 1));
    for (int c = 1; c <= k384Columns; ++c) line += "\t" + std::to_string(c + 1);
    for (int c = 1; c <= k384Columns; ++c) line += "\t" + std::to_string(c);
    lines.push_back(line);
  }
  // 26 is the field position of the reference block; each absorbance is measurement minus
  // reference, (c + 1) - c = 1.
  const auto import = ReadDelimitedRows(lines, 0, 2, kTabDelimiter, 26, {16, 24});
  ASSERT_TRUE(import);
  EXPECT_TRUE(import->FailedWells.empty());
  for (int r = 0; r < k384Rows; ++r)
    for (int c = 0; c < k384Columns; ++c) EXPECT_EQ(import->Absorbances[r][c], 1);
}

TEST(ReadDelimitedRows, A384WellPlateNeedsSixteenLines) {
  const Lines lines = Plate384(' ');
  EXPECT_FALSE(ReadDelimitedRows(lines, 2, 2, ' ', std::nullopt, {16, 24}));
  const PlateImport scanned = ScanDelimitedRows(lines, 2, 2, ' ', std::nullopt, {16, 24});
  EXPECT_FALSE(scanned.HasPlate);
  EXPECT_EQ(scanned.Failure, kOutOfBoundsMessage);
  // The same lines hold a 96-well plate from there.
  EXPECT_TRUE(ReadDelimitedRows(lines, 2, 2, ' '));
  // 32 by 48 is read above, but 33 rows or 49 columns throw std::invalid_argument.
  EXPECT_THROW(ScanDelimitedRows(lines, 0, 2, ' ', std::nullopt, {33, 48}), std::invalid_argument);
  EXPECT_THROW(ScanDelimitedRows(lines, 0, 2, ' ', std::nullopt, {16, 49}), std::invalid_argument);
}

// The marker with no rows after it gives a failed import, and applying it keeps the plate as it
// was.
TEST(ApplyPlateImport, WithoutAPlateChangesNothing) {
  Plate plate;
  plate.At(1, 1) = {7, true, true, true, 3};
  const PlateImport failed = ReadGenesisExport({"Raw data values"});
  ApplyPlateImport(failed, plate);
  EXPECT_EQ(plate.At(1, 1).Absorbance, 7);
  EXPECT_TRUE(plate.At(1, 1).Discarded);
}

// A row of another count of values than 12 would be read shifted or cut
// (13) or short (11): refused whatever the values, naming the row.
TEST(ExportRows, EveryRowHoldsTwelveValues) {
  const std::string twelve = " 3.01 3.02 3.03 3.04 3.05 3.06 3.07 3.08 3.09 3.10 3.11 3.12";
  const struct {
    const char* what;
    std::string rowC;  // Genesis words; the summary's row is the same with ';'
    const char* summaryTrailer;
    const char* failure;  // nullptr: read
  } cases[] = {
      {"12", "C" + twelve, "", nullptr},
      {"12 and the wavelength", "C" + twelve, " 570", nullptr},
      {"13, one repeated", "C 3.01 3.01" + twelve.substr(5), "",
       "row C: 13 values; a row holds 12"},
      {"13 at the end", "C" + twelve + " 3.13", "", "row C: 13 values; a row holds 12"},
      {"13 and the wavelength", "C" + twelve + " 3.13", " 570", "row C: 13 values; a row holds 12"},
      {"11", "C" + twelve.substr(0, twelve.size() - 5), "", "row C: 11 values; a row holds 12"},
      {"11 and the wavelength", "C" + twelve.substr(0, twelve.size() - 5), " 570",
       "row C: 11 values; a row holds 12"},
      {"another wavelength is a value", "C" + twelve + " 540", "",
       "row C: 13 values; a row holds 12"},
      {"caption only", "C", "", "row C: 0 values; a row holds 12"},
      {"1", "C 3.01", "", "row C: 1 value; a row holds 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Lines genesis = DataBlock(' ');
    genesis[3] = c.rowC;
    Lines summary = DataBlock(';', ',');
    summary[3] = c.rowC + c.summaryTrailer;
    // The summary row takes ';' for the spaces; its values keep periods, unlike its other rows.
    std::replace(summary[3].begin(), summary[3].end(), ' ', ';');
    const PlateImport fromGenesis = ReadGenesisExport(Concat({"Raw data values"}, genesis));
    const PlateImport fromSummary =
        ReadProcedureSummaryExport(Concat({"MTT_read:570"}, summary), "p");
    for (const PlateImport* import : {&fromGenesis, &fromSummary}) {
      if (c.failure == nullptr) {
        ExpectTestPlate(*import);
      } else {
        EXPECT_FALSE(import->HasPlate);
        EXPECT_EQ(import->Failure, c.failure);
      }
    }
  }
  // The wavelength trailer is the summary's alone: in a Genesis row it is a value.
  Lines genesis = DataBlock(' ');
  genesis[3] = "C" + twelve + " 570";
  EXPECT_EQ(ReadGenesisExport(Concat({"Raw data values"}, genesis)).Failure,
            "row C: 13 values; a row holds 12");
}

// Every output and the analysis file carry a reading as a double: a reading
// no double holds would give other numbers, or a file that never reopens.
TEST(ExportRows, ReadingsADoubleHolds) {
  // 1.7976931348623157e308 is the largest double and 2.2250738585072014e-308 the smallest normal
  // one; 1e-310, below that, is refused as out of range, and 0e999 is 0.
  const struct {
    const char* text;
    const char* failure;  // nullptr: read as the double of the text
  } cases[] = {
      {"1.7976931348623157e308", nullptr},
      {"2.2250738585072014e-308", nullptr},
      {"-0.5", nullptr},
      {"0e999", nullptr},
      {"1e-5000", nullptr},  // below the extended range: 0
      {"1e400", "well B4: \"1e400\" is beyond the range of a double"},
      {"-1e400", "well B4: \"-1e400\" is beyond the range of a double"},
      {"1.8e308", "well B4: \"1.8e308\" is beyond the range of a double"},
      {"1e-310", "well B4: \"1e-310\" is beyond the range of a double"},
      {"1e99999", "well B4: \"1e99999\" is an invalid float"},  // beyond the extended range
      {"nan", "well B4: \"nan\" is an invalid float"},
      {"inf", "well B4: \"inf\" is an invalid float"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Lines block = DataBlock(' ');
    block[2] =
        std::string("B 2.01 2.02 2.03 ") + c.text + " 2.05 2.06 2.07 2.08 2.09 2.10 2.11 2.12";
    const PlateImport import = ReadGenesisExport(Concat({"Raw data values"}, block));
    if (c.failure == nullptr) {
      ASSERT_TRUE(import.HasPlate) << import.Failure.value_or("");
      EXPECT_EQ(import.Absorbances[1][3], *ParseNumber(c.text));
    } else {
      EXPECT_FALSE(import.HasPlate);
      EXPECT_EQ(import.Failure, c.failure);
    }
    // A delimited file marks the well failed: discarded by the window, refused by the tool.
    Lines rows = RowsOf(';', '.');
    rows[1] =
        std::string("B;2.01;2.02;2.03;") + c.text + ";2.05;2.06;2.07;2.08;2.09;2.10;2.11;2.12";
    const std::optional<PlateImport> delimited = ReadDelimitedRows(rows, 0, 2, ';');
    ASSERT_TRUE(delimited);
    EXPECT_EQ(delimited->FailedWells.empty(), c.failure == nullptr);
    EXPECT_EQ(delimited->WellTexts[1][3], c.text);
    if (c.failure != nullptr) {
      EXPECT_EQ(delimited->Absorbances[1][3], 0);
    }
  }
}

TEST(ExportRows, ReadingMessagesNameTheWell) {
  // The message names the well by row letter and 1-based column, and ReadWell's result picks its
  // wording: an empty text is invalid, and so is a comma decimal read as one well.
  EXPECT_EQ(WellReadingMessage({8, 12}, "", ReadWell("")), "well H12: \"\" is an invalid float");
  EXPECT_EQ(WellReadingMessage({16, 24}, "0,5", ReadWell("0,5")),
            "well P24: \"0,5\" is an invalid float");
  EXPECT_EQ(WellReadingMessage({1, 1}, "1e400", ReadWell("1e400")),
            "well A1: \"1e400\" is beyond the range of a double");
}

// The difference of two readings is a reading too: it must fit a double.
TEST(ReadDelimitedRows, ADifferenceNoDoubleHoldsFails) {
  // Measurement fields 2 to 13 hold 1, and the reference from field 14 holds 0.5, so each well
  // reads 0.5.
  Lines rows(kPlateRows,
             "A\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t0.5\t0.5\t0.5\t0.5\t0.5\t0.5\t0.5"
             "\t0.5\t0.5\t0.5\t0.5\t0.5");
  // Well C1 gives 1.7e308 - (-1.7e308) = 3.4e308, past the largest double, so it fails and reads
  // 0, while C2 still reads 0.5.
  rows[2] =
      "C\t1.7e308\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t-1.7e308\t0.5\t0.5\t0.5\t0.5\t0.5\t0.5"
      "\t0.5\t0.5\t0.5\t0.5\t0.5";
  const std::optional<PlateImport> import = ReadDelimitedRows(rows, 0, 2, kTabDelimiter, 14);
  ASSERT_TRUE(import);
  EXPECT_EQ(import->FailedWells, (std::vector<WellPosition>{{3, 1}}));
  EXPECT_EQ(import->Absorbances[2][0], 0);
  EXPECT_EQ(import->Absorbances[2][1], 0.5L);
}

}  // namespace
}  // namespace milvastrin
