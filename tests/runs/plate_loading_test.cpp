#include "runs/plate_loading.h"

#include <gtest/gtest.h>

#include <string>

#include "runs/command_line.h"

namespace milvastrin {
namespace {

TEST(WellEdits, FollowTheWellEditorsRules) {
  Well well{.Absorbance = 0.5L};
  EditWellAbsorbance(well, 0.5L);  // an equal value changes nothing
  EXPECT_FALSE(well.ChangedManually);
  EXPECT_EQ(well.AbsorbanceBeforeEdit, 0);

  EditWellAbsorbance(well, 0.7L);
  EditWellAbsorbance(well, 0.9L);  // the loaded value stays in AbsorbanceBeforeEdit
  EXPECT_TRUE(well.ChangedManually);
  EXPECT_EQ(well.Absorbance, 0.9L);
  EXPECT_EQ(well.AbsorbanceBeforeEdit, 0.5L);
  EXPECT_FALSE(well.Discarded);
}

TEST(WellEdits, CommandLineEditsAndDiscardsReachTheirWells) {
  const RunOptions options =
      ParseCommandLine({"plate.csv", "--compound", "A=X@1; 2; 3; 4", "--set", "B3=0.25", "--set",
                        "b3=0.5", "--set", "H12=-1e-3", "--discard", "A1,h12", "--discard", "C10"});
  Plate plate;
  plate.At(2, 3).Absorbance = 0.1L;
  ApplyWellEdits(options, plate);
  EXPECT_EQ(plate.At(2, 3).Absorbance, 0.5L);
  EXPECT_EQ(plate.At(2, 3).AbsorbanceBeforeEdit, 0.1L);
  EXPECT_EQ(plate.At(8, 12).Absorbance, -0.001L);
  EXPECT_TRUE(plate.At(8, 12).Discarded);
  EXPECT_TRUE(plate.At(1, 1).Discarded);
  EXPECT_TRUE(plate.At(3, 10).Discarded);
  int discarded = 0;
  for (const auto& row : plate.Wells)
    for (const Well& well : row) discarded += well.Discarded ? 1 : 0;
  EXPECT_EQ(discarded, 3);
}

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

}  // namespace
}  // namespace milvastrin
