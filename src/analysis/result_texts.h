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

// How means and SDs of readings are written. Absorbance: fixed(3) always
// (the fixed design's texts). Any: the same while both lie below 1000 in
// magnitude, else general(P) each, P the larger of 6 and the integer digits,
// so that a count of 23093 reads "23093" and 23093.67 "23093.7".
enum class ReadingText { Absorbance, Any };

struct AssayState;

// The texts of a run on a plate map or a table: readings of any size.
ReadingText ReadingTextOf(const AssayState& state);

// "0.800 ± 0.050" or "23093 ± 812.5".
std::string MeanPlusMinusSDText(Extended mean, Extended sd, ReadingText style);

// "Control of cells:   0.800 ± 0.050" and "Control of medium:   ...".
std::string CellsLabelText(const ControlStats& controls,
                           ReadingText style = ReadingText::Absorbance);
std::string MediumLabelText(const ControlStats& controls,
                            ReadingText style = ReadingText::Absorbance);

// "Method: " + the item text of the method.
std::string MethodLabelText(CalcMethod method);

// The three texts of a row under the run's method, and its grid.
std::string RowTitleText(const CompoundResult& record, CalcMethod method);
// scientific: the IC50 in E notation (FormatScientific) instead of fixed.
std::string IC50LabelText(const CompoundResult& record, CalcMethod method, const std::string& units,
                          int digits, bool scientific = false);
std::string IntervalLabelText(const CompoundResult& record, CalcMethod method, int digits);
std::vector<std::array<std::string, 3>> ResultGridTexts(
    const CompoundResult& record, ReadingText style = ReadingText::Absorbance);

RowTexts BuildRowTexts(const CompoundResult& record, const CalcSettings& settings,
                       ReadingText style = ReadingText::Absorbance);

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
