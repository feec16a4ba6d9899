/*
 * Tests for the plate-map reader. ParsePlateLayout turns split text lines into a PlateLayout of
 * controls and compound dose groups, or throws a runtime_error whose message names the source, and
 * where it can also the line and the well. ReadPlateLayoutFile does the same from a file on disk
 * and uses the path as the source name. The helpers Parse and FaultOf run the parser on literal
 * text under the name "m.csv", so every expected message starts with that name. The tests cover
 * each refusal text, how compound names match, notes for compounds listed apart, dose-count
 * bounds, UTF-8 handling, well order, plate size and fixture files.
 */
#include "import/plate_layout_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace milvastrin {

// Defined in plate_import_test.cpp.
void PrintTo(const WellPosition& well, std::ostream* out);

namespace {

// The controls every case needs, after the header.
constexpr const char* kControls = "A1,cells,,\nA2,medium,,\n";

// Every text parsed here is named "m.csv", and the expected messages below depend on that name.
PlateLayout Parse(const std::string& text) { return ParsePlateLayout(SplitLines(text), "m.csv"); }

// Only runtime_error is caught, and its message is returned; any other exception escapes and fails
// the test. An accepted text gives "(no fault)", so accepted and refused texts can sit in one
// table of expected strings.
std::string FaultOf(const std::string& text) {
  try {
    Parse(text);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no fault)";
}

// A compound of two doses on the wells given, for maps that test other things.
std::string TwoDoses(const std::string& name, const std::string& first, const std::string& second) {
  // Two distinct doses are the fewest a compound may have, so this is the smallest valid compound.
  // For example, TwoDoses("X", "B1", "B2") gives "B1,compound,X,10\nB2,compound,X,1\n".
  return first + ",compound," + name + ",10\n" + second + ",compound," + name + ",1\n";
}

TEST(ParsePlateLayout, EveryFaultHasItsOneLineMessage) {
  const std::string header = "well,type,name,dose\n";
  // good is the smallest map that passes: the header, one cells well, one medium well and one
  // compound at two doses.
  const std::string good = header + kControls + TwoDoses("X", "B1", "B2");
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "m.csv: no header \"well,type,name,dose\""},
      {"# only a comment\n\n", "m.csv: no header \"well,type,name,dose\""},
      {"well,type,name\n", "m.csv, line 1: the header must be \"well,type,name,dose\""},
      {"\n well;type;name;dose\n", "m.csv, line 2: the header must be \"well,type,name,dose\""},
      {"\"well,type,name,dose\n", "m.csv, line 1: the header must be \"well,type,name,dose\""},
      {header + "A1,cells,\"x,,\n", "m.csv, line 2: unterminated quoted field"},
      {header + "A1,cells,\"x\"y,\n", "m.csv, line 2: text after a quoted field"},
      {header + "A1,cells,\n", "m.csv, line 2: 3 fields; a line holds 4 (well,type,name,dose)"},
      {header + "A1\n", "m.csv, line 2: 1 field; a line holds 4 (well,type,name,dose)"},
      {header + "A1,cells,,,\n", "m.csv, line 2: 5 fields; a line holds 4 (well,type,name,dose)"},
      {header + ",cells,,\n", "m.csv, line 2: \"\" is not a well"},
      {header + "AAA1,cells,,\n", "m.csv, line 2: \"AAA1\" is not a well"},
      {header + "AG1,cells,,\n", "m.csv, line 2, well AG1: outside A1..AF48"},
      {header + "ZZ1,cells,,\n", "m.csv, line 2, well ZZ1: outside A1..AF48"},
      {header + "A49,cells,,\n", "m.csv, line 2, well A49: outside A1..AF48"},
      {header + "1A,cells,,\n", "m.csv, line 2: \"1A\" is not a well"},
      {header + "A 1,cells,,\n", "m.csv, line 2: \"A 1\" is not a well"},
      {header + "A-1,cells,,\n", "m.csv, line 2: \"A-1\" is not a well"},
      {header + "B0,cells,,\n", "m.csv, line 2, well B0: outside A1..AF48"},
      {header + "P99999999999999999999,cells,,\n",
       "m.csv, line 2, well P99999999999999999999: outside A1..AF48"},
      {header + "A1,cells,,\n#\nB3,medium,,\n\na01,empty,,\n",
       "m.csv, line 6, well A1: listed twice (first on line 2)"},
      {header + "B13,cell,,\n",
       "m.csv, line 2, well B13: unknown type \"cell\" (cells, medium, compound or empty)"},
      {header + "B3,compound,,1\n", "m.csv, line 2, well B3: a compound well needs a name"},
      {header + "B3,compound,\"  \",1\n", "m.csv, line 2, well B3: a compound well needs a name"},
      {header + "B3,compound,X,\n", "m.csv, line 2, well B3: a compound well needs a dose"},
      {header + "B3,compound,X,0\n",
       "m.csv, line 2, well B3: dose \"0\" is not a positive finite number"},
      {header + "B3,compound,X,-1\n",
       "m.csv, line 2, well B3: dose \"-1\" is not a positive finite number"},
      {header + "B3,compound,X,\"1,5\"\n",
       "m.csv, line 2, well B3: dose \"1,5\" is not a positive finite number"},
      {header + "B3,compound,X,1e99999\n",
       "m.csv, line 2, well B3: dose \"1e99999\" is not a positive finite number"},
      {header + "B3,compound,X,1e-99999\n",
       "m.csv, line 2, well B3: dose \"1e-99999\" is not a positive finite number"},
      {header + "B3,compound,X,inf\n",
       "m.csv, line 2, well B3: dose \"inf\" is not a positive finite number"},
      {header + "B3,compound,X,nan\n",
       "m.csv, line 2, well B3: dose \"nan\" is not a positive finite number"},
      // Beyond a double: the outputs would hold null.
      {header + "B3,compound,X,1e400\n",
       "m.csv, line 2, well B3: dose \"1e400\" is not a positive finite number"},
      {header + "B3,cells,X,\n", "m.csv, line 2, well B3: a cells well takes no name"},
      {header + "B3,medium,,1\n", "m.csv, line 2, well B3: a medium well takes no dose"},
      {header + "B3,empty,X,1\n", "m.csv, line 2, well B3: an empty well takes no name"},
      {header + "A2,medium,,\n" + TwoDoses("X", "B1", "B2"), "m.csv: no well of type cells"},
      {header + "A1,cells,,\n" + TwoDoses("X", "B1", "B2"), "m.csv: no well of type medium"},
      {header + kControls + "A3,empty,,\n", "m.csv: no well of type compound"},
      {good + "C1,compound,Y,1\nC2,compound,Y,1e0\n",
       "m.csv: \"Y\" has 1 dose; a compound needs 2 to 24"},
      // B2 and C1..C7 are the eight wells of dose 1; C8 is one more.
      {header + kControls + TwoDoses("X", "B1", "B2") +
           "C1,compound,X,1\nC2,compound,X,1\nC3,compound,X,1\nC4,compound,X,1\n"
           "C5,compound,X,1\nC6,compound,X,1\nC7,compound,X,1.0\nC8,compound,X,1e0\n",
       "m.csv, line 13, well C8: \"X\" has more than 8 wells at dose 1e0"},
  };
  // SCOPED_TRACE prints the input text with any mismatch, because several cases share one message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FaultOf(c.text), c.message);
  }
  // The base map must pass, so each refusal above comes from what its case adds.
  EXPECT_EQ(FaultOf(good), "(no fault)");
}

