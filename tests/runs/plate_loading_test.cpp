/*
 * Tests how a plate gets its absorbances. Manual edits go through EditWellAbsorbance, and options
 * from ParseCommandLine go through ApplyWellEdits. ReadPlate checks that a plate file's grid has
 * the 96- or 384-well size the map or fixed design expects. A PlateReading carries into ReadPlate
 * the size, whether a map is used, where a reference block starts and the failure policy.
 * ReadPlate's InputError messages begin with the file's path. LoadPlateFile is the path from
 * parsed options to a loaded plate.
 */
#include "runs/plate_loading.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "import/text_lines.h"
#include "runs/command_line.h"

namespace milvastrin {
namespace {

TEST(WellEdits, FollowTheWellEditorsRules) {
  Well well{.Absorbance = 0.5L};
  EditWellAbsorbance(well, 0.5L);  // an equal value changes nothing
  EXPECT_FALSE(well.ChangedManually);
  // AbsorbanceBeforeEdit keeps its default of 0 until a real change is made.
  EXPECT_EQ(well.AbsorbanceBeforeEdit, 0);

  EditWellAbsorbance(well, 0.7L);
  EditWellAbsorbance(well, 0.9L);  // the loaded value stays in AbsorbanceBeforeEdit
  EXPECT_TRUE(well.ChangedManually);
  EXPECT_EQ(well.Absorbance, 0.9L);
  EXPECT_EQ(well.AbsorbanceBeforeEdit, 0.5L);
  // Editing a value never marks the well discarded.
  EXPECT_FALSE(well.Discarded);
}

TEST(WellEdits, CommandLineEditsAndDiscardsReachTheirWells) {
  // B3 and b3 name the same well, so letters are case-insensitive and the later --set (0.5) wins
  // over 0.25. H12 is both set and discarded, and the discard does not undo its edit. The first
  // --discard lists two wells, one of them lower-case.
  const RunOptions options =
      ParseCommandLine({"plate.csv", "--compound", "A=X@1; 2; 3; 4", "--set", "B3=0.25", "--set",
                        "b3=0.5", "--set", "H12=-1e-3", "--discard", "A1,h12", "--discard", "C10"});
  Plate plate;
  // At takes 1-based row and column, so (2, 3) is B3 and (8, 12) is H12.
  plate.At(2, 3).Absorbance = 0.1L;
  ApplyWellEdits(options, plate);
  EXPECT_EQ(plate.At(2, 3).Absorbance, 0.5L);
  // 0.1 is the value before the first --set, not the 0.25 of that edit, matching the rule tested
  // above.
  EXPECT_EQ(plate.At(2, 3).AbsorbanceBeforeEdit, 0.1L);
  EXPECT_EQ(plate.At(8, 12).Absorbance, -0.001L);
  EXPECT_TRUE(plate.At(8, 12).Discarded);
  EXPECT_TRUE(plate.At(1, 1).Discarded);
  EXPECT_TRUE(plate.At(3, 10).Discarded);
  int discarded = 0;
  for (const auto& row : plate.Wells)
    for (const Well& well : row) discarded += well.Discarded ? 1 : 0;
  // Exactly A1, H12 and C10 are discarded, none more.
  EXPECT_EQ(discarded, 3);
}

// A reading of 16 rows by 24 columns with every other field at its default.
PlateReading Reading384() {
  PlateReading reading;
  reading.Size = {16, 24};
  return reading;
}

TEST(LoadPlateFile, A384WellPlateComesFromDelimitedTextOnly) {
  const std::string data = std::string(MILVASTRIN_SOURCE_DIR) + "/tests/cli/data";
  for (const std::string& path :
       {data + "/genesis_without_data.txt",
        std::string(MILVASTRIN_SOURCE_DIR) + "/tests/import/data/procedure_two_data_blocks.txt"}) {
    SCOPED_TRACE(path);
    try {
      // Both files are plate-reader exports of 96 wells, so asking for 384 is refused with a
      // message naming the delimited-text requirement.
      ReadPlate(path, ReadPlateText(path), Reading384());
      FAIL();
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()),
                path +
                    ": a 384-well plate map needs a delimited text file; this plate-reader "
                    "export holds 96 wells");
    }
  }

