#include "output/report.h"

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/group_stats.h"
#include "import/plate_file.h"
#include "model/number_format.h"
#include "output/dose_response_graph.h"
#include "output/report_text.h"
#include "output/title_fit.h"

namespace milvastrin {
namespace {

constexpr int kLeft = 200;
constexpr int kRight = 4550;
constexpr int kColumnRule = 2350;
// Between a clipped text and whatever stands after it.
constexpr int kGap = 30;

// The text whole when it is at most maxWidth wide in the current font, else
// as many of its leading characters as fit with "…" after them.
std::string FitToWidth(Canvas& canvas, const std::string& text, int maxWidth) {
  if (canvas.TextWidth(text) <= maxWidth) return text;
  static const std::string kEllipsis = "…";
  std::string kept = text;
  while (!kept.empty()) {
    // Drop one whole UTF-8 character.
    size_t end = kept.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(kept[end]) & 0xC0) == 0x80) --end;
    kept.erase(end);
    if (canvas.TextWidth(kept + kEllipsis) <= maxWidth) break;
  }
  return kept + kEllipsis;
}

// A text at (x, y) that ends before limit.
void TextOutBefore(Canvas& canvas, int x, int y, const std::string& text, int limit) {
  canvas.TextOut(x, y, FitToWidth(canvas, text, limit - kGap - x));
}

// The printable edge of the page, or the end of the rules on a page too
// narrow for them.
int PageEdge(const Canvas& canvas) { return std::max(canvas.Width(), kRight); }

void SetFont(Canvas& canvas, const char* name, int size, FontStyle style, Rgb color) {
  canvas.SetFontName(name);
  canvas.SetFontSize(size);
  canvas.SetFontStyle(style);
  canvas.SetFontColor(color);
}

void DrawHeader(Canvas& canvas, const TestInfo& info) {
  SetFont(canvas, "Arial", 12, {}, colors::kBlack);
  const int edge = PageEdge(canvas) + kGap;
  TextOutBefore(canvas, 200, 220, "Name of test:  " + info.TestName, 3000);
  TextOutBefore(canvas, 3000, 220, "Date of test:  " + info.TestDate, edge);
  TextOutBefore(canvas, 200, 360, "Comments:  " + info.Comments, 3000);
  TextOutBefore(canvas, 3000, 360, "Researcher:  " + info.Researcher, edge);
  TextOutBefore(canvas, 200, 500, "Cell line:  " + info.CellLine, 1500);
  TextOutBefore(canvas, 1500, 500, "Cell concentration:  " + info.CellConcentration, 3300);
  TextOutBefore(canvas, 3300, 500, "Filter wavelength:  " + info.WaveLength, edge);
}

void DrawRules(Canvas& canvas) {
  canvas.SetPenWidth(5);
  canvas.SetPenColor(colors::kBlack);
  for (const int y : {650, 1550, 2450, 3350, 4250, 5870, 6000}) canvas.Line(kLeft, y, kRight, y);
  canvas.Line(kColumnRule, 650, kColumnRule, 4250);
}

// The name gives way to the results; results too long even for the whole
// room take a smaller font rather than run into the next column.
void DrawCompoundTitle(Canvas& canvas, int x, int y, const CompoundResult& result,
                       const CalcSettings& settings, int room) {
  constexpr int kSmallestSize = 5;
  const TextWidthMeasure measure = [&canvas](const std::string& text) {
    return canvas.TextWidth(text);
  };
  const std::vector<std::string> results = ReportTitleResults(result, settings);
  std::string title = FitNamedTitle(result.Name, results, room, measure);
  while (measure(title) > room && canvas.Font().Size > kSmallestSize) {
    canvas.SetFontSize(canvas.Font().Size - 1);
    title = FitNamedTitle(result.Name, results, room, measure);
  }
  canvas.TextOut(x, y, title);
}

