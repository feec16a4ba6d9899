/*
 * Tests LongTableReader, which reads a long table with one line per well from a ByteSource. Each
 * call to Next gives one TablePlate, until Next returns nothing. A fault of the whole table throws
 * TableError and ends the reading. A fault inside one plate is stored in that plate's Error, and
 * the plates after it are still read. The helpers feed the text a few bytes at a time, so that
 * lines cross read boundaries, and gather every fault into one string. The last tests check
 * MatchesTypePattern against a simple recursive definition.
 */
#include "import/long_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace milvastrin {
namespace {

using namespace std::string_literals;

// The bytes of text, given a few at a time so that lines cross the reads.
ByteSource FromText(std::string text, size_t step = 7) {
  // The text and the read position sit in shared_ptrs, so every copy of the returned callable
  // advances the same position.
  auto bytes = std::make_shared<std::string>(std::move(text));
  auto at = std::make_shared<size_t>(0);
  return [bytes, at, step](char* buffer, size_t size) {
    // Each read gives the smallest of the buffer size, the step and the bytes still left. For
    // example, 10 bytes with step 7 are given as 7, then 3, then 0 on every later call.
    const size_t count = std::min({size, step, bytes->size() - *at});
    std::memcpy(buffer, bytes->data() + *at, count);
    *at += count;
    return count;
  };
}

// Calls Next until it returns nothing and keeps every plate, including plates that carry an Error.
std::vector<TablePlate> ReadAll(const std::string& text, const LongTableOptions& options = {}) {
  LongTableReader reader(FromText(text), "t.csv", options);
  std::vector<TablePlate> plates;
  while (std::optional<TablePlate> plate = reader.Next()) plates.push_back(std::move(*plate));
  return plates;
}

// The fault of the whole table, or of each plate joined by " | ".
std::string Faults(const std::string& text, const LongTableOptions& options = {}) {
  // Gives "(none)" when no plate has an Error. A thrown TableError replaces any plate faults
  // already gathered with "table: " and its message.
  try {
    std::string faults;
    for (const TablePlate& plate : ReadAll(text, options))
      if (plate.Error) faults += (faults.empty() ? "" : " | ") + *plate.Error;
    return faults.empty() ? "(none)" : faults;
  } catch (const TableError& e) {
    return std::string("table: ") + e.what();
  }
}

// A plate that keeps every map rule: cells, medium, one compound at two doses.
std::string GoodPlate(const std::string& id, const std::string& name = "X") {
  // Builds four lines: A1 is cells at 0.9, A2 is medium at 0.1, and B1 and B2 are the compound at
  // dose 10 (0.5) and dose 1 (0.7). Each line ends in '\n'.
  return id + ",A1,0.9,cells,,\n" + id + ",A2,0.1,medium,,\n" + id + ",B1,0.5,compound," + name +
         ",10\n" + id + ",B2,0.7,compound," + name + ",1\n";
}

// Uses the default column names in their default order; the header is 32 bytes long.
const std::string kHeader = "plate,well,value,type,name,dose\n";

TEST(LongTableReader, FaultsOfTheTableAndOfItsPlates) {
  // Setting the size to 96 wells lets a well be given as a bare position number. Renaming the well
  // column makes the default header lack it.
  LongTableOptions positions;
  positions.Size = PlateSizeOfWells(96);
  LongTableOptions renamed;
  renamed.Columns.Well = "POSITION";
  const struct {
    std::string text;
    LongTableOptions options;
    std::string fault;
  } cases[] = {
      {"", {}, "table: t.csv: no header line"},
      {"\n  \n", {}, "table: t.csv: no header line"},
      {"plate,well,value,type,name\n", {}, "table: t.csv, line 1: no column \"dose\""},
      {"plate,well,value,type,name,dose,Dose\n",
       {},
       "table: t.csv, line 1: column \"dose\" appears twice"},
      {"BARCODE,well,value,type,name,dose\n", {}, "table: t.csv, line 1: no column \"plate\""},
      {kHeader + "P1,A1,0.9,cells,,\n", renamed,
       "table: t.csv, line 1: no column \"POSITION\" (the well column)"},
      {kHeader + "P1,A1,0.9,cells\n", {}, "table: t.csv, line 2: 4 fields; the header has 6"},
      {kHeader + "P1,A1,\"0.9,cells,,\n", {}, "table: t.csv, line 2: unterminated quoted field"},
      {kHeader + "P1,\"A1\"x,0.9,cells,,\n", {}, "table: t.csv, line 2: text after a quoted field"},
      {kHeader + ",A1,0.9,cells,,\n", {}, "table: t.csv, line 2: no plate"},
      {kHeader + "P1,12,0.9,cells,,\n",
       {},
       "table: t.csv, line 2: well \"12\" is a position; --plate-size 96, 384 or 1536 says the "
       "plate"},
      // Interrupted and resumed: an error naming the line, after plate P2.
      {kHeader + GoodPlate("P1") + GoodPlate("P2") + "P1,C1,0.5,cells,,\n",
       {},
       "table: t.csv, line 10: plate \"P1\" comes back after other plates (its lines from line "
       "2); a plate's lines must be together, or give --unsorted"},
      // Faults of one plate: the others go on.
      {kHeader + GoodPlate("P1") + "P2,A1,0.9,cells,,\nP2,A1,0.8,cells,,\n" + GoodPlate("P3"),
       {},
       "t.csv, plate \"P2\", line 7, well A1: listed twice (first on line 6)"},
      {kHeader + "P1,A1,0.9,cells,,\nP1,B1,0.5,compound,,10\n",
       {},
       "t.csv, plate \"P1\", line 3, well B1: a compound well needs a name"},
      {kHeader + "P1,A1,0.9,cells,,\nP1,B1,0.5,compound,X,0\n",
       {},
       "t.csv, plate \"P1\", line 3, well B1: dose \"0\" is not a positive finite number"},
      {kHeader + "P1,A1,0.9,cells,,\nP1,B1,0.5,compound,X,\n",
       {},
       "t.csv, plate \"P1\", line 3, well B1: a compound well needs a dose"},
      {kHeader + "P1,A1,n/a,cells,,\n" + GoodPlate("P1").substr(GoodPlate("P1").find('\n') + 1),
       {},
       "t.csv, plate \"P1\", line 2, well A1: value \"n/a\" is not a number"},
      {kHeader + "P1,A1,0.9,cells,,\nP1,B1,0.5,compound,X,10\nP1,B2,0.5,compound,X,10\n",
       {},
       "t.csv, plate \"P1\": no well of type medium"},
      {kHeader + "P1,A1,0.9,Cells,,\nP1,A2,0.1,blank,,\n",
       {},
       "t.csv, plate \"P1\", line 3, well A2: unknown type \"blank\" (cells, medium, compound or "
       "empty)"},
      {kHeader + "P1,97,0.9,cells,,\n", positions,
       "t.csv, plate \"P1\", line 2: position 97 is outside 1..96"},
      {kHeader + "P1,A13,0.9,cells,,\n", positions,
       "t.csv, plate \"P1\", line 2, well A13: outside A1..H12"},
      // Leading zeros belong to the position; the text is quoted as written.
      {kHeader + "P1,000001,0.9,cells,,\nP1,0002,0.1,medium,,\nP1,13,0.5,compound,X,10\n"
                 "P1,0014,0.7,compound,X,1\n",
       positions, "(none)"},
      {kHeader + "P1,0000000097,0.9,cells,,\n", positions,
       "t.csv, plate \"P1\", line 2: position 0000000097 is outside 1..96"},
      // A NUL or another control character in a quoted text keeps the rest of
      // the message.
      {kHeader + "P1,A1,0\0x,cells,,\n"s,
       {},
       "t.csv, plate \"P1\", line 2, well A1: value \"0\\x00x\" is not a number"},
      {kHeader + "P\0\x01,A1,0.9,cells,,\n"s,
       {},
       "t.csv, plate \"P\\x00\\x01\": no well of type medium"},
      {kHeader + GoodPlate("P1") + GoodPlate("P2"), {}, "(none)"},
  };
  // Runs each case through Faults, so table faults and plate faults are compared as one string.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Faults(c.text, c.options), c.fault);
  }
}

