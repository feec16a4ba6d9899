/*
 * Builds the report's text pieces: the title's result variants, the bottom line, the dose table's
 * head and rows, the controls lines, and the absorbance level behind a well's colour. Padding
 * counts UTF-8 characters rather than bytes, so fixed-pitch columns stay aligned when they contain
 * "±".
 */
#include "output/report_text.h"

#include <algorithm>

#include "model/number_format.h"
#include "output/nearest.h"
#include "output/title_fit.h"

namespace milvastrin {
namespace {

int CharacterCount(const std::string& text) {
  int count = 0;
  for (const char c : text) {
    // Bytes of the form 10xxxxxx continue a character, so only the other bytes are counted.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string Blanks(const std::string& text, int width) {
  const int missing = width - CharacterCount(text);
  // Text already as wide as width or wider is returned without padding and is never cut.
  return missing > 0 ? std::string(static_cast<size_t>(missing), ' ') : std::string();
}

}  // namespace

std::string PadRight(const std::string& text, int width) { return text + Blanks(text, width); }

std::string PadLeft(const std::string& text, int width) { return Blanks(text, width) + text; }

std::vector<std::string> ReportTitleResults(const CompoundResult& result,
                                            const CalcSettings& settings) {
  // Every variant starts with "; ", the separator after the name, which DrawCompoundPart strips.
  if (result.IC50 == 0) return {"; IC50: unavailable"};
  const bool twoPoint = settings.Method == CalcMethod::TwoPoint;
  std::vector<Extended> values{result.IC50};
  // Two-point results have no confidence interval, so only the IC50 is shortened.
  if (!twoPoint) values.insert(values.end(), {result.CILow, result.CIHigh});
  std::vector<std::string> variants;
  // Gives one variant for each set of value texts from ValueTextsShortening, in the order it
  // returns them.
  for (const std::vector<std::string>& texts : ValueTextsShortening(values, settings.IC50Digits)) {
    if (twoPoint) {
      variants.push_back("; IC50: " + texts[0] + " " + settings.Units);
      continue;
    }
    std::string text = settings.ICType == 0 ? "; IC50 (Abs.)" : "; IC50 (Rel.)";
    text += ": " + texts[0] + " " + settings.Units + "; 95% CI: " + texts[1] + ", " + texts[2];
    if (settings.Method == CalcMethod::NonlinearRegression)
      text += "; Imax: " + FormatFixed(result.Imax, 1) + "%";
    variants.push_back(std::move(text));
  }
  return variants;
}

std::string ReportTitleText(const CompoundResult& result, const CalcSettings& settings) {
  return result.Name + ReportTitleResults(result, settings).front();
}

std::string BottomText(const CompoundResult& result, const CalcSettings& settings) {
  // Only a four-parameter model fitted by nonlinear regression, with an IC50, has a bottom to
  // print.
  if (settings.Model != CurveModel::Hill4 || result.IC50 == 0 ||
      result.MethodUsed != static_cast<int32_t>(CalcMethod::NonlinearRegression))
    return {};
  return "Bottom: " + FormatFixed(result.Bottom, 1) + "%";
}

std::string ReportTableHead(const std::string& units) {
  return PadRight(units, 5) + "  | Avg ± SD    | % inh";
}

std::string ReportTableRow(const Triplet& dose) {
  return ReportTableLine(FormatGeneral(dose.Concentration, 15),
                         FormatFixed(dose.Mean, 3) + " ± " + FormatFixed(dose.SD, 3),
                         FormatFixed(dose.Inhibition, 2));
}

std::string ReportTableLine(const std::string& dose, const std::string& meanSd,
                            const std::string& inhibition) {
  // The dose is padded to 7 characters and the inhibition right-aligned in 6, so "12.5" becomes "
  // 12.5".
  return PadRight(dose, 7) + " " + meanSd + " " + PadLeft(inhibition, 6);
}

std::string ControlsOutlierText(const CalcSettings& settings) {
  const std::string sds = std::to_string(settings.OutlierSDs);
  // The misspelling belongs to the printed form with discarding on.
  if (settings.DiscardOutliers) return "Outlier treshold:     " + sds + " SD     Discard: YES";
  return "Outlier threshold:     " + sds + " SD     Discard: NO";
}

std::string ControlsMethodText(const CalcSettings& settings) {
  switch (settings.Method) {
    case CalcMethod::TwoPoint:
      return "Calculation method:   simple (two points)  UT:" +
             std::to_string(settings.UpperPercent) +
             ", LT:" + std::to_string(settings.LowerPercent);
    case CalcMethod::LinearRegression:
      return "Calculation method:   linear regression";
    case CalcMethod::NonlinearRegression:
      break;
  }
  // Reached for nonlinear regression and for any other value of Method.
  return "Calculation method:   nonlinear regression";
}

int AbsorbanceLevel(Extended absorbance, const ControlStats& controls) {
  // Values above the cells' mean saturate at 255 and values below the medium's mean at 0; a
  // non-positive span gives 0.
  if (absorbance > controls.CellsMean) return 255;
  if (absorbance < controls.MediumMean) return 0;
  const Extended span = controls.CellsMean - controls.MediumMean;
  if (span <= 0) return 0;
  // The level is linear between the means: medium 0.1, cells 1.1 and absorbance 0.6 give 0.5 × 255
  // / 1.0 = 127.5 before Nearest rounds it.
  return std::clamp(Nearest((absorbance - controls.MediumMean) * 255 / span), 0, 255);
}

}  // namespace milvastrin