void DrawCompoundBlock(Canvas& canvas, int x0, int y0, const CompoundResult& result,
                       const CalcSettings& settings) {
  SetFont(canvas, "Times New Roman", 8, {.Bold = true}, colors::kBlack);
  // The left title ends at the column rule, the right one with the rules.
  const int titleEnd = x0 < kColumnRule ? kColumnRule : kRight + kGap;
  DrawCompoundTitle(canvas, x0, y0, result, settings, titleEnd - kGap - x0);

  SetFont(canvas, "Courier New", 8, {.Italic = true}, colors::kBlack);
  canvas.SetFontPitch(FontPitch::Fixed);
  canvas.TextOut(x0, y0 + 150, ReportTableHead(settings.Units));

  canvas.SetFontStyle({});
  for (int k = 1; k <= kDosesPerRow; ++k) {
    const Triplet& dose = result.Doses[k - 1];
    const bool clamped = dose.Inhibition == 0 || dose.Inhibition == 100;
    canvas.SetFontStyle({.Italic = clamped});
    canvas.SetFontColor(clamped ? colors::kRed : colors::kBlack);
    canvas.TextOut(x0, y0 + 150 + 125 * k, ReportTableRow(dose));
  }
  canvas.SetFontStyle({});
  canvas.SetFontColor(colors::kBlack);

  if (result.IC50 != 0) {
    switch (result.MethodUsed) {
      case static_cast<int32_t>(CalcMethod::TwoPoint):
        canvas.TextOut(x0, y0 + 775, "Method: simple (two points)");
        break;
      case static_cast<int32_t>(CalcMethod::LinearRegression):
        canvas.TextOut(x0, y0 + 775, "Method: linear regression");
        canvas.TextOut(x0 + 1700, y0 + 775, "r2: " + FormatFixed(result.FitR2, 3));
        break;
      case static_cast<int32_t>(CalcMethod::NonlinearRegression):
        canvas.TextOut(x0, y0 + 775, "Method: nonlinear regression");
        canvas.TextOut(x0 + 1700, y0 + 775, "R2: " + FormatFixed(result.FitR2, 3));
        break;
      default:
        break;
    }
  }

  const auto image = canvas.CreateImage(kGraphWidth, kGraphHeight);
  DrawDoseResponseGraph(image->ImageCanvas(), result, settings.XScale, settings.YScale,
                        colors::kWhite, settings.ShowIndividualValues);
  canvas.StretchDraw({x0 + 1200, y0 + 100, x0 + 2100, y0 + 730}, *image);
}

const char* OptionText(auto const& texts, int value) {
  const int index = value - 1;
  if (index < 0 || index >= static_cast<int>(texts.size())) return "";
  return texts[static_cast<size_t>(index)];
}

void DrawControlsBlock(Canvas& canvas, int x0, int y0, const ControlStats& controls,
                       const CalcSettings& settings) {
  SetFont(canvas, "Courier New", 8, {}, colors::kBlack);
  canvas.SetFontPitch(FontPitch::Fixed);
  const auto meanSd = [](Extended mean, Extended sd) {
    return FormatFixed(mean, 3) + " ± " + FormatFixed(sd, 3);
  };
  // Each line ends at its column's end: the rule between the columns or the
  // end of the rules.
  const int end = x0 < kColumnRule ? kColumnRule : kRight + kGap;
  TextOutBefore(canvas, x0, y0 + 150,
                "Control of cells:     " + meanSd(controls.CellsMean, controls.CellsSD), end);
  TextOutBefore(canvas, x0, y0 + 300,
                "Control of medium:    " + meanSd(controls.MediumMean, controls.MediumSD), end);
  TextOutBefore(canvas, x0, y0 + 450, ControlsOutlierText(settings), end);
  TextOutBefore(canvas, x0, y0 + 600, ControlsMethodText(settings), end);
  TextOutBefore(
      canvas, x0, y0 + 750,
      std::string("Y axis:  ") + OptionText(kResponseScaleTexts, static_cast<int>(settings.YScale)),
      x0 + 1100);
  TextOutBefore(
      canvas, x0 + 1100, y0 + 750,
      std::string("X axis:  ") + OptionText(kDoseScaleTexts, static_cast<int>(settings.XScale)),
      end);
}

void DrawRowBlocks(Canvas& canvas, const ReportData& data) {
  constexpr int kTops[] = {680, 1580, 2480, 3380};
  for (int i = 1; i <= kPlateRows; ++i) {
    const int x0 = i <= 4 ? 200 : 2400;
    const int y0 = kTops[(i - 1) % 4];
    if (data.settings.CompoundRows[i - 1].Enabled) {
      DrawCompoundBlock(canvas, x0, y0, data.results[i - 1], data.settings);
    } else if (i == data.settings.ControlRow) {
      DrawControlsBlock(canvas, x0, y0, data.controls, data.settings);
    }
  }
}

