/*
 * Lays out and draws a plate map's report pages in 600-dpi units. BlocksOf turns the controls and
 * each compound into blocks, splitting a dose table longer than kMaxTableRows. PlanMapReport sizes
 * each block and places it in the left column, then the right, then on a new page, and gives the
 * plate to the last page or to one after it. DrawMapReportPage replans on every call and draws the
 * page's rules, header, foot and blocks, then the legend and plate table where the plan asks for
 * them.
 */
#include "output/report_map.h"

#include <algorithm>
#include <string>
#include <vector>

#include "output/dose_response_graph.h"
#include "output/report_growth.h"
#include "output/report_map_plate.h"
#include "output/report_parts.h"
#include "output/report_text.h"

namespace milvastrin {
namespace {

constexpr int kContentTop = 650;
constexpr int kContentBottom = 5870;
constexpr int kLineStep = 125;
constexpr int kBlockHeight = 900;  // the fixed design's block
// The name has a line of its own above the results, so that it is shown
// whole.
constexpr int kTitleShift = 110;
// A longer dose table continues in the next place: a block of this many
// lines still fits a page.
constexpr size_t kMaxTableRows = 36;
constexpr int kColumnLeft[] = {kReportLeft, 2400};
constexpr int kColumnEnd[] = {kReportColumnRule, kReportRight};

bool ShowsBottom(const CompoundResult& result, const CalcSettings& settings) {
  return !BottomText(result, settings).empty();
}

// The top of the block's last text line, from the block's top: the doses,
// then on the last part the method (below the graph when the table is
// short) and the bottom of a four-parameter fit.
int LastLineOffset(const MapReportBlock& block, const ReportData& data) {
  // 290 is the table head's offset from the block's top (30 + kTitleShift + 150, the same as headY
  // in DrawCompoundPart), and each dose adds a line, so 10 doses give 1540.
  int y = 30 + kTitleShift + 150 + kLineStep * static_cast<int>(block.DoseCount);
  if (block.LastPart) {
    // The method line goes one line below the last dose but never above the graph's bottom at 915:
    // 3 doses give max(790, 915) = 915.
    y = std::max(y + kLineStep, 30 + kTitleShift + 775);
    if (ShowsBottom(data.results.at(block.Compound), data.settings)) y += kLineStep;
    if (ReportGrowthOf(data, block.Compound)) y += kLineStep;
  }
  return y;
}

// The fixed design's block ends 95 below its last line.
int BlockHeight(const MapReportBlock& block, const ReportData& data) {
  if (!block.IsCompound) return kBlockHeight;
  // A compound block is at least the fixed block plus the title line, 1010; a last part with 3
  // doses ends at 915 + 95 = 1010.
  return std::max(kBlockHeight + kTitleShift, LastLineOffset(block, data) + 95);
}

std::vector<MapReportBlock> BlocksOf(const ReportData& data) {
  std::vector<MapReportBlock> blocks{MapReportBlock{}};
  const size_t compounds = std::min(data.layout->Compounds.size(), data.results.size());
  for (size_t i = 0; i < compounds; ++i) {
    const size_t doses = data.results[i].Doses.size();
    size_t first = 0;
    // The do-while gives a compound with no doses one block anyway, with DoseCount 0 and LastPart
    // true; 80 doses give parts of 36, 36 and 8.
    do {
      MapReportBlock block;
      block.IsCompound = true;
      block.Compound = i;
      block.FirstDose = first;
      block.DoseCount = std::min(kMaxTableRows, doses - first);
      first += block.DoseCount;
      block.LastPart = first >= doses;
      blocks.push_back(block);
    } while (first < doses);
  }
  return blocks;
}

// Matches the rule that DrawMapReportPage draws above the plate table.
int PlateRuleY(const ReportData& data) {
  return PlateTableGeometryFor(data.layout->Rows, data.layout->Columns).Top - 50;
}

void DrawRule(Canvas& canvas, int x1, int y1, int x2, int y2) {
  canvas.SetPenWidth(5);
  canvas.SetPenColor(colors::kBlack);
  canvas.Line(x1, y1, x2, y2);
}

void DrawCompoundPart(Canvas& canvas, const MapReportBlock& block, const ReportData& data) {
  const CompoundResult& result = data.results.at(block.Compound);
  const CalcSettings& settings = data.settings;
  const int x0 = kColumnLeft[block.Column];
  const int y0 = block.Top + 30;
  // In the right column the end lies one gap past kReportRight, so texts clipped a gap before it
  // reach kReportRight; titleRoom is 2120 on the left and 2150 on the right.
  const int end = kColumnEnd[block.Column] + (block.Column == 0 ? 0 : kReportGap);
  const bool first = block.FirstDose == 0;

  SetReportFont(canvas, "Times New Roman", 8, {.Bold = true}, colors::kBlack);
  const int titleRoom = end - kReportGap - x0;
  if (first) {
    DrawShrunkToFit(canvas, x0, y0, {result.Name}, titleRoom);
    std::vector<std::string> results = ReportTitleResults(result, settings);
    for (std::string& text : results) text.erase(0, 2);  // "; "
    // Restores size 8, which DrawShrunkToFit may have lowered for the name.
    canvas.SetFontSize(8);
    DrawShrunkToFit(canvas, x0, y0 + kTitleShift, results, titleRoom);
  } else {
    DrawShrunkToFit(canvas, x0, y0, {result.Name + " (continued)"}, titleRoom);
  }

  SetReportFont(canvas, "Courier New", 8, {.Italic = true}, colors::kBlack);
  canvas.SetFontPitch(FontPitch::Fixed);
  // The table ends before the graph on the first part, at the column's end on
  // the others.
  const int tableEnd = first ? x0 + 1200 + kReportGap : end;
  // Long doses take a smaller font rather than lose their inhibition.
  int widest = canvas.TextWidth(ReportTableHead(settings.Units));
  for (size_t k = 0; k < block.DoseCount; ++k)
    widest = std::max(widest, canvas.TextWidth(ReportTableRow(result.Doses[block.FirstDose + k])));
  constexpr int kSmallestSize = 5;
  const int room = tableEnd - kReportGap - x0;
  if (widest > room) {
    // Scales the font by room over the widest line, rounded down: size 8, room 1200 and a widest
    // line of 1500 give 6, floored at kSmallestSize.
    const int size = canvas.Font().Size * room / widest;
    canvas.SetFontSize(std::max(kSmallestSize, size));
  }
  const int headY = y0 + kTitleShift + 150;
  TextOutBefore(canvas, x0, headY, ReportTableHead(settings.Units), tableEnd);
  int y = headY;
  for (size_t k = 0; k < block.DoseCount; ++k) {
    const Triplet& dose = result.Doses[block.FirstDose + k];
    const bool clamped = dose.Inhibition == 0 || dose.Inhibition == 100;
    canvas.SetFontStyle({.Italic = clamped});
    canvas.SetFontColor(clamped ? colors::kRed : colors::kBlack);
    y += kLineStep;
    TextOutBefore(canvas, x0, y, ReportTableRow(dose), tableEnd);
  }
  // The per-row style and colour and any shrunk size are reset, so the method, bottom and growth
  // lines use plain 8-point text.
  canvas.SetFontStyle({});
  canvas.SetFontColor(colors::kBlack);
  canvas.SetFontSize(8);
  if (block.LastPart) {
    // Below the graph when the table is short.
    y = std::max(y + kLineStep, y0 + kTitleShift + 775);
    DrawMethodLine(canvas, x0, y, result);
    if (ShowsBottom(result, settings)) {
      y += kLineStep;
      canvas.TextOut(x0, y, BottomText(result, settings));
    }
    if (const GrowthMetrics* growth = ReportGrowthOf(data, block.Compound)) {
      SetReportFont(canvas, "Times New Roman", 8, {}, colors::kBlack);
      DrawShrunkToFit(canvas, x0, y + kLineStep, ReportGrowthTexts(*growth, settings.Units),
                      titleRoom);
    }
  }
  if (first) {
    // The graph is drawn only on a compound's first part, into an image that is stretched into the
    // 900 by 630 box to the right of the table.
    const auto image = canvas.CreateImage(kGraphWidth, kGraphHeight);
    DrawDoseResponseGraph(image->ImageCanvas(), result, settings.XScale, settings.YScale,
                          colors::kWhite, settings.ShowIndividualValues);
    canvas.StretchDraw({x0 + 1200, y0 + kTitleShift + 100, x0 + 2100, y0 + kTitleShift + 730},
                       *image);
  }
}

void DrawPageNumber(Canvas& canvas, int page, int pages) {
  SetReportFont(canvas, "Arial", 9, {.Italic = true}, colors::kBlack);
  const std::string text = "Page " + std::to_string(page + 1) + " of " + std::to_string(pages);
  canvas.TextOut(kReportRight - canvas.TextWidth(text), 6040, text);
}

}  // namespace

PlateTableGeometry PlateTableGeometryFor(int rows, int columns) {
  constexpr int kTableLeft = 600;
  constexpr int kTableBottom = 5830;
  constexpr double kPixelsPerPoint = 600.0 / 72.0;
  PlateTableGeometry g;
  // The plate's columns plus the caption column share the width right of kTableLeft, each at most
  // 300: 12 columns give min(300, 4350 / 13) = 300, and 24 give 174.
  g.CellWidth = std::min(300, (kReportRight - kTableLeft) / (columns + 1));
  g.CellHeight = rows <= kPlateRows ? 170 : std::min(120, 4300 / (rows + 1));
  // The table ends at kTableBottom; with cells of 170, 8 rows plus the caption row give Top = 5830
  // - 1530 = 4300.
  g.Top = kTableBottom - g.CellHeight * (rows + 1);
  // Courier's characters are 0.6 em wide: six of a value, seven of an edit.
  const auto fit = [&](int characters) {
    // The point size at which that many Courier characters fill the cell less 16: a 300-wide cell
    // gives 284 / 30 ≈ 9.5 for six, clamped to 8.
    const double size = (g.CellWidth - 16) / (characters * 0.6 * kPixelsPerPoint);
    return std::clamp(static_cast<int>(size), 2, 8);
  };
  g.ValueSize = fit(6);
  g.EditSize = fit(7);
  return g;
}

std::vector<MapReportPage> PlanMapReport(const ReportData& data) {
  std::vector<MapReportPage> pages(1);
  int column = 0;
  int columnTop[] = {kContentTop, kContentTop};
  for (MapReportBlock block : BlocksOf(data)) {
    block.Height = BlockHeight(block, data);
    // Once a page moves to the right column, its later blocks stay there; a block taller than the
    // band is still placed, at the top of a fresh column or page.
    if (columnTop[column] + block.Height > kContentBottom) {
      if (column == 0) {
        column = 1;
      } else {
        pages.emplace_back();
        column = 0;
        columnTop[0] = columnTop[1] = kContentTop;
      }
    }
    block.Column = column;
    block.Top = columnTop[column];
    columnTop[column] += block.Height;
    pages.back().Blocks.push_back(block);
  }
  // The plate below the blocks of the last page, or on a page of its own.
  const int plateRule = PlateRuleY(data);
  // A new page takes the plate when either column's blocks reach below the plate's rule.
  if (std::max(columnTop[0], columnTop[1]) > plateRule) pages.emplace_back();
  pages.back().Plate = true;
  return pages;
}

int MapReportPageCount(const ReportData& data) {
  return static_cast<int>(PlanMapReport(data).size());
}

void DrawMapReportPage(Canvas& canvas, ReportData& data, int page, const AnalysisContext& context) {
  const std::vector<MapReportPage> pages = PlanMapReport(data);
  const MapReportPage& plan = pages.at(static_cast<size_t>(page));
  DrawReportHeader(canvas, data.testInfo);
  for (const int y : {kContentTop, kContentBottom, 6000})
    DrawRule(canvas, kReportLeft, y, kReportRight, y);
  int bottom = kContentTop;
  for (const MapReportBlock& block : plan.Blocks) {
    const int left = block.Column == 0 ? kReportLeft : kReportColumnRule;
    DrawRule(canvas, left, block.Top + block.Height, kColumnEnd[block.Column],
             block.Top + block.Height);
    bottom = std::max(bottom, block.Top + block.Height);
  }
  if (!plan.Blocks.empty())
    DrawRule(canvas, kReportColumnRule, kContentTop, kReportColumnRule, bottom);
  DrawReportFoot(canvas, data.plate, data.fileModificationTime);
  DrawPageNumber(canvas, page, static_cast<int>(pages.size()));

  for (const MapReportBlock& block : plan.Blocks) {
    if (block.IsCompound) {
      DrawCompoundPart(canvas, block, data);
    } else {
      DrawControlsBlock(canvas, kColumnLeft[block.Column], block.Top + 30, data.controls,
                        data.settings);
    }
  }
  if (plan.Plate) {
    const PlateTableGeometry geometry =
        PlateTableGeometryFor(data.layout->Rows, data.layout->Columns);
    DrawRule(canvas, kReportLeft, geometry.Top - 50, kReportRight, geometry.Top - 50);
    // The shift puts the legend's first line, at 4400 + shift, 100 below the caption row's top.
    DrawLegend(canvas, geometry.Top - 4300);
    DrawMapPlateTable(canvas, data, geometry, context);
  }
}

}  // namespace milvastrin
