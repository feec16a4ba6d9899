#include "output/report_paper.h"

#include <algorithm>

#include "output/report_parts.h"

namespace milvastrin {
namespace {
// The header's first line starts this far below the paper's top edge.
constexpr int kReportTop = 220;
}  // namespace

std::optional<double> ReportScaleForPaper(double widthPoints, double heightPoints) {
  const double width = widthPoints * kReportDpi / 72.0;
  const double height = heightPoints * kReportDpi / 72.0;
  if (width >= kReportDrawingRight && height >= kReportDrawingBottom) return std::nullopt;
  return std::min(width / (kReportDrawingRight + kReportLeft),
                  height / (kReportDrawingBottom + kReportTop));
}

}  // namespace milvastrin
