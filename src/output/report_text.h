#pragma once
// The texts of the report's row blocks.

#include <string>
#include <vector>

#include "model/assay_model.h"

namespace milvastrin {

// Blanks added after (PadRight) or before (PadLeft) a text of fewer than
// width characters; longer texts are kept whole.
std::string PadRight(const std::string& text, int width);
std::string PadLeft(const std::string& text, int width);

// "Name; IC50 (Abs.): 12.35 ug/ml; 95% CI: 11.02, 14.32" and its variants,
// by the method currently selected.
std::string ReportTitleText(const CompoundResult& result, const CalcSettings& settings);
// The title after the name, "; IC50 ...", then ever shorter writings of it
// (ValueTextsShortening).
std::vector<std::string> ReportTitleResults(const CompoundResult& result,
                                            const CalcSettings& settings);
std::string ReportTableHead(const std::string& units);
// "Bottom: 4.3%" for a four-parameter Hill fit that gave an IC50, else empty.
std::string BottomText(const CompoundResult& result, const CalcSettings& settings);
std::string ReportTableRow(const Triplet& dose);
// The same line of the dose's texts as the result grid shows them.
std::string ReportTableLine(const std::string& dose, const std::string& meanSd,
                            const std::string& inhibition);

// Lines of the controls block, top to bottom; the last two (the axes) share
// one line.
std::string ControlsOutlierText(const CalcSettings& settings);
std::string ControlsMethodText(const CalcSettings& settings);

// 0 for an absorbance at or below the control of medium, 255 above the
// control of cells.
int AbsorbanceLevel(Extended absorbance, const ControlStats& controls);

}  // namespace milvastrin
