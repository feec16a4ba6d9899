#pragma once
// The report's drawing and the paper it goes on. The drawing is laid out
// for an A4 page at 600 dpi and is never adapted to the paper; paper too
// small for it either cuts it or takes it scaled down as a whole.

#include <optional>

#include "output/report_parts.h"

namespace milvastrin {

inline constexpr int kReportDpi = 600;
// Where the drawing ends on its page: the right end of its rules and the
// bottom of the footer's line, in 600-dpi units from the paper's corner.
inline constexpr int kReportDrawingRight = kReportRight;
inline constexpr int kReportDrawingBottom = 6140;

// None when the drawing fits on paper of the given size (in points) as it
// is; else the scale at which it fits with its left and top margins kept on
// the right and bottom too.
std::optional<double> ReportScaleForPaper(double widthPoints, double heightPoints);

}  // namespace milvastrin