TEST(LongTableReader, PlatesComeInTheOrderOfTheirFirstLineWithTheirMapsAndReadings) {
  const std::vector<TablePlate> plates = ReadAll(kHeader + GoodPlate("P2") + GoodPlate("P1", "Y"));
  ASSERT_EQ(plates.size(), 2u);
  EXPECT_EQ(plates[0].Id, "P2");
  EXPECT_EQ(plates[0].FirstLine, 2u);
  EXPECT_EQ(plates[1].Id, "P1");
  EXPECT_EQ(plates[1].FirstLine, 6u);
  const TablePlate& p = plates[1];
  EXPECT_EQ(p.Layout.Rows, 8);
  EXPECT_EQ(p.Layout.CellsWells, (std::vector<WellPosition>{{1, 1}}));
  ASSERT_EQ(p.Layout.Compounds.size(), 1u);
  EXPECT_EQ(p.Layout.Compounds[0].Name, "Y");
  // At takes a 1-based row and column, so B2 is (2, 2). Well C3 is not listed, so its reading is
  // 0.
  EXPECT_EQ(p.Readings.At(2, 2).Absorbance, 0.7L);
  EXPECT_EQ(p.Readings.At(1, 1).Absorbance, 0.9L);
  EXPECT_EQ(p.Readings.At(3, 3).Absorbance, 0);
}

