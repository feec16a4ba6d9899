/*
 * Tests for the plate-map editor and its helpers. EmptyPlateMap starts a PlateMapDraft, and
 * MarkWells and MarkCompound each return a new draft or throw a runtime_error. LayoutOfDraft
 * converts a draft into a PlateLayout and reports whole-map faults under a given source name. Most
 * refusals are checked against the file reader's message for the equivalent map text, minus its
 * "m.csv, line N, " prefix. Further tests cover dilution series (filling a selection, factors,
 * dose lists) and a bounded undo history of drafts.
 */
#include "import/plate_map_draft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "import/dilution_series.h"
#include "import/plate_layout_file.h"
#include "import/plate_map_history.h"
#include "import/text_lines.h"

namespace milvastrin {
namespace {

// The 96-well plate: 8 rows by 12 columns.
constexpr PlateSize k96{8, 12};

// Lists the wells of an inclusive, 1-based rectangle in row-major order; for example, Rect(3, 1,
// 3, 2) gives C1 and C2. If top > bottom or left > right, the list is empty.
std::vector<WellPosition> Rect(int top, int left, int bottom, int right) {
  std::vector<WellPosition> wells;
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) wells.push_back({row, column});
  return wells;
}

// Gives every listed well the same dose, in the order given.
std::vector<CompoundDose> AtDose(const std::vector<WellPosition>& wells, Extended dose) {
  std::vector<CompoundDose> doses;
  for (const WellPosition& well : wells) doses.push_back({well, dose});
  return doses;
}

// Puts cells at A1 and medium at B1, the same controls ReaderFault writes, so drafted maps and
// reader texts differ only in the compound part.
PlateMapDraft WithControls() {
  PlateMapDraft draft = EmptyPlateMap(k96);
  const std::vector<WellPosition> cells{{1, 1}};
  const std::vector<WellPosition> medium{{2, 1}};
  draft = MarkWells(draft, cells, MapRole::Cells);
  return MarkWells(draft, medium, MapRole::Medium);
}

template <typename Edit>
std::string Refusal(Edit edit) {
  try {
    edit();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(accepted)";
}

std::string ReaderFault(const std::string& body) {
  return Refusal([&] {
    ParsePlateLayout(
        SplitLines("well,type,name,dose\nA1,cells,,\nB1,medium,,\n" + body, InvalidUtf8::Keep),
        "m.csv");
  });
}

// The reader's "m.csv, line N, well W: text" as the editor gives it.
std::string AsDrawn(const std::string& readerFault) {
  const size_t well = readerFault.find("well ");
  return well == std::string::npos ? readerFault : readerFault.substr(well);
}

TEST(PlateMapDraft, RefusedEditsGiveTheReadersText) {
  const PlateMapDraft start = WithControls();
  std::string nineLines, twentyFiveLines;
  // Nine wells at dose 10 in row C, one more than the eight a dose may hold.
  for (int column = 1; column <= 9; ++column)
    nineLines += "C" + std::to_string(column) + ",compound,X,10\n";
  // Column k gives C at dose k and D at dose k + 12, so C1..C12 and D1..D12 hold doses 1 to 24,
  // and E1 adds a 25th.
  for (int column = 1; column <= 12; ++column)
    twentyFiveLines += "C" + std::to_string(column) + ",compound,X," + std::to_string(column) +
                       "\nD" + std::to_string(column) + ",compound,X," +
                       std::to_string(column + 12) + "\n";
  twentyFiveLines += "E1,compound,X,25\n";
  std::vector<CompoundDose> twentyFive;
  // The same 25 doses as CompoundDose entries: row 3 is C, row 4 is D and row 5 is E.
  for (int column = 1; column <= 12; ++column) {
    twentyFive.push_back({{3, column}, static_cast<Extended>(column)});
    twentyFive.push_back({{4, column}, static_cast<Extended>(column + 12)});
  }
  twentyFive.push_back({{5, 1}, 25});

  const struct {
    std::string name;
    std::vector<CompoundDose> doses;
    std::string fileBody;
  } cases[] = {
      {"  ", AtDose(Rect(3, 2, 3, 2), 10), "C2,compound, ,10\n"},
      {"\xff", AtDose(Rect(3, 2, 3, 2), 10), "C2,compound,\xff,10\n"},
      {"X", AtDose(Rect(3, 2, 3, 2), 0), "C2,compound,X,0\n"},
      {"X", AtDose(Rect(3, 2, 3, 2), 1e-320L), "C2,compound,X,1e-320\n"},
      {"X", AtDose(Rect(3, 1, 3, 9), 10), nineLines},
      {"X", twentyFive, twentyFiveLines},
  };
  for (const auto& c : cases) {
    // The editor's refusal must equal the reader's text for the same map from "well " on.
    const std::string drawn = Refusal([&] { MarkCompound(start, c.name, c.doses); });
    EXPECT_EQ(drawn, AsDrawn(ReaderFault(c.fileBody))) << c.fileBody;
  }

  // In a drawing no line tells where the other name stands.
  const PlateMapDraft x = MarkCompound(start, "Cisplatin", AtDose(Rect(3, 1, 3, 2), 1));
  EXPECT_EQ(Refusal([&] { MarkCompound(x, "cisplatin", AtDose(Rect(4, 1, 4, 1), 2)); }),
            "well D1: \"cisplatin\" differs from \"Cisplatin\" only in case");
  EXPECT_EQ(
      ReaderFault("C1,compound,Cisplatin,1\nD1,compound,cisplatin,2\n"),
      "m.csv, line 5, well D1: \"cisplatin\" differs from \"Cisplatin\" (line 4) only in case");
  // Renaming every well of a compound is no clash.
  const PlateMapDraft renamed = MarkCompound(x, "CISPLATIN", AtDose(Rect(3, 1, 3, 2), 1));
  EXPECT_EQ(renamed.Compounds, std::vector<std::string>{"CISPLATIN"});

  EXPECT_EQ(Refusal([&] { MarkCompound(start, "a\nb", AtDose(Rect(3, 1, 3, 1), 1)); }),
            "well C1: a name cannot hold a line break");
  // Row 9 (I) is outside an 8-row plate, and the message gives the 96-well range.
  EXPECT_EQ(Refusal([&] { MarkWells(start, Rect(9, 1, 9, 1), MapRole::Cells); }),
            "well I1: outside A1..H12");
}

TEST(PlateMapDraft, AWellDrawnAgainLeavesItsOldGroupAndARefusedEditChangesNothing) {
  PlateMapDraft draft = WithControls();
  // C1 to C8 at dose 10 fill the eight wells a dose may hold.
  draft = MarkCompound(draft, "X", AtDose(Rect(3, 1, 3, 8), 10));
  // Moving the eight wells of dose 10 onto themselves is not a ninth well.
  draft = MarkCompound(draft, "X", AtDose(Rect(3, 1, 3, 8), 10));
  // C8 moves to dose 5, leaving seven wells at 10.
  draft = MarkCompound(draft, "X", AtDose(Rect(3, 8, 3, 8), 5));
  EXPECT_EQ(WellOf(draft, {3, 8}).Dose, 5);
  const PlateMapDraft before = draft;
  // D1 and D2 at 10 would make nine. MarkCompound throws before returning, so the assignment never
  // happens and draft keeps its old value.
  EXPECT_NE(Refusal([&] { draft = MarkCompound(draft, "X", AtDose(Rect(4, 1, 4, 2), 10)); }),
            "(accepted)");
  EXPECT_EQ(draft, before);
  // Controls drawn over a compound's last wells take it off the list.
  draft = MarkWells(draft, Rect(3, 1, 3, 8), MapRole::Medium);
  EXPECT_TRUE(draft.Compounds.empty());
}

TEST(PlateMapDraft, WholeMapFaultsAreTheReadersOnConversion) {
  PlateMapDraft draft = EmptyPlateMap(k96);
  draft = MarkCompound(draft, "X", AtDose(Rect(3, 1, 3, 2), 10));
  // Conversion raises the reader's whole-map faults under the source name it is given, here
  // "drawn".
  EXPECT_EQ(Refusal([&] { LayoutOfDraft(draft, "drawn"); }), "drawn: no well of type cells");
  draft = MarkWells(draft, Rect(1, 1, 1, 1), MapRole::Cells);
  draft = MarkWells(draft, Rect(2, 1, 2, 1), MapRole::Medium);
  EXPECT_EQ(Refusal([&] { LayoutOfDraft(draft, "drawn"); }),
            "drawn: \"X\" has 1 dose; a compound needs 2 to 24");
  // A name read with a carriage return inside could not be saved on one line.
  PlateMapDraft opened = MarkCompound(draft, "X", AtDose(Rect(3, 3, 3, 3), 1));
  // Wells is indexed row-major from 0 with 12 per row: 2 * 12 + 2 is C3. The name is set directly,
  // so MarkCompound's check is bypassed.
  opened.Wells[2 * 12 + 2].Compound = "X\rY";
  EXPECT_EQ(Refusal([&] { LayoutOfDraft(opened, "drawn"); }),
            "drawn, well C3: a name cannot hold a line break");
}

TEST(DilutionSeries, FillsColumnsOrRowsHighestFirst) {
  // A shift-click selection need not be a rectangle or in order.
  const std::vector<WellPosition> wells{{2, 4}, {1, 2}, {2, 2}, {1, 4}, {1, 3}};
  const std::vector<Extended> three{100, 50, 25};
  const std::vector<Extended> two{100, 50};
  ASSERT_EQ(SeriesLength(wells, Replicates::AlongColumns), 3U);
  const std::vector<CompoundDose> byColumn = FillSeries(wells, Replicates::AlongColumns, three);
  // AlongColumns gives each column one dose, highest first from the leftmost column: column 2 gets
  // 100, column 3 gets 50 and column 4 gets 25. The results keep the input order, so (2,4) gets 25
  // and (1,2) gets 100.
  const std::vector<Extended> expectedByColumn{25, 100, 100, 25, 50};
  const std::vector<CompoundDose> byRow = FillSeries(wells, Replicates::AlongRows, two);
  // AlongRows gives row 1 100 and row 2 50.
  const std::vector<Extended> expectedByRow{50, 100, 50, 100, 100};
  for (size_t i = 0; i < wells.size(); ++i) {
    EXPECT_EQ(byColumn[i].Well, wells[i]);
    EXPECT_EQ(byColumn[i].Dose, expectedByColumn[i]) << i;
    EXPECT_EQ(byRow[i].Dose, expectedByRow[i]) << i;
  }
  // The number of doses must match the number of rows or columns spanned, and otherwise the call
  // throws.
  EXPECT_EQ(Refusal([&] { FillSeries(wells, Replicates::AlongRows, three); }),
            "the selection spans 2 rows, one for each dose; 3 doses were given");
  // One dose is accepted for any span and fills every well.
  const std::vector<Extended> one{7};
  for (const CompoundDose& dose : FillSeries(wells, Replicates::AlongColumns, one))
    EXPECT_EQ(dose.Dose, 7);
}

TEST(DilutionSeries, DosesFromAFactorOrAList) {
  const struct {
    const char* text;
    // A factor must be finite and greater than 1. "sqrt(10)" and the root sign, with or without
    // parentheses, give √10.
    double factor;  // 0: refused
  } factors[] = {{"2", 2},
                 {" 3 ", 3},
                 {"sqrt(10)", 3.1622776601683795},
                 {"\u221A10", 3.1622776601683795},
                 {"\u221A(10)", 3.1622776601683795},
                 {"1", 0},
                 {"0.5", 0},
                 {"x", 0},
                 {"sqrt(-4)", 0},
                 {"inf", 0}};
  for (const auto& f : factors) {
    const std::optional<Extended> factor = ParseDilutionFactor(f.text);
    if (f.factor == 0) {
      EXPECT_FALSE(factor) << f.text;
    } else {
      ASSERT_TRUE(factor) << f.text;
      EXPECT_NEAR(static_cast<double>(*factor), f.factor, 1e-15 * f.factor) << f.text;
    }
  }

  // DilutionDoses divides the start dose by the factor for each step and returns either the doses
  // or a message. Halving 100 is exact, so the values are compared without a tolerance.
  const auto halves = std::get<std::vector<Extended>>(DilutionDoses("100", 2, 10));
  ASSERT_EQ(halves.size(), 10U);
  for (size_t i = 0; i < halves.size(); ++i)
    EXPECT_EQ(halves[i], std::ldexp(100.0L, -static_cast<int>(i)));  // exact in binary
  // The tenth dose is 100 / 2^9 = 0.1953125.
  EXPECT_EQ(MapDoseText(halves[9]), "0.1953125");

  const auto roots =
      std::get<std::vector<Extended>>(DilutionDoses("100", *ParseDilutionFactor("sqrt(10)"), 5));
  // The texts show 15 significant digits, so 100 divided by √10 twice prints as "10".
  const std::vector<std::string> rootTexts{"100", "31.6227766016838", "10", "3.16227766016838",
                                           "1"};
  for (size_t i = 0; i < roots.size(); ++i) {
    EXPECT_EQ(MapDoseText(roots[i]), rootTexts[i]);
    EXPECT_NEAR(static_cast<double>(roots[i]), 100 * std::pow(10.0, -0.5 * static_cast<double>(i)),
                1e-13 * static_cast<double>(roots[i]));
  }

  EXPECT_EQ(std::get<std::string>(DilutionDoses("-1", 2, 3)),
            "dose \"-1\" is not a positive finite number");
  // The start 1e-300 is itself positive and finite, yet the series is refused, and the message
  // quotes a later dose rather than the start.
  EXPECT_EQ(std::get<std::string>(DilutionDoses("1e-300", 10, 24)),
            "dose \"1E-308\" is not a positive finite number");

  // Semicolons, commas, blanks and tabs all separate doses, so a comma is never a decimal mark
  // here.
  EXPECT_EQ(std::get<std::vector<Extended>>(DoseList(" 100; 30,10 3\t1 ")),
            (std::vector<Extended>{100, 30, 10, 3, 1}));
  EXPECT_EQ(std::get<std::string>(DoseList("100 1e400")),
            "dose \"1e400\" is not a positive finite number");
}

TEST(PlateMapHistory, UndoesAndRedoesEdits) {
  const PlateMapDraft empty = EmptyPlateMap(k96);
  const PlateMapDraft one = MarkWells(empty, Rect(1, 1, 1, 1), MapRole::Cells);
  const PlateMapDraft two = MarkWells(one, Rect(2, 1, 2, 1), MapRole::Medium);
  PlateMapHistory history = StartHistory(empty);
  EXPECT_FALSE(CanUndo(history));
  Record(history, one);
  // Recording a draft equal to the current one adds no undo step.
  Record(history, one);  // changed nothing: no step
  Record(history, two);
  Undo(history);
  EXPECT_EQ(CurrentMap(history), one);
  Undo(history);
  EXPECT_EQ(CurrentMap(history), empty);
  // Undo at the start of the history leaves the current map unchanged.
  Undo(history);
  EXPECT_EQ(CurrentMap(history), empty);
  Redo(history);
  EXPECT_EQ(CurrentMap(history), one);
  EXPECT_TRUE(CanRedo(history));
  // A new edit drops what was undone.
  const PlateMapDraft other = MarkWells(one, Rect(3, 1, 3, 1), MapRole::Medium);
  // Recording after an undo drops the steps that could have been redone.
  Record(history, other);
  EXPECT_FALSE(CanRedo(history));
  Undo(history);
  EXPECT_EQ(CurrentMap(history), one);

  PlateMapHistory longHistory = StartHistory(empty);
  PlateMapDraft draft = empty;
  for (size_t i = 0; i < kMapUndoSteps + 5; ++i) {
    // Alternating roles on A1 makes each recorded draft differ from the one before, so each
    // recording adds a step.
    const MapRole role = i % 2 == 0 ? MapRole::Cells : MapRole::Medium;
    draft = MarkWells(draft, Rect(1, 1, 1, 1), role);
    Record(longHistory, draft);
  }
  size_t undone = 0;
  for (; CanUndo(longHistory); ++undone) Undo(longHistory);
  // Of kMapUndoSteps + 5 recorded edits, only the last kMapUndoSteps can be undone.
  EXPECT_EQ(undone, kMapUndoSteps);
}

}  // namespace
}  // namespace milvastrin