// One name, one compound: the same name after another compound's line (a
// block copied and not renamed) would silently merge two compounds, and names
// differing only in case would pass for two. Blanks around a name never count.
TEST(ParsePlateLayout, ACompoundsNameIsItsOwn) {
  const std::string good =
      std::string("well,type,name,dose\n") + kControls + TwoDoses("Cis", "B1", "B2");
  const struct {
    std::string more;
    const char* message;
  } cases[] = {
      {"C1,compound,cis,5\n",
       "m.csv, line 6, well C1: \"cis\" differs from \"Cis\" (line 4) only in case"},
      {TwoDoses("Dox", "C1", "C2") + "D1,compound,CIS,5\n",
       "m.csv, line 8, well D1: \"CIS\" differs from \"Cis\" (line 4) only in case"},
      {"C1,cells,,\n\n# more\nC2,empty,,\nC3,compound,  Cis,5\n", "(no fault)"},
      {"C1,compound,Cis 2,5\nC2,compound,Cis 2,6\n", "(no fault)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.more);
    EXPECT_EQ(FaultOf(good + c.more), c.message);
  }
  // A cells line between Cis's wells is not another compound's line, so C3 joins without a note.
  // The quoted " Cis" trims to "Cis", and its dose 5 becomes a third dose group beside 10 and 1.
  const PlateLayout layout = Parse(good + "C1,cells,,\nC3,compound,\" Cis\",5\n");
  ASSERT_EQ(layout.Compounds.size(), 1u);
  EXPECT_EQ(layout.Compounds[0].Name, "Cis");
  EXPECT_EQ(layout.Compounds[0].Doses.size(), 3u);
  EXPECT_TRUE(layout.Notes.empty());
}

// A map in plate order lists a compound's wells apart; they join it, and the
// map says so once per compound, since a block copied and not renamed would
// join it the same way.
TEST(ParsePlateLayout, ACompoundListedApartJoinsWithANote) {
  const std::string text = std::string("well,type,name,dose\n") + kControls +
                           TwoDoses("Cis", "B1", "B2") + TwoDoses("Dox", "B3", "B4") +
                           TwoDoses("Cis", "C1", "C2") + TwoDoses("Dox", "C3", "C4") +
                           "D1,compound,\" Cis \",10\n";
  const PlateLayout layout = Parse(text);
  ASSERT_EQ(layout.Compounds.size(), 2u);
  // Cis's dose-10 group gathers B1, C1 and the trimmed " Cis " at D1, giving three wells.
  EXPECT_EQ(layout.Compounds[0].Doses.at(0).Wells.size(), 3u);
  // D1 also follows Dox's lines, yet it adds no second note for Cis: one note per compound, at its
  // first rejoining well.
  EXPECT_EQ(layout.Notes,
            (std::vector<std::string>{
                "m.csv, line 8, well C1: more wells of compound \"Cis\" (first on line 4) after "
                "other compounds' lines; they join its dose groups",
                "m.csv, line 10, well C3: more wells of compound \"Dox\" (first on line 6) after "
                "other compounds' lines; they join its dose groups"}));
}

TEST(ParsePlateLayout, TwentyFourDosesAtMost) {
  std::string text = std::string("well,type,name,dose\n") + kControls;
  for (int dose = 1; dose <= 24; ++dose)
    text += "C" + std::to_string(dose) + ",compound,X," + std::to_string(dose) + "\n";
  // Twenty-four distinct doses is the upper bound and is still accepted.
  EXPECT_EQ(Parse(text).Compounds.at(0).Doses.size(), 24u);
  EXPECT_EQ(FaultOf(text + "D1,compound,X,25\n"),
            "m.csv, line 28, well D1: \"X\" has more than 24 doses");
}

// The lines are given as TextLines rather than split from a string, so the name's bytes reach the
// UTF-8 check unchanged.
TEST(ParsePlateLayout, InvalidUtf8NameFromLinesGivenDirectly) {
  const TextLines lines{"well,type,name,dose", "A1,cells,,", "A2,medium,,", "B1,compound,\xC3(,1"};
  try {
    ParsePlateLayout(lines, "m.csv");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "m.csv, line 4, well B1: the name is not valid UTF-8");
  }
}