TEST(LongTableReader, ReadsTheFilesOwnColumnsTypesAndPositions) {
  // Another delimiter, order and names, extra columns, a BOM, CR LF, quotes,
  // positions on a 1536-well plate and the file's own type words.
  const std::string text =
      "\xEF\xBB\xBF"
      "SCAN;BARCODE;POSITION;TAG;DRUG_ID;CONC;INTENSITY\r\n"
      "1;\"S;1\";1;NC-1;NA;NA;23093\r\n"
      "1;\"S;1\";49;NC-1;NA;NA;23100\r\n"
      "1;\"S;1\";2;B;NA;NA;1500\r\n"
      "1;\"S;1\";3;UN-USED;NA;NA;300\r\n"
      "1;\"S;1\";1536;L1-D1-S;\"Drug \"\"7\"\"\";10;2000,5\r\n"
      "1;\"S;1\";1535;L1-D2-S;\"Drug \"\"7\"\"\";1;12000\r\n"
      "1;\"S;1\";1534;NC-1-extra;NA;NA;1\r\n";
  LongTableOptions options;
  // "barcode" finds the header's "BARCODE", because column names are compared without regard to
  // case.
  options.Columns = {.Plate = "barcode",
                     .Well = "POSITION",
                     .Value = "INTENSITY",
                     .Type = "TAG",
                     .Name = "DRUG_ID",
                     .Dose = "CONC"};
  // First match wins: "NC-1-extra" is skipped by the rule before "NC-1*".
  options.TypeRules = {{"cells", "NC-1"},
                       {"empty", "NC-1-*"},
                       {"cells", "NC-1*"},
                       {"medium", "B"},
                       {"compound", "L*-D*-S"}};
  // On 1536 wells, positions run row by row over 32 rows of 48 columns. So 1 is (1, 1), 49 is (2,
  // 1), 2 is (1, 2), and 1536 is (32, 48). "UN-USED" matches no rule, and "NC-1-extra" is typed
  // "empty".
  options.Size = PlateSizeOfWells(1536);
  const std::vector<TablePlate> plates = ReadAll(text, options);
  ASSERT_EQ(plates.size(), 1u);
  const TablePlate& p = plates[0];
  ASSERT_FALSE(p.Error) << *p.Error;
  EXPECT_EQ(p.Id, "S;1");
  EXPECT_EQ(p.Layout.Rows, 32);
  EXPECT_EQ(p.Layout.Columns, 48);
  EXPECT_EQ(p.Layout.CellsWells, (std::vector<WellPosition>{{1, 1}, {2, 1}}));
  EXPECT_EQ(p.Layout.MediumWells, (std::vector<WellPosition>{{1, 2}}));
  ASSERT_EQ(p.Layout.Compounds.size(), 1u);
  EXPECT_EQ(p.Layout.Compounds[0].Name, "Drug \"7\"");
  EXPECT_EQ(p.Layout.Compounds[0].Doses[0].Wells, (std::vector<WellPosition>{{32, 48}}));
  // A semicolon table reads a decimal comma.
  EXPECT_EQ(p.Readings.At(32, 48).Absorbance, 2000.5L);
  // Positions 1 and 49 are both cells wells, and position 1 keeps its own reading.
  EXPECT_EQ(p.Readings.At(1, 1).Absorbance, 23093);
  EXPECT_EQ(p.Readings.At(1, 3).Absorbance, 0);  // skipped
}

