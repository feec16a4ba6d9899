/*
 * Formats the texts a finished run shows: labels for the cell and medium controls, the method
 * label, and, per compound, the title, IC50 text, interval text and result grid, which
 * BuildRowTexts gathers into one RowTexts. Numbers pass through the number_format helpers.
 * ReadingText chooses between three fixed decimals and a general format wide enough to keep large
 * counts whole. WindowIC50Texts and ResultsAfterName work from a RowTexts that has already been
 * built, and InhibitionAbove100Text writes the warning for a dose group above 100 %.
 */
#include "analysis/result_texts.h"

#include <algorithm>

#include "analysis/calculation_run.h"
#include "analysis/ic50.h"
#include "analysis/result_table.h"
#include "model/number_format.h"

namespace milvastrin {

namespace {

// Same test as the table code, but on the enum.
bool IsRegression(CalcMethod method) {
  return method == CalcMethod::LinearRegression || method == CalcMethod::NonlinearRegression;
}

// general(P) with P at least the integer digits: counts keep every digit.
std::string ReadingNumber(Extended value) {
  Extended magnitude = value < 0 ? -value : value;
  // Counts integer digits by dividing by ten, up to 17. For 23093 the count is 5, so precision 6
  // gives "23093"; for 1234567 the count is 7, so precision 7 keeps all digits.
  int digits = 1;
  while (magnitude >= 10 && digits < 17) {
    magnitude /= 10;
    ++digits;
  }
  return FormatGeneral(value, std::max(6, digits));
}

std::string RowTitleResults(const CompoundResult& record, CalcMethod method) {
  // Linear regression is captioned with a lowercase "r2", nonlinear with "R2", both to three
  // decimals; two-point adds nothing after the name.
  switch (method) {
    case CalcMethod::LinearRegression:
      return ", r2=" + FormatFixed(record.FitR2, 3);
    case CalcMethod::NonlinearRegression:
      return ", R2=" + FormatFixed(record.FitR2, 3);
    default:
      return {};
  }
}

}  // namespace

ReadingText ReadingTextOf(const AssayState& state) {
  // A state with a layout may hold readings of any size; one without keeps the absorbance style.
  return state.layout ? ReadingText::Any : ReadingText::Absorbance;
}

std::string MeanPlusMinusSDText(Extended mean, Extended sd, ReadingText style) {
  // Strict bounds: 999.9 counts as small, 1000 does not. Under Any, both mean and SD must be small
  // to keep fixed(3).
  const auto small = [](Extended value) { return value > -1000 && value < 1000; };
  if (style == ReadingText::Absorbance || (small(mean) && small(sd)))
    return FormatFixed(mean, 3) + " ± " + FormatFixed(sd, 3);
  return ReadingNumber(mean) + " ± " + ReadingNumber(sd);
}

std::string CellsLabelText(const ControlStats& controls, ReadingText style) {
  return "Control of cells:   " + MeanPlusMinusSDText(controls.CellsMean, controls.CellsSD, style);
}

std::string MediumLabelText(const ControlStats& controls, ReadingText style) {
  return "Control of medium:   " +
         MeanPlusMinusSDText(controls.MediumMean, controls.MediumSD, style);
}

std::string MethodLabelText(CalcMethod method) {
  // Method values are taken as 1-based indexes into kMethodTexts; a value outside that range
  // leaves just "Method: ".
  const auto index = static_cast<int>(method) - 1;
  if (index < 0 || index >= static_cast<int>(kMethodTexts.size())) return "Method: ";
  return std::string("Method: ") + kMethodTexts[static_cast<size_t>(index)];
}

std::string RowTitleText(const CompoundResult& record, CalcMethod method) {
  return record.Name + RowTitleResults(record, method);
}

std::string IC50LabelText(const CompoundResult& record, CalcMethod method, const std::string& units,
                          int digits, bool scientific) {
  std::string text = "IC50";
  // The Abs./Rel. tag is only for regression; ICType 0 is Abs., any other value Rel.
  if (IsRegression(method)) text += record.ICType == 0 ? " (Abs.)" : " (Rel.)";
  // This check comes before "unavailable". A missing IC50 whose Hill4 fit reports a Beyond case is
  // replaced entirely by IC50BeyondText, without the "IC50" prefix.
  if (record.IC50 == 0 && record.Hill4.Beyond != IC50Beyond::None)
    return IC50BeyondText(record.Hill4.Beyond);
  if (record.IC50 == 0) return text + ": unavailable";
  // digits goes to whichever formatter is chosen.
  const std::string value =
      scientific ? FormatScientific(record.IC50, digits) : FormatFixed(record.IC50, digits);
  return text + ": " + value + " " + units;
}

std::string IntervalLabelText(const CompoundResult& record, CalcMethod method, int digits) {
  // Two-point has no interval. The limits are otherwise written even when they are 0.
  if (!IsRegression(method)) return {};
  std::string text = "95% CI:  " + FormatGeneral(record.CILow, digits) + ", " +
                     FormatGeneral(record.CIHigh, digits);
  // Imax and the "between" pair are added only when an IC50 exists.
  if (method == CalcMethod::NonlinearRegression && record.IC50 != 0)
    text += "; Imax: " + FormatFixed(record.Imax, 1) + "%";
  if (record.IC50 != 0 && record.Hill4.Between)
    text += "; between " + FormatGeneral((*record.Hill4.Between)[0], 15) + " and " +
            FormatGeneral((*record.Hill4.Between)[1], 15);
  return text;
}

std::vector<std::array<std::string, 3>> ResultGridTexts(const CompoundResult& record,
                                                        ReadingText style) {
  std::vector<std::array<std::string, 3>> grid;
  // One extra slot is reserved for the header row.
  grid.reserve(record.Doses.size() + 1);
  grid.push_back({"Conc.", "Mean ± SD", "% inh."});
  for (const Triplet& triplet : record.Doses)
    grid.push_back({FormatGeneral(triplet.Concentration, 15),
                    MeanPlusMinusSDText(triplet.Mean, triplet.SD, style),
                    FormatFixed(triplet.Inhibition, 2)});
  return grid;
}

RowTexts BuildRowTexts(const CompoundResult& record, const CalcSettings& settings,
                       ReadingText style) {
  RowTexts texts;
  texts.Visible = true;
  texts.Title = RowTitleText(record, settings.Method);
  // Always built in fixed notation; WindowIC50Texts derives the E-notation alternative from the
  // same inputs.
  texts.IC50Text = IC50LabelText(record, settings.Method, settings.Units, settings.IC50Digits);
  texts.IntervalText = IntervalLabelText(record, settings.Method, settings.IC50Digits);
  texts.Grid = ResultGridTexts(record, style);
  return texts;
}

std::string ResultsAfterName(const std::string& title, const std::string& name) {
  // Title "A, r2=0.990" with name "A" gives ", r2=0.990"; an empty name returns the whole title.
  return title.starts_with(name) ? title.substr(name.size()) : std::string();
}

std::vector<std::string> WindowIC50Texts(const RowTexts& texts, const CompoundResult& record,
                                         const CalcSettings& settings) {
  // The mark is appended to both the fixed and the scientific alternative.
  const std::string mark = IsExtrapolated(record) ? " (extrapolated)" : "";
  std::vector<std::string> shown{texts.IC50Text + mark};
  const std::string scientific =
      IC50LabelText(record, settings.Method, settings.Units, settings.IC50Digits, true);
  // The E-notation text is offered only when strictly shorter than the fixed text, so the fixed
  // one always comes first.
  if (scientific.size() < texts.IC50Text.size()) shown.push_back(scientific + mark);
  return shown;
}

std::string InhibitionAbove100Text(const std::string& name, int doseNumber, Extended inhibition,
                                   const std::string& groupNoun) {
  std::string capitalised = groupNoun;
  // Only an ASCII lowercase first byte is raised, so "triplet" shows as "Triplet" in the
  // parenthesis. The final sentence keeps groupNoun as given.
  if (!capitalised.empty() && capitalised[0] >= 'a' && capitalised[0] <= 'z')
    capitalised[0] = static_cast<char>(capitalised[0] - 'a' + 'A');
  return "Percent of inhibition for \"" + name + "\" (" + capitalised + " number " +
         std::to_string(doseNumber) + ") is " + FormatFixed(inhibition, 2) +
         "%. Value has been set to 100%. Check your plate, control data is probably invalid. "
         "It could also be caused by manually discarding all values in the " +
         groupNoun + ".";
}

}  // namespace milvastrin