void DrawLegend(Canvas& canvas) {
  struct Entry {
    int Y;
    const char* Text;
    Rgb Color;
    FontStyle Style;
  };
  const Entry entries[] = {
      {4400, "Legend:", colors::kBlack, {}},
      {4600, "Accepted", colors::kBlack, {}},
      {4700, "Outliers", colors::kRed, {.Bold = true}},
      {4800, "Unused", colors::kGrey, {.Italic = true}},
      {4900, "CC", colors::kBlue, {.Underline = true}},
      {5000, "CM", colors::kGreen, {.Italic = true, .Underline = true}},
      {5200, "Values", colors::kBlack, {}},
      {5270, "changed", colors::kBlack, {}},
      {5340, "manually:", colors::kBlack, {}},
      {5450, "o: original", colors::kBlack, {}},
      {5520, "absorbance", colors::kBlack, {}},
      {5600, "n: new", colors::kBlack, {}},
      {5670, "absorbance", colors::kBlack, {}},
  };
  canvas.SetFontName("Arial");
  canvas.SetFontSize(8);
  canvas.SetFontPitch(FontPitch::Default);
  for (const Entry& entry : entries) {
    canvas.SetFontColor(entry.Color);
    canvas.SetFontStyle(entry.Style);
    canvas.TextOut(200, entry.Y, entry.Text);
  }
}

Rect CellBox(int r, int c) {
  return {600 + 300 * c, 4300 + 170 * r, 900 + 300 * c, 4470 + 170 * r};
}

Rgb AssessmentColorOf(int level, AssessmentColor color) {
  const auto a = static_cast<uint8_t>(255 - level);
  return color == AssessmentColor::Yellow ? Rgb{255, 255, a} : Rgb{255, a, 255};
}

void DrawCaptionCell(Canvas& canvas, const Plate& plate, int r, int c) {
  canvas.SetBrushColor(colors::kSilver);
  canvas.SetPenWidth(1);
  canvas.SetPenColor(colors::kBlack);
  canvas.Rectangle(CellBox(r, c));
  canvas.SetFontColor(colors::kBlack);
  canvas.SetFontStyle({.Bold = true});
  std::string text = " ";
  if (r == 0 && c >= 1) text = " " + std::to_string(c);
  if (c == 0 && r >= 1) text = plate.RowLetters[static_cast<size_t>(r - 1)];
  canvas.TextRect(CellBox(r, c), 650 + 300 * c, 4350 + 170 * r, text);
}

void DrawWellCell(Canvas& canvas, const ReportData& data, const ControlStats& colorControls, int r,
                  int c) {
  const Well& well = data.plate.At(r, c);
  const CalcSettings& settings = data.settings;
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
  if (well.ChangedManually) {
    canvas.TextRect(box, 610 + 300 * c, 4310 + 170 * r,
                    "o:" + FormatFixed(well.AbsorbanceBeforeEdit, 3));
    canvas.TextRect(box, 610 + 300 * c, 4380 + 170 * r, "n:" + FormatFixed(well.Absorbance, 3));
  } else {
    canvas.TextRect(box, 650 + 300 * c, 4350 + 170 * r, FormatFixed(well.Absorbance, 3));
  }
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

void DrawReport(Canvas& canvas, ReportData& data, const AnalysisContext& context) {
  DrawHeader(canvas, data.testInfo);
  DrawRules(canvas);

  SetFont(canvas, "Arial", 8, {}, colors::kBlack);
  const TextWidthMeasure measure = [&canvas](const std::string& text) {
    return canvas.TextWidth(text);
  };
  canvas.TextOut(
      200, 5900,
      FileLabelText(data.plate.LoadedFileName, 3000, measure, data.fileModificationTime));

  canvas.SetFontSize(9);
  canvas.SetFontStyle({.Italic = true});
  canvas.TextOut(
      200, 6040,
      std::string("This report was produced by Milvastrin ") + kVersionText + " software ");

  DrawRowBlocks(canvas, data);
  DrawLegend(canvas);
  DrawPlateTable(canvas, data, context);
}

}  // namespace milvastrin
