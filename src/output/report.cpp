/*
 * Draws the printed report's fixed-design page, or hands each page to the map report when a plate
 * layout is present. DrawReportPage paints, in order, the header, rules, footer, one block per
 * plate row, the legend, and the annotated plate table. A row's block is either a compound's
 * title, dose table, optional growth line, method line and dose-response graph (drawn off-screen
 * and stretched in), or the controls block on the control row. The plate table colours wells
 * against control statistics computed here, whose messages go through the context.
 */
#include "output/report.h"

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/group_stats.h"
#include "import/plate_file.h"
#include "model/number_format.h"
#include "output/dose_response_graph.h"
#include "output/report_growth.h"
#include "output/report_map.h"
#include "output/report_parts.h"
#include "output/report_text.h"

namespace milvastrin {
namespace {

constexpr int kLeft = kReportLeft;
constexpr int kRight = kReportRight;
constexpr int kColumnRule = kReportColumnRule;
constexpr int kGap = kReportGap;

void DrawRules(Canvas& canvas) {
  canvas.SetPenWidth(5);
  canvas.SetPenColor(colors::kBlack);
  // Horizontal rules are drawn at fixed y positions. The vertical column rule spans 650 to 4250,
  // the first to the fifth rule, which splits the row blocks into two columns.
  for (const int y : {650, 1550, 2450, 3350, 4250, 5870, 6000}) canvas.Line(kLeft, y, kRight, y);
  canvas.Line(kColumnRule, 650, kColumnRule, 4250);
}

void DrawCompoundBlock(Canvas& canvas, int x0, int y0, const ReportData& data, size_t row) {
  const CompoundResult& result = data.results[row];
  const CalcSettings& settings = data.settings;
  // This is null when the slot has no time-zero growth numbers.
  const GrowthMetrics* growth = ReportGrowthOf(data, row);
  SetReportFont(canvas, "Times New Roman", 8, {.Bold = true}, colors::kBlack);
  // The left title ends at the column rule, the right one with the rules.
  const int titleEnd = x0 < kColumnRule ? kColumnRule : kRight + kGap;
  DrawCompoundTitle(canvas, x0, y0, result, settings, titleEnd - kGap - x0);

  SetReportFont(canvas, "Courier New", 8, {.Italic = true}, colors::kBlack);
  canvas.SetFontPitch(FontPitch::Fixed);
  canvas.TextOut(x0, y0 + 150, ReportTableHead(settings.Units));

  canvas.SetFontStyle({});
  // The growth line takes its room from the dose rows, above the method line.
  const int step = growth ? 105 : 125;
  for (int k = 1; k <= kDosesPerRow; ++k) {
    const Triplet& dose = result.Doses[k - 1];
    // An inhibition of exactly 0 or 100 marks a dose as clamped, and it is shown in red italics.
    const bool clamped = dose.Inhibition == 0 || dose.Inhibition == 100;
    canvas.SetFontStyle({.Italic = clamped});
    canvas.SetFontColor(clamped ? colors::kRed : colors::kBlack);
    canvas.TextOut(x0, y0 + 150 + step * k, ReportDoseLine(data, row, static_cast<size_t>(k - 1)));
  }
  canvas.SetFontStyle({});
  canvas.SetFontColor(colors::kBlack);
  if (growth) {
    SetReportFont(canvas, "Times New Roman", 8, {}, colors::kBlack);
    // The growth text is shrunk to 1200 - kGap wide, the room left of the graph, which starts at
    // x0 + 1200.
    DrawShrunkToFit(canvas, x0, y0 + 150 + step * (kDosesPerRow + 1),
                    ReportGrowthTexts(*growth, settings.Units), 1200 - kGap);
  }

  DrawMethodLine(canvas, x0, y0 + 775, result);

  // The graph is drawn on its own kGraphWidth x kGraphHeight image, then stretched into a 900 x
  // 630 box at the block's right.
  const auto image = canvas.CreateImage(kGraphWidth, kGraphHeight);
  DrawDoseResponseGraph(image->ImageCanvas(), result, settings.XScale, settings.YScale,
                        colors::kWhite, settings.ShowIndividualValues);
  canvas.StretchDraw({x0 + 1200, y0 + 100, x0 + 2100, y0 + 730}, *image);
}

void DrawRowBlocks(Canvas& canvas, const ReportData& data) {
  // Each block starts 30 units below a horizontal rule. Rows 1 to 4 fill the left column and later
  // rows the right, reusing the same four tops.
  constexpr int kTops[] = {680, 1580, 2480, 3380};
  for (int i = 1; i <= kPlateRows; ++i) {
    const int x0 = i <= 4 ? 200 : 2400;
    const int y0 = kTops[(i - 1) % 4];
    // A compound row that is enabled is drawn before the control-row check is made. A row that is
    // neither is left blank.
    if (data.settings.CompoundRows[i - 1].Enabled) {
      DrawCompoundBlock(canvas, x0, y0, data, static_cast<size_t>(i - 1));
    } else if (i == data.settings.ControlRow) {
      DrawControlsBlock(canvas, x0, y0, data.controls, data.settings, data.shownControls);
    }
  }
}

// Each cell is 300 wide and 170 high, from the origin (600, 4300); row 0 and column 0 hold
// captions. For example, (1, 1) gives 900, 4470, 1200, 4640.
Rect CellBox(int r, int c) {
  return {600 + 300 * c, 4300 + 170 * r, 900 + 300 * c, 4470 + 170 * r};
}

void DrawCaptionCell(Canvas& canvas, const Plate& plate, int r, int c) {
  canvas.SetBrushColor(colors::kSilver);
  canvas.SetPenWidth(1);
  canvas.SetPenColor(colors::kBlack);
  canvas.Rectangle(CellBox(r, c));
  canvas.SetFontColor(colors::kBlack);
  canvas.SetFontStyle({.Bold = true});
  std::string text = " ";
  // The top row shows column numbers with a leading space, the left column shows row letters, and
  // the corner shows a single space.
  if (r == 0 && c >= 1) text = " " + std::to_string(c);
  if (c == 0 && r >= 1) text = plate.RowLetters[static_cast<size_t>(r - 1)];
  canvas.TextRect(CellBox(r, c), 650 + 300 * c, 4350 + 170 * r, text);
}

void DrawWellCell(Canvas& canvas, const ReportData& data, const ControlStats& colorControls, int r,
                  int c) {
  const Well& well = data.plate.At(r, c);
  const CalcSettings& settings = data.settings;
  // With absorbance colours on, the fill shows the well's level against the controls. Otherwise
  // pink marks a well that was edited by hand.
  if (settings.PrintAbsorbanceColors) {
    canvas.SetBrushColor(AssessmentColorOf(AbsorbanceLevel(well.Absorbance, colorControls),
                                           settings.AbsorbanceColor));
  } else {
    canvas.SetBrushColor(well.ChangedManually ? colors::kPink : colors::kWhite);
  }
  canvas.SetPenWidth(1);
  canvas.SetPenColor(colors::kBlack);
  canvas.Rectangle(CellBox(r, c));

  FontStyle style;
  Rgb color = colors::kBlack;
  // On the control row, columns up to 9 are blue and underlined, and later columns are green,
  // italic and underlined. An outlier turns red and bold on the control row and on enabled
  // compound rows.
  if (r == settings.ControlRow) {
    style = c <= 9 ? FontStyle{.Underline = true} : FontStyle{.Italic = true, .Underline = true};
    color = c <= 9 ? colors::kBlue : colors::kGreen;
    if (well.Outlier) {
      style.Bold = true;
      color = colors::kRed;
    }
  } else if (settings.CompoundRows[static_cast<size_t>(r - 1)].Enabled) {
    if (well.Outlier) {
      style.Bold = true;
      color = colors::kRed;
    }
  } else {
    style.Italic = true;
    color = colors::kGrey;
  }
  canvas.SetFontStyle(style);
  canvas.SetFontColor(color);

  const Rect box = CellBox(r, c);
  // An edited well shows its old value ("o:") and new value ("n:") on two lines in the same box.
  if (well.ChangedManually) {
    canvas.TextRect(box, 610 + 300 * c, 4310 + 170 * r,
                    "o:" + FormatFixed(well.AbsorbanceBeforeEdit, 3));
    canvas.TextRect(box, 610 + 300 * c, 4380 + 170 * r, "n:" + FormatFixed(well.Absorbance, 3));
  } else {
    canvas.TextRect(box, 650 + 300 * c, 4350 + 170 * r, FormatFixed(well.Absorbance, 3));
  }
  // A discarded well is struck through with a diagonal.
  if (well.Discarded) canvas.Line(box.Left, box.Top, box.Right, box.Bottom);
}

void DrawPlateTable(Canvas& canvas, ReportData& data, const AnalysisContext& context) {
  ControlStats colorControls;
  // Without a control row there are no controls to compare with.
  if (data.settings.PrintAbsorbanceColors && data.settings.ControlRow >= 1 &&
      data.settings.ControlRow <= kPlateRows) {
    colorControls = ComputeControlStats(data.plate, data.settings, true, context);
  }
  canvas.SetFontName("Courier New");
  canvas.SetFontSize(8);
  canvas.SetFontPitch(FontPitch::Fixed);
  // The loops include row 0 and column 0 for the captions, so the grid is one larger than the
  // plate in each direction.
  for (int r = 0; r <= kPlateRows; ++r) {
    for (int c = 0; c <= kPlateColumns; ++c) {
      if (r == 0 || c == 0) {
        DrawCaptionCell(canvas, data.plate, r, c);
      } else {
        DrawWellCell(canvas, data, colorControls, r, c);
      }
    }
  }
}

}  // namespace

std::string ReportDoseLine(const ReportData& data, size_t row, size_t dose) {
  // Uses the shown grid text when one exists for this row. Grid row 0 is the header, so dose d
  // sits at d + 1; without it, the record's numbers are formatted.
  if (row < data.shownGrids.size() && dose + 1 < data.shownGrids[row].size()) {
    const std::array<std::string, 3>& shown = data.shownGrids[row][dose + 1];
    return ReportTableLine(shown[0], shown[1], shown[2]);
  }
  return ReportTableRow(data.results[row].Doses[dose]);
}

const GrowthMetrics* ReportGrowthOf(const ReportData& data, size_t slot) {
  // An out-of-range slot or an empty slot gives nullptr.
  return slot < data.growth.size() && data.growth[slot] ? &*data.growth[slot] : nullptr;
}

void DrawReport(Canvas& canvas, ReportData& data, const AnalysisContext& context) {
  DrawReportPage(canvas, data, 0, context);
}

// A map layout can span several pages; the fixed design always uses one.
int ReportPageCount(const ReportData& data) { return data.layout ? MapReportPageCount(data) : 1; }

void DrawReportPage(Canvas& canvas, ReportData& data, int page, const AnalysisContext& context) {
  // With a layout, the map report draws the whole page and nothing of the fixed design is drawn.
  if (data.layout) {
    DrawMapReportPage(canvas, data, page, context);
    return;
  }
  // The plate table is drawn last, after the row blocks and the legend.
  DrawReportHeader(canvas, data.testInfo);
  DrawRules(canvas);
  DrawReportFoot(canvas, data.plate, data.fileModificationTime);
  DrawRowBlocks(canvas, data);
  DrawLegend(canvas, 0);
  DrawPlateTable(canvas, data, context);
}

}  // namespace milvastrin
