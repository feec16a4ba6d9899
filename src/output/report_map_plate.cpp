/*
 * Draws the plate table of a map report: a caption row of column numbers, a caption column of row
 * letters, and one cell per well showing its absorbance to three decimals. RolesOf classifies the
 * wells from the layout, and SetWellFont styles each value by its role and Outlier flag. With
 * colours on, a cell's fill comes from its absorbance scaled between the control means; otherwise
 * it comes from whether the value was edited.
 */
#include "output/report_map_plate.h"

#include <string>
#include <vector>

#include "analysis/group_stats.h"
#include "model/number_format.h"
#include "model/plate_layout.h"
#include "output/report_parts.h"
#include "output/report_text.h"

namespace milvastrin {
namespace {

constexpr int kTableLeft = 600;

enum class WellRole { Unused, Cells, Medium, Compound };

std::vector<std::vector<WellRole>> RolesOf(const PlateLayout& layout) {
  // Wells start as Unused and later marks overwrite earlier ones, so a compound's well wins over
  // medium, and medium wins over cells.
  std::vector<std::vector<WellRole>> roles(
      static_cast<size_t>(layout.Rows),
      std::vector<WellRole>(static_cast<size_t>(layout.Columns), WellRole::Unused));
  const auto mark = [&](const WellPosition& well, WellRole role) {
    // Positions are 1-based; wells outside the plate are skipped.
    if (well.Row >= 1 && well.Row <= layout.Rows && well.Column >= 1 &&
        well.Column <= layout.Columns)
      roles[static_cast<size_t>(well.Row - 1)][static_cast<size_t>(well.Column - 1)] = role;
  };
  for (const WellPosition& well : layout.CellsWells) mark(well, WellRole::Cells);
  for (const WellPosition& well : layout.MediumWells) mark(well, WellRole::Medium);
  for (const CompoundLayout& compound : layout.Compounds)
    for (const WellPosition& well : CompoundWells(compound)) mark(well, WellRole::Compound);
  return roles;
}

Rect CellBox(const PlateTableGeometry& g, int r, int c) {
  // Row 0 and column 0 are the captions, so well (r, c) sits r cell heights below Top and c cell
  // widths right of kTableLeft.
  const int left = kTableLeft + g.CellWidth * c;
  const int top = g.Top + g.CellHeight * r;
  return {left, top, left + g.CellWidth, top + g.CellHeight};
}

void DrawCaptionCell(Canvas& canvas, const PlateTableGeometry& g, const Plate& plate, int r,
                     int c) {
  canvas.SetBrushColor(colors::kSilver);
  canvas.SetPenWidth(1);
  canvas.SetPenColor(colors::kBlack);
  canvas.Rectangle(CellBox(g, r, c));
  canvas.SetFontSize(g.ValueSize);
  canvas.SetFontColor(colors::kBlack);
  canvas.SetFontStyle({.Bold = true});
  // The corner cell gets a blank.
  std::string text = " ";
  if (r == 0 && c >= 1) text = std::to_string(c);
  if (c == 0 && r >= 1) text = plate.RowLetters[static_cast<size_t>(r - 1)];
  canvas.TextRect(CellBox(g, r, c), text, TextAlign::Center);
}

void SetWellFont(Canvas& canvas, WellRole role, bool outlier) {
  FontStyle style;
  Rgb color = colors::kBlack;
  switch (role) {
    case WellRole::Cells:
      style = {.Underline = true};
      color = colors::kBlue;
      break;
    case WellRole::Medium:
      style = {.Italic = true, .Underline = true};
      color = colors::kGreen;
      break;
    case WellRole::Compound:
      break;
    case WellRole::Unused:
      style = {.Italic = true};
      color = colors::kGrey;
      break;
  }
  // Outliers turn bold red whatever their role, except that an unused well keeps its grey italic.
  if (outlier && role != WellRole::Unused) {
    style.Bold = true;
    color = colors::kRed;
  }
  canvas.SetFontStyle(style);
  canvas.SetFontColor(color);
}

}  // namespace

void DrawMapPlateTable(Canvas& canvas, ReportData& data, const PlateTableGeometry& geometry,
                       const AnalysisContext& context) {
  const PlateLayout& layout = *data.layout;
  const CalcSettings& settings = data.settings;
  ControlStats colorControls;
  // Without both control groups, colorControls stays default-constructed and AbsorbanceLevel
  // scales against its means.
  if (settings.PrintAbsorbanceColors && !layout.CellsWells.empty() && !layout.MediumWells.empty()) {
    colorControls = ComputeControlStats(data.plate, layout.CellsWells, layout.MediumWells, settings,
                                        true, context);
  }
  const std::vector<std::vector<WellRole>> roles = RolesOf(layout);
  canvas.SetFontName("Courier New");
  canvas.SetFontPitch(FontPitch::Fixed);
  // r and c start at 0 to take in the caption row and column; wells use 1-based positions.
  for (int r = 0; r <= layout.Rows; ++r) {
    for (int c = 0; c <= layout.Columns; ++c) {
      if (r == 0 || c == 0) {
        DrawCaptionCell(canvas, geometry, data.plate, r, c);
        continue;
      }
      const Well& well = data.plate.At(r, c);
      if (settings.PrintAbsorbanceColors) {
        canvas.SetBrushColor(AssessmentColorOf(AbsorbanceLevel(well.Absorbance, colorControls),
                                               settings.AbsorbanceColor));
      } else {
        canvas.SetBrushColor(well.ChangedManually ? colors::kPink : colors::kWhite);
      }
      canvas.SetPenWidth(1);
      canvas.SetPenColor(colors::kBlack);
      const Rect box = CellBox(geometry, r, c);
      canvas.Rectangle(box);
      SetWellFont(canvas, roles[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)],
                  well.Outlier);
      if (well.ChangedManually) {
        canvas.SetFontSize(geometry.EditSize);
        const int lineHeight = canvas.TextHeight("0");
        const int middle = (box.Top + box.Bottom) / 2;
        // An edited well shows two lines: the value before the edit ends at the cell's middle and
        // the current value starts there.
        canvas.TextRect(box, box.Left + 8, middle - lineHeight,
                        "o:" + FormatFixed(well.AbsorbanceBeforeEdit, 3));
        canvas.TextRect(box, box.Left + 8, middle, "n:" + FormatFixed(well.Absorbance, 3));
      } else {
        canvas.SetFontSize(geometry.ValueSize);
        canvas.TextRect(box, FormatFixed(well.Absorbance, 3), TextAlign::Center);
      }
      // A discarded well is crossed by a diagonal from its top-left to its bottom-right corner.
      if (well.Discarded) canvas.Line(box.Left, box.Top, box.Right, box.Bottom);
    }
  }
}

}  // namespace milvastrin
