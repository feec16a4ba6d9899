#pragma once
// The texts a finished run shows: control labels, the method label and, per
// compound row, its title, IC50 text, interval text and result grid.

#include <array>
#include <string>
#include <vector>

#include "model/assay_model.h"

namespace milvastrin {

// What one enabled row shows on the results and graphs pages.
struct RowTexts {
  bool Visible = false;
  std::string Title;         // panel caption and graph title
  std::string IC50Text;      // "IC50 (Abs.): 12.35 ug/ml"
  std::string IntervalText;  // "95% CI:  11, 14; Imax: 98.2%"
  // Result grid: header row "Conc.", "Mean ± SD", "% inh." then one row per
  // dose of the record, dose 1 first.
  std::vector<std::array<std::string, 3>> Grid;
};

// "Control of cells:   0.800 ± 0.050" and "Control of medium:   ...".
std::string CellsLabelText(const ControlStats& controls);
std::string MediumLabelText(const ControlStats& controls);

// "Method: " + the item text of the method.
std::string MethodLabelText(CalcMethod method);

// The three texts of a row under the run's method, and its grid.
std::string RowTitleText(const CompoundResult& record, CalcMethod method);
// scientific: the IC50 in E notation (FormatScientific) instead of fixed.
std::string IC50LabelText(const CompoundResult& record, CalcMethod method, const std::string& units,
                          int digits, bool scientific = false);
std::string IntervalLabelText(const CompoundResult& record, CalcMethod method, int digits);
std::vector<std::array<std::string, 3>> ResultGridTexts(const CompoundResult& record);

RowTexts BuildRowTexts(const CompoundResult& record, const CalcSettings& settings);

// What title has after the name (RowTitleResults when built by
// RowTitleText); nothing for a title that does not start with it.
std::string ResultsAfterName(const std::string& title, const std::string& name);

// What the window shows for the IC50 of texts (built or read for record
// under settings): its IC50Text, " (extrapolated)" after it for an IC50
// outside the doses; then, when shorter, the same with the IC50 in E notation,
// for a place too narrow.
std::vector<std::string> WindowIC50Texts(const RowTexts& texts, const CompoundResult& record,
                                         const CalcSettings& settings);

// The warning for a dose group whose inhibition exceeds 100 % (doseNumber
// from 1, highest dose first); groupNoun is DoseGroupNoun's word.
std::string InhibitionAbove100Text(const std::string& name, int doseNumber, Extended inhibition,
                                   const std::string& groupNoun = "triplet");

}  // namespace milvastrin