TEST(LongTableReader, UnsortedGathersAPlatesLinesFromAllOverTheFile) {
  const std::string first = GoodPlate("P1");
  const std::string second = GoodPlate("P2");
  // half is where P1's B1 line starts. P1's cells and medium lines therefore come before all of
  // P2, and its compound lines come after P2.
  const size_t half = first.find("P1,B1");
  const std::string text = kHeader + first.substr(0, half) + second + first.substr(half);
  LongTableOptions options;
  options.Unsorted = true;
  // Without Unsorted, this order would bring the "comes back after other plates" table fault. With
  // it, P1 is read whole, without a fault, and still comes first.
  const std::vector<TablePlate> plates = ReadAll(text, options);
  ASSERT_EQ(plates.size(), 2u);
  EXPECT_EQ(plates[0].Id, "P1");
  EXPECT_FALSE(plates[0].Error);
  EXPECT_EQ(plates[0].Layout.Compounds.size(), 1u);
  EXPECT_EQ(plates[1].Id, "P2");
}

TEST(LongTableReader, RefusesMoreBytesThanTheLimit) {
  LongTableOptions options;
  // The header (32 bytes) and one good plate (84 bytes) already exceed 100. The whole table is
  // therefore refused, and no plate result is kept.
  options.MaxBytes = 100;
  EXPECT_EQ(Faults(kHeader + GoodPlate("P1") + GoodPlate("P2"), options),
            "table: t.csv: larger than the table size limit of 100 bytes (--max-table-size)");
}