  RunOptions options;
  options.PlateFile = data + "/synthetic_plate.csv";
  EXPECT_EQ(LoadPlateFile(options).plate.Rows, 8);
  try {
    ReadPlate(options.PlateFile, ReadPlateText(options.PlateFile), Reading384());
    FAIL();
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()),
              options.PlateFile +
                  ": Out of bounds. Plate rows A..P from line 1 need 16 lines; the file has 14.");
  }
}

// rows × columns of 0.5, delimited by ';', each line ending with extra.
std::string Grid(int rows, int columns, const std::string& extra = "") {
  // Grid(2, 3, ";x") gives "0.5;0.5;0.5;x\n" twice.
  std::string text;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) text += (c ? ";" : "") + std::string("0.5");
    text += extra + "\n";
  }
  return text;
}

TEST(LoadPlateFile, AFileHoldingAnotherPlateIsRefusedNotCropped) {
  struct Case {
    std::string text;
    PlateSize size;
    bool mapped;
    std::optional<int> referenceStart;
    const char* error;  // empty: read
  };
  // One wide line among eight, at either end, still makes the file "8 rows of 13" and is refused.
  // A blank line followed by extra lines, or trailing ";x;7" on each line, are read. A non-number
  // inside the twelve well columns is refused. Grid(8, 24) with ReferenceStart 13 is read as a
  // 96-well plate.
  const Case cases[] = {
      {Grid(16, 24),
       {8, 12},
       true,
       {},
       "the plate file holds 16 rows of 24 values; the map is for a 96-well plate"},
      {Grid(9, 13),
       {8, 12},
       false,
       {},
       "the plate file holds 9 rows of 13 values; the fixed design is for a 96-well plate"},
      {Grid(9, 12), {8, 12}, false, {}, "holds 9 rows of 12 values"},
      {Grid(1, 13) + Grid(7, 12), {8, 12}, false, {}, "holds 8 rows of 13 values"},
      {Grid(7, 12) + Grid(1, 13), {8, 12}, false, {}, "holds 8 rows of 13 values"},
      {Grid(32, 48),
       {16, 24},
       true,
       {},
       "the plate file holds 32 rows of 48 values; the map is for a 384-well plate"},
      {Grid(8, 12), {8, 12}, false, {}, ""},
      {Grid(16, 24), {16, 24}, true, {}, ""},
      // What lies beside or below the plate and is no row of wells.
      {Grid(8, 12) + "\nmean;0.5\n" + Grid(2, 12), {8, 12}, false, {}, ""},
      {Grid(8, 12, ";x;7"), {8, 12}, false, {}, ""},
      {Grid(7, 12) + "0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5;x\n",
       {8, 12},
       false,
       {},
       "not a number"},
      // A reference block right beside the plate: 24 numbers, 12 of them wells.
      {Grid(8, 24), {8, 12}, false, 13, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, c.text.find('\n')) + " ... for " + std::to_string(c.size.Rows) +
                 " rows");
    PlateFileText file;
    file.Lines = SplitLines(c.text);
    PlateReading reading;
    reading.Size = c.size;
    reading.Mapped = c.mapped;
    reading.ReferenceStart = c.referenceStart;
    // Each case runs under both failure policies, reusing one reading.
    for (const WellFailures failures : {WellFailures::Refuse, WellFailures::Keep}) {
      reading.Failures = failures;
      std::string error;
      try {
        ReadPlate("p.csv", file, reading);
      } catch (const InputError& e) {
        error = e.what();
      }
      // The "not a number" case is checked only under Refuse; its outcome under Keep is left
      // unchecked.
      if (failures == WellFailures::Keep && std::string(c.error) == "not a number") continue;
      if (std::string(c.error).empty()) {
        EXPECT_EQ(error, "");
      } else {
        // rfind with start 0 is a starts-with test: the message must open with the file name.
        EXPECT_EQ(error.rfind("p.csv: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
      }
    }
  }
  // The tool's way in: a 384-well plate file under a 96-well map.
  RunOptions options = ParseCommandLine(
      {std::string(MILVASTRIN_SOURCE_DIR) + "/examples/plate384_8doses_duplicate.txt", "--layout",
       std::string(MILVASTRIN_SOURCE_DIR) + "/examples/plate96_10doses_duplicate.map.csv"});
  // The same mismatch through the command-line path: a 384-well file under a 96-well map is
  // refused, not cropped.
  EXPECT_THROW(LoadPlateFile(options), InputError);
}

}  // namespace
}  // namespace milvastrin