// The lines keep their bytes for the name check; a message quoting a field
// is still valid UTF-8 (a byte that is not shows as its Latin-1 letter).
TEST(ParsePlateLayout, MessagesQuotingInvalidBytesAreUtf8) {
  // Each case puts a byte that is not UTF-8 into a different field (well, type, dose). The quoted
  // field in the message holds that byte as a two-byte UTF-8 sequence.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"\xFF"
       "1,cells,,",
       "m.csv, line 2: \"\xC3\xBF"
       "1\" is not a well"},
      {"B1,cell\xE9,,",
       "m.csv, line 2, well B1: unknown type \"cell\xC3\xA9\" (cells, medium, "
       "compound or empty)"},
      {"B1,compound,X,1\xB5",
       "m.csv, line 2, well B1: dose \"1\xC2\xB5\" is not a positive finite "
       "number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      ParsePlateLayout(TextLines{"well,type,name,dose", c.line}, "m.csv");
      FAIL();
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(ParsePlateLayout, BuildsTheLayoutInItsOrder) {
  // BOM, CR LF, blanks, quoted names, comments and header words in any case.
  const std::string text =
      "\xEF\xBB\xBF Well , TYPE,name,Dose\r\n"
      "# controls last in the file, listed out of order\r\n"
      "C5,compound,\"Cis, \"\"B\"\"\",1e1\r\n"
      "B4,compound,\"Cis, \"\"B\"\"\",100\r\n"
      "  \r\n"
      "A5,compound,\"Cis, \"\"B\"\"\",10\r\n"
      "A4,compound,\"Cis, \"\"B\"\"\",+100.0\r\n"
      "b5 , Compound , Dox , 0.5\r\n"
      "B3,compound,Dox,5\r\n"
      "  # a comment after blanks\r\n"
      "H1,CELLS,,\r\n"
      "A12,cells,,\r\n"
      "A3,cells, ,\r\n"
      "h12,medium,,\r\n"
      "C01,medium,,\r\n"
      "D7,empty,,\r\n";
  // The header is still found behind a byte-order mark, spaces and mixed-case words. CR LF
  // endings, a blank-only line and comments anywhere are skipped.
  const PlateLayout layout = Parse(text);
  // No well lies past H12, so the plate stays at 8 rows by 12 columns.
  EXPECT_EQ(layout.Rows, 8);
  EXPECT_EQ(layout.Columns, 12);
  // WellPosition is {row, column} counted from 1. The file lists H1, A12, A3, yet the wells come
  // out in row-major order. "A3,cells, ," shows that a blank name counts as no name.
  EXPECT_EQ(layout.CellsWells, (std::vector<WellPosition>{{1, 3}, {1, 12}, {8, 1}}));
  // C01 reads as row 3, column 1, and h12 as row 8, column 12.
  EXPECT_EQ(layout.MediumWells, (std::vector<WellPosition>{{3, 1}, {8, 12}}));
  ASSERT_EQ(layout.Compounds.size(), 2u);

  const CompoundLayout& cis = layout.Compounds[0];
  // Doubled quotes inside a quoted field give one quote each, and the quoted comma stays part of
  // the name.
  EXPECT_EQ(cis.Name, "Cis, \"B\"");
  EXPECT_TRUE(cis.Enabled);
  EXPECT_FALSE(cis.DoseError);
  ASSERT_EQ(cis.Doses.size(), 2u);
  // "+100.0" at A4 and "100" at B4 read as the same dose, so both wells share one group.
  EXPECT_EQ(cis.Doses[0].Concentration, 100.0L);
  EXPECT_EQ(cis.Doses[0].Wells, (std::vector<WellPosition>{{1, 4}, {2, 4}}));
  EXPECT_EQ(cis.Doses[1].Concentration, 10.0L);  // "1e1" and "10" are one dose
  EXPECT_EQ(cis.Doses[1].Wells, (std::vector<WellPosition>{{1, 5}, {3, 5}}));

  const CompoundLayout& dox = layout.Compounds[1];
  // "b5 , Compound , Dox , 0.5" shows that blanks around fields are trimmed and that the type
  // ignores case.
  EXPECT_EQ(dox.Name, "Dox");
  ASSERT_EQ(dox.Doses.size(), 2u);
  EXPECT_EQ(dox.Doses[0].Concentration, 5.0L);
  EXPECT_EQ(dox.Doses[0].Wells, (std::vector<WellPosition>{{2, 3}}));
  EXPECT_EQ(dox.Doses[1].Concentration, 0.5L);
  EXPECT_EQ(dox.Doses[1].Wells, (std::vector<WellPosition>{{2, 5}}));
}

// The values are compared exactly with EXPECT_EQ against long double literals, not within a
// tolerance.
TEST(ParsePlateLayout, DosesReadExactlyAsDoseSequencesAre) {
  const PlateLayout layout =
      Parse(std::string("well,type,name,dose\n") + kControls + TwoDoses("X", "B1", "B2") +
            "C1,compound,Y,0.1\nC2,compound,Y,3.3e-7\n");
  EXPECT_EQ(layout.Compounds[1].Doses[0].Concentration, 0.1L);
  EXPECT_EQ(layout.Compounds[1].Doses[1].Concentration, 3.3e-7L);
}

// Size follows the farthest well. Past row H or column 12 gives 16 by 24; past row P or column 24
// gives 32 by 48. For example, I1 is row 9 > 8, giving 16 by 24, and Q1 is row 17 > 16, giving 32
// by 48.
TEST(ParsePlateLayout, AnyWellPastH12MakesA384AndPastP24A1536WellPlate) {
  const std::string base = std::string("well,type,name,dose\n") + kControls;
  const struct {
    std::string extra;
    int rows, columns;
  } cases[] = {
      {TwoDoses("X", "H11", "H12"), 8, 12},
      {TwoDoses("X", "H11", "H12") + "I1,empty,,\n", 16, 24},
      {TwoDoses("X", "A13", "B1"), 16, 24},
      {TwoDoses("X", "P24", "B1"), 16, 24},
      {TwoDoses("X", "P24", "B1") + "Q1,empty,,\n", 32, 48},
      {TwoDoses("X", "A25", "B1"), 32, 48},
      {TwoDoses("X", "af48", "B1"), 32, 48},
      {TwoDoses("X", "Z1", "AA01"), 32, 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    const PlateLayout layout = Parse(base + c.extra);
    EXPECT_EQ(layout.Rows, c.rows);
    EXPECT_EQ(layout.Columns, c.columns);
  }
  // Row-major order on a 384-well plate: P1 after A24.
  const PlateLayout layout = Parse(std::string("well,type,name,dose\n") + "P1,cells,,\n" +
                                   "A24,cells,,\n" + "A2,medium,,\n" + TwoDoses("X", "B1", "B2"));
  // A24 is {1, 24} and P1 is {16, 1}, so A24 comes first even though P1 is listed first.
  EXPECT_EQ(layout.CellsWells, (std::vector<WellPosition>{{1, 24}, {16, 1}}));
  // And on a 1536-well plate AA1 after Z48.
  const PlateLayout large = Parse(std::string("well,type,name,dose\n") + "AA1,cells,,\n" +
                                  "Z48,cells,,\n" + "A2,medium,,\n" + TwoDoses("X", "B1", "B2"));
  // Z is row 26 and AA is row 27, so Z48 precedes AA1.
  EXPECT_EQ(large.CellsWells, (std::vector<WellPosition>{{26, 48}, {27, 1}}));
}

// Rows 1 to 26 are single letters. From 27 on, two letters begin at AA, and 32 (AF) is the last
// row of a 1536-well plate.
TEST(PlateRowName, NamesTheRowsOfA1536WellPlate) {
  EXPECT_EQ(PlateRowName(1), "A");
  EXPECT_EQ(PlateRowName(26), "Z");
  EXPECT_EQ(PlateRowName(27), "AA");
  EXPECT_EQ(PlateRowName(32), "AF");
}

TEST(ReadPlateLayoutFile, ReadsA96AndA384WellMap) {
  // The fixtures are read from the source tree; the expected values below depend on their
  // contents.
  const std::string data = std::string(MILVASTRIN_SOURCE_DIR) + "/tests/import/data/";
  const PlateLayout small = ReadPlateLayoutFile(data + "plate_map_96.csv");
  EXPECT_EQ(small.Rows, 8);
  EXPECT_EQ(small.Columns, 12);
  EXPECT_EQ(small.CellsWells, (std::vector<WellPosition>{{8, 1}, {8, 2}, {8, 3}}));
  ASSERT_EQ(small.Compounds.size(), 2u);
  EXPECT_EQ(small.Compounds[0].Doses.size(), 4u);
  // The fourth dose group of the first compound is 0.1, with three replicate wells A10 to A12.
  EXPECT_EQ(small.Compounds[0].Doses[3].Concentration, 0.1L);
  EXPECT_EQ(small.Compounds[0].Doses[3].Wells,
            (std::vector<WellPosition>{{1, 10}, {1, 11}, {1, 12}}));
  EXPECT_EQ(small.Compounds[1].Name, "Doxorubicin, lot 7");
  EXPECT_EQ(small.Compounds[1].Doses[0].Concentration, 50.0L);

  // CR LF lines; cells P1..P12, medium P13..P24, row r one compound of 8 doses.
  const PlateLayout large = ReadPlateLayoutFile(data + "plate_map_384.csv");
  EXPECT_EQ(large.Rows, 16);
  EXPECT_EQ(large.Columns, 24);
  EXPECT_EQ(large.CellsWells.size(), 12u);
  EXPECT_EQ(large.MediumWells.front(), (WellPosition{16, 13}));
  // Rows A to O each hold one compound and row P the controls, which gives 15 compounds.
  ASSERT_EQ(large.Compounds.size(), 15u);
  const CompoundLayout& last = large.Compounds.back();
  EXPECT_EQ(last.Name, "Compound O");
  ASSERT_EQ(last.Doses.size(), 8u);
  // The series halves seven times: 1000 / 2^7 = 7.8125 for Doses[7], whose replicates are O22 to
  // O24 (row 15).
  EXPECT_EQ(last.Doses[0].Concentration, 1000.0L);
  EXPECT_EQ(last.Doses[7].Concentration, 7.8125L);
  EXPECT_EQ(last.Doses[7].Wells, (std::vector<WellPosition>{{15, 22}, {15, 23}, {15, 24}}));
}

// The file's bytes reach the name check as they are (a plate file's Latin-1
// reading would make the name valid UTF-8 and another name).
TEST(ReadPlateLayoutFile, FaultsOfFilesGiven) {
  const std::string data = std::string(MILVASTRIN_SOURCE_DIR) + "/tests/import/data/";
  const struct {
    const char* name;
    const char* message;  // after the path
  } cases[] = {
      {"plate_map_latin1_name.csv", ", line 7, well C1: the name is not valid UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadPlateLayoutFile(data + c.name);
      FAIL();
    } catch (const std::runtime_error& e) {
      // The message is the full path followed by the parser's own suffix, so the file reader
      // passes its path as the source name.
      EXPECT_EQ(std::string(e.what()), data + c.name + c.message);
    }
  }
}

TEST(ReadPlateLayoutFile, NamesTheFileAndRefusesWhatAPlateFileWould) {
  // The temporary map has X at a single dose, so the expected refusal is a whole-map fault
  // prefixed with the path alone.
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string path = (folder / "milvastrin_plate_layout_test.map.csv").string();
  {
    // Binary mode writes the "\n" endings unchanged.
    std::ofstream out(path, std::ios::binary);
    out << "well,type,name,dose\nA1,cells,,\nA2,medium,,\nB1,compound,X,1\n";
  }
  try {
    ReadPlateLayoutFile(path);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), path + ": \"X\" has 1 dose; a compound needs 2 to 24");
  }
  // The file is removed before the directory case, so the temporary folder is left as it was.
  std::remove(path.c_str());
  try {
    // Reading a directory fails before any parsing, with a message that quotes the path.
    ReadPlateLayoutFile(folder.string());
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot read file \"" + folder.string() + "\": Is a directory");
  }
}

}  // namespace
}  // namespace milvastrin
