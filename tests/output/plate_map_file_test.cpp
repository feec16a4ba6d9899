/*
 * Checks that plate maps built with the draft operations (EmptyPlateMap, MarkWells, MarkCompound)
 * are written by WritePlateMapFile and read back by ReadPlateLayoutFile as the same layout, and
 * that DraftOfLayout turns that layout back into the same draft. A fixture gives each test its own
 * temporary directory and removes it afterwards. Helpers build rectangles of wells, build dilution
 * series, and compare layouts field by field. One test checks that a map with no medium well
 * throws and leaves no file behind.
 */
#include "output/plate_map_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/dilution_series.h"
#include "import/plate_layout_file.h"

namespace milvastrin {
namespace {

namespace fs = std::filesystem;

// Wells of the inclusive rectangle, row by row and left to right within a row; Rect(1, 2, 2, 3)
// gives (1,2), (1,3), (2,2), (2,3).
std::vector<WellPosition> Rect(int top, int left, int bottom, int right) {
  std::vector<WellPosition> wells;
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) wells.push_back({row, column});
  return wells;
}

void ExpectSameLayout(const PlateLayout& a, const PlateLayout& b) {
  EXPECT_EQ(a.Rows, b.Rows);
  EXPECT_EQ(a.Columns, b.Columns);
  EXPECT_EQ(a.CellsWells, b.CellsWells);
  EXPECT_EQ(a.MediumWells, b.MediumWells);
  EXPECT_EQ(a.Notes, b.Notes);
  // The size checks come first so the loops below never index past the shorter list; a failed
  // ASSERT returns from this helper only.
  ASSERT_EQ(a.Compounds.size(), b.Compounds.size());
  for (size_t i = 0; i < a.Compounds.size(); ++i) {
    EXPECT_EQ(a.Compounds[i].Name, b.Compounds[i].Name);
    ASSERT_EQ(a.Compounds[i].Doses.size(), b.Compounds[i].Doses.size()) << a.Compounds[i].Name;
    for (size_t d = 0; d < a.Compounds[i].Doses.size(); ++d) {
      EXPECT_EQ(a.Compounds[i].Doses[d].Concentration, b.Compounds[i].Doses[d].Concentration);
      EXPECT_EQ(a.Compounds[i].Doses[d].Wells, b.Compounds[i].Doses[d].Wells);
    }
  }
}

class PlateMapFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time from sharing files.
    dir_ = fs::temp_directory_path() / ("plate_map_file_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// The number of doses comes from the wells and the replicate direction; std::get throws if
// DilutionDoses gives back anything but the list of doses.
PlateMapDraft Series(const PlateMapDraft& draft, const std::string& name,
                     const std::vector<WellPosition>& wells, Replicates replicates,
                     const std::string& highest, const std::string& factor) {
  const auto doses = std::get<std::vector<Extended>>(
      DilutionDoses(highest, *ParseDilutionFactor(factor), SeriesLength(wells, replicates)));
  return MarkCompound(draft, name, FillSeries(wells, replicates, doses));
}

TEST_F(PlateMapFileTest, TheExampleMapDrawnByOperationsIsTheFilesMap) {
  const PlateLayout file =
      ReadPlateLayoutFile(MILVASTRIN_SOURCE_DIR "/examples/plate96_10doses_duplicate.map.csv");
  PlateMapDraft draft = EmptyPlateMap({8, 12});
  // Column 1 holds cells and column 12 medium; each compound then takes two rows over columns 2 to
  // 11, that is 20 wells from 100 in steps of 2.
  draft = MarkWells(draft, Rect(1, 1, 8, 1), MapRole::Cells);
  draft = MarkWells(draft, Rect(1, 12, 8, 12), MapRole::Medium);
  const char* names[] = {"Cisplatin", "MLV-2001", "MLV-2002", "Extract 7, ethanol"};
  for (int i = 0; i < 4; ++i)
    draft = Series(draft, names[i], Rect(2 * i + 1, 2, 2 * i + 2, 11), Replicates::AlongColumns,
                   "100", "2");
  ExpectSameLayout(LayoutOfDraft(draft, "drawn"), file);
  // The check runs both ways: draft to layout and file to draft.
  EXPECT_EQ(DraftOfLayout(file), draft);

  const std::string path = Path("drawn.map.csv");
  WritePlateMapFile(path, draft);
  ExpectSameLayout(ReadPlateLayoutFile(path), file);
}

TEST_F(PlateMapFileTest, EveryDrawnMapReadsBackAsDrawn) {
  PlateMapDraft quoted = EmptyPlateMap({8, 12});
  quoted = MarkWells(quoted, Rect(8, 1, 8, 9), MapRole::Cells);
  quoted = MarkWells(quoted, Rect(8, 10, 8, 12), MapRole::Medium);
  // The quote, comma and '#' in this name, and the non-ASCII sign in the factor, test the writer's
  // quoting.
  quoted = Series(quoted, "say \"hi\", #2", Rect(2, 1, 2, 12), Replicates::AlongColumns, "100",
                  "\u221A10");
  quoted = MarkCompound(quoted, "  Z\xC3\xBC  ",
                        std::vector<CompoundDose>{{{1, 1}, 0.1L}, {{1, 2}, 3e-7L}});
  // Drawn after Z but on earlier wells: the order drawn is the order kept.
  quoted = Series(quoted, "A", Rect(3, 1, 4, 4), Replicates::AlongRows, "7.5", "3");

  // A 384-well plate whose used wells all lie within H12, and one past it.
  PlateMapDraft small384 = EmptyPlateMap({16, 24});
  small384 = MarkWells(small384, Rect(1, 1, 1, 1), MapRole::Cells);
  small384 = MarkWells(small384, Rect(1, 2, 1, 2), MapRole::Medium);
  small384 = Series(small384, "X", Rect(2, 1, 3, 1), Replicates::AlongRows, "10", "10");
  PlateMapDraft full1536 = EmptyPlateMap({32, 48});
  // Uses the plate's last well and its whole first column, so the written map spans the full
  // 1536-well grid.
  full1536 = MarkWells(full1536, Rect(32, 48, 32, 48), MapRole::Cells);
  full1536 = MarkWells(full1536, Rect(1, 1, 32, 1), MapRole::Medium);
  full1536 = Series(full1536, "Y", Rect(1, 2, 8, 25), Replicates::AlongColumns, "1000", "1.5");

  int n = 0;
  for (const PlateMapDraft& draft : {quoted, small384, full1536}) {
    // Files are numbered in loop order, so m1.csv holds the quoted draft.
    const std::string path = Path("m" + std::to_string(++n) + ".csv");
    WritePlateMapFile(path, draft);
    const PlateLayout read = ReadPlateLayoutFile(path);
    ExpectSameLayout(read, LayoutOfDraft(draft, path));
    EXPECT_EQ(DraftOfLayout(read), draft) << path;
  }
  // Names come back in the order drawn, with the spaces around Z trimmed.
  EXPECT_EQ(DraftOfLayout(ReadPlateLayoutFile(Path("m1.csv"))).Compounds,
            (std::vector<std::string>{"say \"hi\", #2", "Z\xC3\xBC", "A"}));
}

TEST_F(PlateMapFileTest, AMapTheReaderWouldRefuseIsNotWritten) {
  const std::string path = Path("refused.csv");
  PlateMapDraft draft = EmptyPlateMap({8, 12});
  draft = MarkWells(draft, Rect(1, 1, 1, 1), MapRole::Cells);
  try {
    WritePlateMapFile(path, draft);
    // Reached only if no exception was thrown.
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), path + ": no well of type medium");
  }
  // The check must happen before the file is created, so a refused map leaves nothing on disk.
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace milvastrin