// The 1 MB limit holds for the line itself, however the reads fall, and a
// message quotes at most kMessageEchoLength characters of a text.
TEST(LongTableReader, LongLinesAndLongTextsInMessages) {
  const std::string plate = GoodPlate("P1");
  // rest is the plate without its A1 line, so each case supplies its own A1 line.
  const std::string rest = plate.substr(plate.find('\n') + 1);
  // Well A1's line: "P1,A1,VALUE,cells,NAME," (a cells well's name is not read).
  const std::string a1 = "P1,A1,,cells,,";
  const struct {
    const char* name;
    std::string value;
    std::string padding;  // as the name
    std::string fault;
  } cases[] = {
      {"a line of 1,100,000 bytes", "0.9", std::string(1'100'000 - a1.size() - 3, 'x'),
       "table: t.csv, line 2: longer than 1 MB"},
      {"a line of exactly 1 MB", "0.9", std::string(1024 * 1024 - a1.size() - 3, 'x'), "(none)"},
      {"a long text", std::string(5000, 'x'), "",
       "t.csv, plate \"P1\", line 2, well A1: value \"" + std::string(200, 'x') +
           "...\" is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = kHeader + "P1,A1," + c.value + ",cells," + c.padding + ",\r\n" + rest;
    // Each case runs with reads of 7 bytes, 64 KiB and 1 MiB, and must give the same result
    // whichever way the reads split the long line.
    for (const size_t step : {size_t{7}, size_t{1} << 16, size_t{1} << 20}) {
      SCOPED_TRACE(step);
      std::string faults;
      try {
        LongTableReader reader(FromText(text, step), "t.csv", {});
        while (std::optional<TablePlate> read = reader.Next())
          if (read->Error) faults += *read->Error;
      } catch (const TableError& e) {
        faults = std::string("table: ") + e.what();
      }
      EXPECT_EQ(faults.empty() ? "(none)" : faults, c.fault);
    }
  }
}

// --unsorted holds the lines compactly and gives each plate as a sorted
// table gives it: the same map, readings, first line and line numbers.
TEST(LongTableReader, UnsortedGivesThePlatesOfTheSortedTable) {
  // Holds each plate's text split into its lines, each line keeping its '\n'.
  std::vector<std::vector<std::string>> plates;
  for (const char* id : {"P1", "P2", "P3"}) {
    std::vector<std::string> lines;
    const std::string plate = GoodPlate(id, std::string("drug of ") + id);
    // The loop ends because every GoodPlate text ends in '\n', so find never misses.
    for (size_t at = 0; at < plate.size();) {
      const size_t end = plate.find('\n', at);
      lines.push_back(plate.substr(at, end + 1 - at));
      at = end + 1;
    }
    plates.push_back(lines);
  }
  // The extra line repeats P3's A1 well, so only P3 has a fifth line, at k = 4.
  plates[2].push_back("P3,A1,0.8,cells,,\n");  // a fault, named by its line
  // Round robin: line k of every plate, then line k + 1.
  std::string shuffled = kHeader;
  std::vector<std::vector<size_t>> numbers(plates.size());
  size_t number = 1;
  for (size_t k = 0; k < 5; ++k)
    for (size_t p = 0; p < plates.size(); ++p)
      if (k < plates[p].size()) {
        shuffled += plates[p][k];
        numbers[p].push_back(++number);
      }
  LongTableOptions unsorted;
  unsorted.Unsorted = true;
  const std::vector<TablePlate> read = ReadAll(shuffled, unsorted);
  ASSERT_EQ(read.size(), plates.size());
  for (size_t p = 0; p < plates.size(); ++p) {
    SCOPED_TRACE(p);
    std::string sorted = kHeader;
    for (const std::string& line : plates[p]) sorted += line;
    // The expected plate comes from reading that plate's lines alone as a sorted table. Its line
    // numbers differ from the shuffled table's, so FirstLine is checked against the recorded
    // numbers instead.
    const TablePlate expected = ReadAll(sorted).at(0);
    EXPECT_EQ(read[p].Id, expected.Id);
    EXPECT_EQ(read[p].FirstLine, numbers[p].front());
    EXPECT_EQ(read[p].Layout.CellsWells, expected.Layout.CellsWells);
    EXPECT_EQ(read[p].Layout.MediumWells, expected.Layout.MediumWells);
    ASSERT_EQ(read[p].Layout.Compounds.size(), expected.Layout.Compounds.size());
    for (size_t c = 0; c < expected.Layout.Compounds.size(); ++c)
      EXPECT_EQ(read[p].Layout.Compounds[c].Name, expected.Layout.Compounds[c].Name);
    // Compares every well of the grid, including wells not listed, whose readings are 0 on both
    // sides.
    for (int row = 1; row <= expected.Readings.Rows; ++row)
      for (int column = 1; column <= expected.Readings.Columns; ++column)
        EXPECT_EQ(read[p].Readings.At(row, column).Absorbance,
                  expected.Readings.At(row, column).Absorbance);
  }
  EXPECT_FALSE(read[0].Error);
  ASSERT_TRUE(read[2].Error);
  EXPECT_EQ(*read[2].Error, "t.csv, plate \"P3\", line " + std::to_string(numbers[2][4]) +
                                ", well A1: listed twice (first on line " +
                                std::to_string(numbers[2][0]) + ")");
}

// Whether text matches pattern by the definition: '*' any run, every other
// character itself.
bool MatchesByDefinition(std::string_view pattern, std::string_view text) {
  // Serves as the reference for MatchesTypePattern: an empty pattern matches only empty text.
  if (pattern.empty()) return text.empty();
  // A star tries every length of run, from none up to the whole rest of the text, and succeeds if
  // any split lets the rest of the pattern match.
  if (pattern[0] == '*')
    for (size_t skip = 0; skip <= text.size(); ++skip)
      if (MatchesByDefinition(pattern.substr(1), text.substr(skip))) return true;
  if (pattern[0] == '*') return false;
  return !text.empty() && text[0] == pattern[0] &&
         MatchesByDefinition(pattern.substr(1), text.substr(1));
}

TEST(MatchesTypePattern, AgreesWithTheDefinitionOnEveryShortPatternAndText) {
  // Every pattern over {a, b, *} up to 5 characters against every text over
  // {a, b} up to 6: the overlaps and repeats where a search can go wrong.
  const auto all = [](const std::string& letters, size_t longest) {
    // Builds the words breadth first from "", adding each letter to every word shorter than
    // longest. The words therefore come in order of length: 364 patterns and 127 texts, for 46,228
    // pairs.
    std::vector<std::string> words{""};
    // Uses an index rather than an iterator because push_back can reallocate words. size() is read
    // again on every pass, so the words just added are extended in turn.
    for (size_t at = 0; at < words.size(); ++at)
      if (words[at].size() < longest)
        for (const char c : letters) words.push_back(words[at] + c);
    return words;
  };
  const std::vector<std::string> texts = all("ab", 6);
  for (const std::string& pattern : all("ab*", 5))
    for (const std::string& text : texts)
      ASSERT_EQ(MatchesTypePattern(pattern, text), MatchesByDefinition(pattern, text))
          << "pattern \"" << pattern << "\", text \"" << text << "\"";
}

TEST(MatchesTypePattern, StarMatchesAnyRun) {
  const struct {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      {"L*", "L1-D1-S", true},
      {"L*", "L", true},
      {"L*", "XL1", false},
      {"*-S", "L1-D1-S", true},
      {"L*-D*-S", "L1-D1-S", true},
      {"L*-D*-S", "L1-D1-X", false},
      {"NC-1", "NC-1", true},
      {"NC-1", "NC-10", false},
      {"nc-1", "NC-1", false},
      {"*", "", true},
      {"", "", true},
      {"a*a*a*a*b", "aaaaaaaaaaaaaaaa", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesTypePattern(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
}

}  // namespace
}  // namespace milvastrin
