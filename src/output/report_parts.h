#pragma once
// Drawing pieces that the fixed design's page and a plate map's pages share:
// the header, clipped texts, the compound title, the controls block, the
// legend and the foot lines.

#include <array>
#include <string>

#include "model/assay_model.h"
#include "output/canvas.h"

namespace milvastrin {

inline constexpr int kReportLeft = 200;
inline constexpr int kReportRight = 4550;
inline constexpr int kReportColumnRule = 2350;
// Between a clipped text and whatever stands after it.
inline constexpr int kReportGap = 30;

void SetReportFont(Canvas& canvas, const char* name, int size, FontStyle style, Rgb color);

// The text whole when it is at most maxWidth wide in the current font, else
// as many of its leading characters as fit with "…" after them.
std::string FitToWidth(Canvas& canvas, const std::string& text, int maxWidth);

// A text at (x, y) that ends before limit.
void TextOutBefore(Canvas& canvas, int x, int y, const std::string& text, int limit);

void DrawReportHeader(Canvas& canvas, const TestInfo& info);

// The name gives way to the results; results too long even for the whole
// room take a smaller font rather than run into the next column.
void DrawCompoundTitle(Canvas& canvas, int x, int y, const CompoundResult& result,
                       const CalcSettings& settings, int room);

// "Method: ..." and the fit's R2, for a compound with an IC50.
void DrawMethodLine(Canvas& canvas, int x0, int y, const CompoundResult& result);

// shown: the cells' and the medium's "mean ± SD" as the window shows them;
// written from the numbers where empty.
void DrawControlsBlock(Canvas& canvas, int x0, int y0, const ControlStats& controls,
                       const CalcSettings& settings, const std::array<std::string, 2>& shown = {});

// The legend of the plate table, its first line at 4400 + shift.
void DrawLegend(Canvas& canvas, int shift);

// The data file line and the footer.
void DrawReportFoot(Canvas& canvas, const Plate& plate, const std::string& fileModificationTime);

Rgb AssessmentColorOf(int level, AssessmentColor color);

}  // namespace milvastrin
