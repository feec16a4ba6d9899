#include "output/report_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "output/report.h"
#include "output/report_text.h"
#include "recording_canvas.h"

namespace milvastrin {
namespace {

constexpr double kPixelsPerPoint = 600.0 / 72.0;
constexpr int kPageWidth = 4961;
constexpr int kPageHeight = 7016;

// A map of `compounds` compounds of `doses` doses in duplicate, filled row by
// row after the controls in column 1 (cells) and the last column (medium).
ReportData MapData(int rows, int columns, int compounds, int doses) {
  ReportData data;
  data.plate.Rows = rows;
  data.plate.Columns = columns;
  data.plate.LoadedFileName = "/tmp/plate.txt";
  PlateLayout layout;
  layout.Rows = rows;
  layout.Columns = columns;
  for (int r = 1; r <= rows; ++r) {
    layout.CellsWells.push_back({r, 1});
    layout.MediumWells.push_back({r, columns});
    for (int c = 1; c <= columns; ++c) data.plate.At(r, c).Absorbance = 0.5L;
  }
  int well = 0;
  const int inner = columns - 2;
  const auto next = [&]() {
    const WellPosition position{1 + well / inner, 2 + well % inner};
    well = (well + 1) % (rows * inner);
    return position;
  };
  for (int i = 0; i < compounds; ++i) {
    CompoundLayout compound;
    compound.Name = "Compound " + std::to_string(i + 1);
    CompoundResult result;
    result.Name = compound.Name;
    result.Doses.resize(static_cast<size_t>(doses));
    for (int d = 0; d < doses; ++d) {
      const Extended concentration = 1000 / std::pow(2.0L, d);
      compound.Doses.push_back({concentration, {next(), next()}});
      Triplet& dose = result.Doses[static_cast<size_t>(d)];
      dose.Concentration = concentration;
      dose.Mean = 0.5L + i / 1000.0L;  // each row its own text
      dose.SD = 0.01L;
      dose.Inhibition = 90 - d;
    }
    result.MethodUsed = static_cast<int32_t>(CalcMethod::NonlinearRegression);
    result.IC50 = 1.5L + i;
    result.CILow = 1;
    result.CIHigh = 3 + i;
    result.Imax = 99;
    result.Bottom = 4.31L;
    layout.Compounds.push_back(std::move(compound));
    data.results.push_back(result);
  }
  data.results.erase(data.results.begin(), data.results.begin() + kPlateRows);
  data.layout = std::move(layout);
  data.controls = {0.8L, 0.05L, 0.1L, 0.01L};
  data.testInfo.TestName = "Map test";
  data.fileModificationTime = "31/01/2024 09:05";
  return data;
}

std::vector<std::vector<CanvasOp>> AllPages(ReportData& data) {
  std::vector<std::vector<CanvasOp>> pages;
  for (int page = 0; page < ReportPageCount(data); ++page) {
    RecordingCanvas canvas(kPageWidth, kPageHeight, kPixelsPerPoint);
    DrawReportPage(canvas, data, page, AnalysisContext{});
    pages.push_back(canvas.Ops());
  }
  return pages;
}

int TextWidth(const CanvasOp& op) {
  int chars = 0;
  for (const char c : op.Text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  return static_cast<int>(std::lround(chars * 0.6 * op.Font.Size * kPixelsPerPoint));
}

int TextHeight(const CanvasOp& op) {
  return static_cast<int>(std::lround(1.2 * op.Font.Size * kPixelsPerPoint));
}

// Every text inside the page's printable part; the texts of the compound
// blocks inside their column; the texts of a well inside its cell.
void ExpectEveryTextInItsPlace(const std::vector<CanvasOp>& ops) {
  for (const CanvasOp& op : ops) {
    SCOPED_TRACE(op.Text);
    if (op.Kind == CanvasOpKind::TextOut) {
      EXPECT_GE(op.At.X, 200);
      EXPECT_LE(op.At.X + TextWidth(op), 4550 + 30);
      EXPECT_LE(op.At.Y + TextHeight(op), 6200);
      const bool inBlocks = op.At.Y > 650 && op.At.Y < 5870 && op.Font.Name != "Arial";
      if (inBlocks && op.At.X < 2350) {
        EXPECT_LE(op.At.X + TextWidth(op), 2350);
      }
    } else if (op.Kind == CanvasOpKind::TextRectAligned || op.Kind == CanvasOpKind::TextRectAt) {
      const Point at = op.Kind == CanvasOpKind::TextRectAt
                           ? op.At
                           : Point{(op.Box.Left + op.Box.Right - TextWidth(op)) / 2,
                                   (op.Box.Top + op.Box.Bottom - TextHeight(op)) / 2};
      EXPECT_GE(at.X, op.Box.Left);
      EXPECT_LE(at.X + TextWidth(op), op.Box.Right);
      EXPECT_GE(at.Y, op.Box.Top);
      EXPECT_LE(at.Y + TextHeight(op), op.Box.Bottom);
      EXPECT_LE(op.Box.Right, 4550);
      EXPECT_LE(op.Box.Bottom, 5870);
    } else if (op.Kind == CanvasOpKind::StretchDraw) {
      EXPECT_LE(op.Box.Right, 4550);
      EXPECT_LE(op.Box.Bottom, 5870);
    }
  }
}

// The pages follow from the block heights: a block is its 2 title lines,
// the table head and a line per dose and the method (125 each), at least
// 1010; the controls take 900 of the first column; columns span 650..5870;
// the plate's rule stands at 4250 (96 wells) or 3740 (384).
TEST(MapReport, PagesHoldEveryCompoundAndEveryDose) {
  const struct Case {
    const char* name;
    int rows, columns, compounds, doses;
    int pages;
  } cases[] = {
      // Blocks of 1760: two under the controls, two beside; the plate next.
      {"96 wells, 4 x 10 doses", 8, 12, 4, 10, 2},
      // Blocks of 1510: 2 + 3 on the first page, 6 on the next ones.
      {"384 wells, 20 x 8 doses", 16, 24, 20, 8, 5},
      // Small blocks: the plate fits under them.
      {"96 wells, 2 x 4 doses", 8, 12, 2, 4, 1},
      // One table of 40 doses: 36 rows beside the controls, 4 on the next page.
      {"96 wells, 1 x 40 doses", 8, 12, 1, 40, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportData data = MapData(c.rows, c.columns, c.compounds, c.doses);
    const auto pages = AllPages(data);
    ASSERT_EQ(static_cast<int>(pages.size()), c.pages);

    std::map<std::string, int> texts;
    int plates = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
      ExpectEveryTextInItsPlace(pages[p]);
      for (const CanvasOp& op : pages[p]) ++texts[op.Text];
      const std::string number =
          "Page " + std::to_string(p + 1) + " of " + std::to_string(pages.size());
      EXPECT_NE(FindText(pages[p], number), nullptr) << number;
      EXPECT_NE(FindText(pages[p], "Name of test:  Map test"), nullptr);
      if (FindText(pages[p], "Legend:") != nullptr) ++plates;
    }
    EXPECT_EQ(plates, 1);
    EXPECT_NE(FindText(pages.back(), "Legend:"), nullptr);
    EXPECT_EQ(texts["Control of cells:     0.800 ± 0.050"], 1);
    for (const CompoundResult& result : data.results) {
      EXPECT_EQ(texts[result.Name], 1) << result.Name;
      std::string line = ReportTitleResults(result, data.settings).front();
      EXPECT_EQ(texts[line.substr(2)], 1) << line;
      for (const Triplet& dose : result.Doses) EXPECT_EQ(texts[ReportTableRow(dose)], 1);
    }
    // Every well's value once, the captions aside.
    EXPECT_EQ(texts["0.500"], c.rows * c.columns);
    if (c.doses == 40) {
      EXPECT_EQ(texts["Compound 1 (continued)"], 1);
    }
  }
}

TEST(MapReport, WellsTakeTheStyleOfTheirRoleAndFlagsStayOnTop) {
  ReportData data = MapData(16, 24, 2, 4);
  data.plate.At(1, 1).Outlier = true;    // cells
  data.plate.At(1, 2).Outlier = true;    // compound
  data.plate.At(16, 12).Outlier = true;  // unused: no flag shown
  data.plate.At(2, 24).Discarded = true;
  data.plate.At(3, 5).ChangedManually = true;
  data.plate.At(3, 5).AbsorbanceBeforeEdit = 0.25L;
  const auto pages = AllPages(data);
  const PlateTableGeometry g = PlateTableGeometryFor(16, 24);
  const auto cellOps = [&](int r, int c) {
    const Rect box{600 + g.CellWidth * c, g.Top + g.CellHeight * r, 600 + g.CellWidth * (c + 1),
                   g.Top + g.CellHeight * (r + 1)};
    std::vector<CanvasOp> ops;
    for (const CanvasOp& op : pages.back())
      if (op.Box == box && op.Kind != CanvasOpKind::Rectangle) ops.push_back(op);
    return ops;
  };
  const struct Case {
    int r, c;
    Rgb color;
    FontStyle style;
  } cases[] = {
      {1, 1, colors::kRed, {.Bold = true, .Underline = true}},
      {2, 1, colors::kBlue, {.Underline = true}},
      {2, 24, colors::kGreen, {.Italic = true, .Underline = true}},
      {1, 2, colors::kRed, {.Bold = true}},
      {1, 3, colors::kBlack, {}},
      {16, 12, colors::kGrey, {.Italic = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.r) + "/" + std::to_string(c.c));
    const auto ops = cellOps(c.r, c.c);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0].Text, "0.500");
    EXPECT_EQ(ops[0].Font.Color, c.color);
    EXPECT_EQ(ops[0].Font.Style, c.style);
  }
  const auto discarded = cellOps(2, 24);
  ASSERT_EQ(discarded.size(), 2u);
  EXPECT_EQ(discarded[1].Kind, CanvasOpKind::Line);
  const auto edited = cellOps(3, 5);
  ASSERT_EQ(edited.size(), 2u);
  EXPECT_EQ(edited[0].Text, "o:0.250");
  EXPECT_EQ(edited[1].Text, "n:0.500");
}

// With a time-zero plate each compound's last part ends with its growth
// line, inside its column and above the block's rule; the blocks grow by
// that line and the pages follow.
TEST(MapReport, GrowthLineEndsEachCompoundInsideItsBlock) {
  for (const bool hill4 : {false, true}) {
    SCOPED_TRACE(hill4 ? "with the bottom line" : "without");
    ReportData data = MapData(16, 24, 20, 8);
    if (hill4) data.settings.Model = CurveModel::Hill4;
    const size_t plainPages = AllPages(data).size();
    GrowthMetrics growth;
    growth.GI50.Dose = 1.23456;
    growth.TGI = {std::nullopt, BeyondDoses::Highest, 1000};
    growth.LC50 = {std::nullopt, BeyondDoses::Highest, 1000};
    growth.GR50.Dose = 0.98765;
    data.growth.assign(data.results.size(), growth);
    const auto pages = AllPages(data);
    EXPECT_GE(pages.size(), plainPages);
    int lines = 0;
    for (const auto& ops : pages) {
      ExpectEveryTextInItsPlace(ops);
      for (const CanvasOp& op : ops) {
        if (!op.Text.starts_with("GI50")) continue;
        ++lines;
        SCOPED_TRACE(op.Text);
        // The first horizontal rule under the line, in its column.
        int rule = 1 << 30;
        for (const CanvasOp& other : OpsOfKind(ops, CanvasOpKind::Line))
          if (other.Box.Top == other.Box.Bottom && other.Box.Top > op.At.Y &&
              other.Box.Left <= op.At.X && other.Box.Right > op.At.X)
            rule = std::min(rule, other.Box.Top);
        EXPECT_LE(op.At.Y + TextHeight(op), rule);
        EXPECT_NE(op.Text.find("1.235"), std::string::npos);
      }
    }
    EXPECT_EQ(lines, 20);
  }
}

TEST(MapReport, FourParameterFitsShowTheirBottomAndTheFixedDesignKeepsOnePage) {
  ReportData data = MapData(8, 12, 1, 4);
  EXPECT_EQ(FindText(AllPages(data)[0], "Bottom: 4.3%"), nullptr);
  data.settings.Model = CurveModel::Hill4;
  EXPECT_NE(FindText(AllPages(data)[0], "Bottom: 4.3%"), nullptr);

  ReportData fixed;
  EXPECT_EQ(ReportPageCount(fixed), 1);
}

}  // namespace
}  // namespace milvastrin
