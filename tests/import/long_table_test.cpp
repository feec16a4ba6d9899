#include "import/long_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace milvastrin {
namespace {

// The bytes of text, given a few at a time so that lines cross the reads.
ByteSource FromText(std::string text, size_t step = 7) {
  auto bytes = std::make_shared<std::string>(std::move(text));
  auto at = std::make_shared<size_t>(0);
  return [bytes, at, step](char* buffer, size_t size) {
    const size_t count = std::min({size, step, bytes->size() - *at});
    std::memcpy(buffer, bytes->data() + *at, count);
    *at += count;
    return count;
  };
}

std::vector<TablePlate> ReadAll(const std::string& text, const LongTableOptions& options = {}) {
  LongTableReader reader(FromText(text), "t.csv", options);
  std::vector<TablePlate> plates;
  while (std::optional<TablePlate> plate = reader.Next()) plates.push_back(std::move(*plate));
  return plates;
}

// The fault of the whole table, or of each plate joined by " | ".
std::string Faults(const std::string& text, const LongTableOptions& options = {}) {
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
  return id + ",A1,0.9,cells,,\n" + id + ",A2,0.1,medium,,\n" + id + ",B1,0.5,compound," + name +
         ",10\n" + id + ",B2,0.7,compound," + name + ",1\n";
}

const std::string kHeader = "plate,well,value,type,name,dose\n";

TEST(LongTableReader, FaultsOfTheTableAndOfItsPlates) {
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
      {kHeader + GoodPlate("P1") + GoodPlate("P2"), {}, "(none)"},
  };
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
  EXPECT_EQ(p.Readings.At(1, 1).Absorbance, 23093);
  EXPECT_EQ(p.Readings.At(1, 3).Absorbance, 0);  // skipped
}

TEST(LongTableReader, UnsortedGathersAPlatesLinesFromAllOverTheFile) {
  const std::string first = GoodPlate("P1");
  const std::string second = GoodPlate("P2");
  const size_t half = first.find("P1,B1");
  const std::string text = kHeader + first.substr(0, half) + second + first.substr(half);
  LongTableOptions options;
  options.Unsorted = true;
  const std::vector<TablePlate> plates = ReadAll(text, options);
  ASSERT_EQ(plates.size(), 2u);
  EXPECT_EQ(plates[0].Id, "P1");
  EXPECT_FALSE(plates[0].Error);
  EXPECT_EQ(plates[0].Layout.Compounds.size(), 1u);
  EXPECT_EQ(plates[1].Id, "P2");
}

TEST(LongTableReader, RefusesMoreBytesThanTheLimit) {
  LongTableOptions options;
  options.MaxBytes = 100;
  EXPECT_EQ(Faults(kHeader + GoodPlate("P1") + GoodPlate("P2"), options),
            "table: t.csv: larger than the table size limit of 100 bytes (--max-table-size)");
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
