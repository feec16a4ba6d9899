/*
 * Draws the pieces that report pages share: the header fields, the compound title, the method
 * line, the controls block, the plate legend and the foot. Texts are clipped by FitToWidth, which
 * TextOutBefore applies so that each text ends a gap before the next field. Each piece sets the
 * canvas font it needs before drawing, since SetReportFont and the size steps change the shared
 * canvas.
 */
#include "output/report_parts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "import/plate_file.h"
#include "model/number_format.h"
#include "output/report_text.h"
#include "output/title_fit.h"

namespace milvastrin {
namespace {

// The printable edge of the page, or the end of the rules on a page too
// narrow for them.
int PageEdge(const Canvas& canvas) { return std::max(canvas.Width(), kReportRight); }

// value is 1-based, so 1 picks the first text; any value outside the list gives an empty text.
const char* OptionText(auto const& texts, int value) {
  const int index = value - 1;
  if (index < 0 || index >= static_cast<int>(texts.size())) return "";
  return texts[static_cast<size_t>(index)];
}

}  // namespace

void SetReportFont(Canvas& canvas, const char* name, int size, FontStyle style, Rgb color) {
  canvas.SetFontName(name);
  canvas.SetFontSize(size);
  canvas.SetFontStyle(style);
  canvas.SetFontColor(color);
}

std::string FitToWidth(Canvas& canvas, const std::string& text, int maxWidth) {
  // Otherwise characters are dropped from the end one at a time until the rest plus the ellipsis
  // fits; if none can stay, the ellipsis alone is returned.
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

void TextOutBefore(Canvas& canvas, int x, int y, const std::string& text, int limit) {
  // The width allowed is limit - kReportGap - x: from x = 200 to a limit of 3000, a text may be
  // 2770 wide.
  canvas.TextOut(x, y, FitToWidth(canvas, text, limit - kReportGap - x));
}

void DrawReportHeader(Canvas& canvas, const TestInfo& info) {
  SetReportFont(canvas, "Arial", 12, {}, colors::kBlack);
  // The gap is added back so the rightmost texts may run to the page's edge, or to kReportRight on
  // a narrower page.
  const int edge = PageEdge(canvas) + kReportGap;
  TextOutBefore(canvas, 200, 220, "Name of test:  " + info.TestName, 3000);
  TextOutBefore(canvas, 3000, 220, "Date of test:  " + info.TestDate, edge);
  TextOutBefore(canvas, 200, 360, "Comments:  " + info.Comments, 3000);
  TextOutBefore(canvas, 3000, 360, "Researcher:  " + info.Researcher, edge);
  TextOutBefore(canvas, 200, 500, "Cell line:  " + info.CellLine, 1500);
  TextOutBefore(canvas, 1500, 500, "Cell concentration:  " + info.CellConcentration, 3300);
  TextOutBefore(canvas, 3300, 500, "Filter wavelength:  " + info.WaveLength, edge);
}

void DrawCompoundTitle(Canvas& canvas, int x, int y, const CompoundResult& result,
                       const CalcSettings& settings, int room) {
  constexpr int kSmallestSize = 5;
  const TextWidthMeasure measure = [&canvas](const std::string& text) {
    return canvas.TextWidth(text);
  };
  const std::vector<std::string> results = ReportTitleResults(result, settings);
  std::string title = FitNamedTitle(result.Name, results, room, measure);
  // FitNamedTitle is rerun after each one-point step because what it keeps depends on widths
  // measured at the current size.
  while (measure(title) > room && canvas.Font().Size > kSmallestSize) {
    canvas.SetFontSize(canvas.Font().Size - 1);
    title = FitNamedTitle(result.Name, results, room, measure);
  }
  canvas.TextOut(x, y, title);
}

void DrawMethodLine(Canvas& canvas, int x0, int y, const CompoundResult& result) {
  // A compound without an IC50 gets no method line, and an unrecognised method draws nothing.
  if (result.IC50 == 0) return;
  switch (result.MethodUsed) {
    case static_cast<int32_t>(CalcMethod::TwoPoint):
      canvas.TextOut(x0, y, "Method: simple (two points)");
      break;
    case static_cast<int32_t>(CalcMethod::LinearRegression):
      canvas.TextOut(x0, y, "Method: linear regression");
      // The fit quality goes in a second column 1700 to the right; linear fits are labelled r2 and
      // nonlinear ones R2.
      canvas.TextOut(x0 + 1700, y, "r2: " + FormatFixed(result.FitR2, 3));
      break;
    case static_cast<int32_t>(CalcMethod::NonlinearRegression):
      canvas.TextOut(x0, y, "Method: nonlinear regression");
      canvas.TextOut(x0 + 1700, y, "R2: " + FormatFixed(result.FitR2, 3));
      break;
    default:
      break;
  }
}

void DrawControlsBlock(Canvas& canvas, int x0, int y0, const ControlStats& controls,
                       const CalcSettings& settings, const std::array<std::string, 2>& shown) {
  SetReportFont(canvas, "Courier New", 8, {}, colors::kBlack);
  canvas.SetFontPitch(FontPitch::Fixed);
  const auto meanSd = [](Extended mean, Extended sd) {
    return FormatFixed(mean, 3) + " ± " + FormatFixed(sd, 3);
  };
  // Each line ends at its column's end: the rule between the columns or the
  // end of the rules.
  const int end = x0 < kReportColumnRule ? kReportColumnRule : kReportRight + kReportGap;
  const std::string cells =
      shown[0].empty() ? meanSd(controls.CellsMean, controls.CellsSD) : shown[0];
  const std::string medium =
      shown[1].empty() ? meanSd(controls.MediumMean, controls.MediumSD) : shown[1];
  TextOutBefore(canvas, x0, y0 + 150, "Control of cells:     " + cells, end);
  TextOutBefore(canvas, x0, y0 + 300, "Control of medium:    " + medium, end);
  TextOutBefore(canvas, x0, y0 + 450, ControlsOutlierText(settings), end);
  TextOutBefore(canvas, x0, y0 + 600, ControlsMethodText(settings), end);
  // The Y axis text ends where the X axis text starts, 1100 to the right.
  TextOutBefore(
      canvas, x0, y0 + 750,
      std::string("Y axis:  ") + OptionText(kResponseScaleTexts, static_cast<int>(settings.YScale)),
      x0 + 1100);
  TextOutBefore(
      canvas, x0 + 1100, y0 + 750,
      std::string("X axis:  ") + OptionText(kDoseScaleTexts, static_cast<int>(settings.XScale)),
      end);
}

void DrawLegend(Canvas& canvas, int shift) {
  struct Entry {
    int Y;
    const char* Text;
    Rgb Color;
    FontStyle Style;
  };
  // Entry heights are fixed for the 600-dpi page and all move together by shift.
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
    canvas.TextOut(200, entry.Y + shift, entry.Text);
  }
}

void DrawReportFoot(Canvas& canvas, const Plate& plate, const std::string& fileModificationTime) {
  SetReportFont(canvas, "Arial", 8, {}, colors::kBlack);
  const TextWidthMeasure measure = [&canvas](const std::string& text) {
    return canvas.TextWidth(text);
  };
  // The file label is fitted by FileLabelText to a width of 3000.
  canvas.TextOut(200, 5900,
                 FileLabelText(plate.LoadedFileName, 3000, measure, fileModificationTime));

  canvas.SetFontSize(9);
  canvas.SetFontStyle({.Italic = true});
  // The footer shares the line at 6040 with a map report's right-aligned page number.
  canvas.TextOut(
      200, 6040,
      std::string("This report was produced by Milvastrin ") + kVersionText + " software ");
}

Rgb AssessmentColorOf(int level, AssessmentColor color) {
  // level runs from 0 to 255, and the varying channel falls from 255 as it rises: level 255 gives
  // pure yellow (255, 255, 0) or magenta (255, 0, 255), and level 0 gives white.
  const auto a = static_cast<uint8_t>(255 - level);
  return color == AssessmentColor::Yellow ? Rgb{255, 255, a} : Rgb{255, a, 255};
}

}  // namespace milvastrin
