/*
 * Draws one compound's percent-growth or GR values against dose, using the dose-response graph's
 * frame and bands. PointsOf picks the dose groups that have a finite value and sorts them by dose.
 * The dose axis spans the lowest to the highest of those doses, on log10 unless the scale is
 * linear, and the response axis widens to fit the values. DrawGrowthGraph then paints, in order,
 * the frame, tick labels, dotted level lines, the fitted GR curve, the means and green dots at the
 * doses found for each level. It switches clip rectangles so lines stop at the frame while dots
 * may reach past it.
 */
#include "output/growth_graph.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "model/number_format.h"
#include "output/dose_response_graph.h"
#include "output/nearest.h"

namespace milvastrin {
namespace {

// Same frame and clip bands as the dose-response graph: lines are cut at the frame, dots only at
// the label bands and the picture's edges.
constexpr Rect kPlot{25, 5, 175, 106};
constexpr Rect kLineArea{25, 5, 176, 106};
constexpr Rect kDotArea{22, 0, 180, 106};

struct GraphPoint {
  double Dose = 0;
  double Value = 0;
};

// The dose groups with a value and a place on the dose axis, lowest dose first.
std::vector<GraphPoint> PointsOf(const CompoundResult& record, const GrowthMetrics& growth,
                                 GrowthGraphKind kind, DoseScale scale) {
  // Values are indexed like record.Doses; the loop stops at the shorter of the two, so extra
  // entries on either side are ignored.
  const std::vector<std::optional<double>>& values =
      kind == GrowthGraphKind::PercentGrowth ? growth.PG : growth.GR;
  std::vector<GraphPoint> points;
  for (size_t k = 0; k < record.Doses.size() && k < values.size(); ++k) {
    const double dose = static_cast<double>(record.Doses[k].Concentration);
    if (!values[k] || !std::isfinite(*values[k]) || !std::isfinite(dose)) continue;
    // A non-positive dose has no logarithm, so only the linear scale keeps it.
    if (scale != DoseScale::Linear && dose <= 0) continue;
    points.push_back({dose, *values[k]});
  }
  // Sorting makes front() the lowest and back() the highest dose, which the axes and end labels
  // rely on, whatever the record's order.
  std::sort(points.begin(), points.end(),
            [](const GraphPoint& a, const GraphPoint& b) { return a.Dose < b.Dose; });
  return points;
}

class DoseAxis {
 public:
  // The ends are stored already transformed, so X and DoseAt work in axis units.
  DoseAxis(DoseScale scale, double low, double high)
      : log_(scale != DoseScale::Linear), low_(Of(low)), high_(Of(high)) {}

  int X(double dose) const {
    // With a single point, or equal ends, every dose lands mid-frame at x 100 instead of dividing
    // by zero.
    if (high_ == low_) return (kPlot.Left + kPlot.Right) / 2;
    // On a log axis with doses 0.01 to 100, low_ is -2 and high_ is 2, so dose 1 maps to 25 + 150
    // * 2 / 4 = 100.
    return Nearest(kPlot.Left + (kPlot.Right - kPlot.Left) * (Of(dose) - low_) / (high_ - low_));
  }
  // The dose at a fraction of the axis from its low end.
  double DoseAt(double fraction) const {
    // On that axis, fraction 0.5 gives 10^0 = 1.
    const double at = low_ + fraction * (high_ - low_);
    return log_ ? std::pow(10.0, at) : at;
  }

 private:
  double Of(double dose) const { return log_ ? std::log10(dose) : dose; }
  bool log_;
  double low_;
  double high_;
};

// The response range: ±100 (±1 for GR), widened in steps of the levels to
// hold every value up to four times that.
class ResponseAxis {
 public:
  ResponseAxis(GrowthGraphKind kind, const std::vector<GraphPoint>& points) {
    const double unit = kind == GrowthGraphKind::PercentGrowth ? 100 : 1;
    const double step = unit / 2;
    low_ = -unit;
    high_ = unit;
    for (const GraphPoint& point : points) {
      // Each value rounds outward to a multiple of half the unit, capped at four units: a PG of
      // 130 raises high to 150, one of 900 only to 400.
      high_ = std::max(high_, std::min(4 * unit, std::ceil(point.Value / step) * step));
      low_ = std::min(low_, std::max(-4 * unit, std::floor(point.Value / step) * step));
    }
  }
  int Y(double value) const {
    // Maps low to y 105 and high to y 5: with the range -100..100, a value of 0 lands at 105 - 0.5
    // * 100 = 55.
    return Nearest(kPlot.Bottom - 1 -
                   (value - low_) / (high_ - low_) * (kPlot.Bottom - 1 - kPlot.Top));
  }
  double Low() const { return low_; }
  double High() const { return high_; }

 private:
  double low_;
  double high_;
};

void Dot(Canvas& canvas, Point at, int radius) {
  canvas.Ellipse({at.X - radius, at.Y - radius, at.X + radius, at.Y + radius});
}

std::string Tick(double value) { return FormatGeneral(static_cast<Extended>(value), 4); }

void DrawResponseLabels(Canvas& canvas, const ResponseAxis& axis,
                        const std::vector<double>& levels) {
  // The ends come first, so a level too close to either is the one skipped.
  std::vector<double> ticks{axis.High(), axis.Low()};
  for (const double level : levels) ticks.push_back(level);
  std::vector<int> used;
  for (const double tick : ticks) {
    // Clamping to 7 keeps the 14-pixel box of the top tick from starting above the picture.
    const int y = std::clamp(axis.Y(tick), 7, kPlot.Bottom);
    // A level next to an end of the range would print over it.
    if (std::any_of(used.begin(), used.end(), [y](int u) { return std::abs(u - y) < 11; }))
      continue;
    used.push_back(y);
    // "-100" is wider than the band left of the frame: a size smaller, and
    // from the picture's edge when still too wide.
    const std::string text = Tick(tick);
    // The size is reset for each tick, because a wide tick before it may have left it at 7.
    canvas.SetFontSize(8);
    if (canvas.TextWidth(text) > 22) canvas.SetFontSize(7);
    const int right = std::max(22, canvas.TextWidth(text));
    canvas.TextRect({0, y - 7, right, y + 7}, text, TextAlign::Right);
  }
}

void DrawDoseLabels(Canvas& canvas, const std::vector<GraphPoint>& points, const DoseAxis& axis) {
  if (points.empty()) return;
  canvas.SetPenColor(colors::kGrey);
  canvas.SetPenStyle(PenStyle::Dot);
  // Interior doses get dotted grid lines; the two ends lie on the frame.
  for (size_t k = 1; k + 1 < points.size(); ++k) {
    const int x = axis.X(points[k].Dose);
    canvas.Line(x, kPlot.Top, x, kPlot.Bottom);
  }
  // Only the lowest and highest doses are labelled, in fixed boxes at the left and right of the
  // band below the frame; a single point gets only the left label.
  const std::string low = FormatGeneral(static_cast<Extended>(points.front().Dose), 15);
  canvas.TextRect({20, 106, 70, 126}, low, TextAlign::Center);
  if (points.size() > 1) {
    const std::string high = FormatGeneral(static_cast<Extended>(points.back().Dose), 15);
    canvas.TextRect({130, 106, 180, 126}, high, TextAlign::Right);
  }
}

void DrawFittedGR(Canvas& canvas, const GrowthMetrics& growth, const DoseAxis& doses,
                  const ResponseAxis& response) {
  // Without GRinf no fit is drawn.
  if (!growth.GRinf) return;
  canvas.SetPenColor(colors::kRed);
  canvas.SetPenStyle(PenStyle::Solid);
  // A flat fit is a horizontal line at GRinf.
  if (growth.GRFit == "flat") {
    const int y = response.Y(*growth.GRinf);
    canvas.Line(kPlot.Left, y, kPlot.Right, y);
    return;
  }
  // A sigmoid also needs GEC50's dose and HGR.
  if (growth.GRFit != "sigmoid" || !growth.GEC50.Dose || !growth.HGR) return;
  const double inf = *growth.GRinf;
  std::vector<Point> curve;
  constexpr int kSamples = 150;
  // 151 samples, one per pixel from x 25 to 175, spaced evenly in axis units through DoseAt so the
  // curve stays smooth on a log axis.
  for (int k = 0; k <= kSamples; ++k) {
    const double c = doses.DoseAt(static_cast<double>(k) / kSamples);
    // GR falls from 1 at low doses toward GRinf; at c equal to the GEC50 dose it is halfway, (1 +
    // GRinf) / 2.
    const double gr = inf + (1 - inf) / (1 + std::pow(c / *growth.GEC50.Dose, *growth.HGR));
    curve.push_back({kPlot.Left + k, response.Y(gr)});
  }
  canvas.Polyline(curve);
}

}  // namespace

std::vector<double> GrowthGraphLevels(GrowthGraphKind kind) {
  // Levels for the dotted lines and ticks: percent growth at 50, 0 and -50, GR at 0.5 and 0.
  if (kind == GrowthGraphKind::PercentGrowth) return {50, 0, -50};
  return {0.5, 0};
}

void DrawGrowthGraph(Canvas& canvas, const CompoundResult& record, const GrowthMetrics& growth,
                     GrowthGraphKind kind, DoseScale doseScale, Rgb background) {
  const std::vector<GraphPoint> points = PointsOf(record, growth, kind, doseScale);
  // With no points both ends are 1, so X puts every dose mid-frame.
  const DoseAxis doses(doseScale, points.empty() ? 1 : points.front().Dose,
                       points.empty() ? 1 : points.back().Dose);
  const ResponseAxis response(kind, points);
  const std::vector<double> levels = GrowthGraphLevels(kind);

  canvas.SetBrushColor(background);
  canvas.FillRect({0, 0, canvas.Width(), canvas.Height()});
  canvas.SetBrushColor(colors::kWhite);
  canvas.FillRect(kPlot);
  canvas.SetPenColor(colors::kBlack);
  canvas.SetPenWidth(1);
  canvas.SetPenStyle(PenStyle::Solid);
  canvas.Rectangle(kPlot);

  canvas.SetFontName("Courier New");
  canvas.SetFontSize(8);
  canvas.SetFontStyle({});
  canvas.SetFontPitch(FontPitch::Fixed);
  canvas.SetFontColor(colors::kBlack);
  canvas.SetBrushColor(background);
  canvas.SetBrushStyle(BrushStyle::Clear);
  DrawResponseLabels(canvas, response, levels);
  // DrawResponseLabels may leave the font at size 7; the dose labels need 8.
  canvas.SetFontSize(8);
  DrawDoseLabels(canvas, points, doses);

  // Level lines and the fit are cut at the frame's edge.
  canvas.SetClipRect(kLineArea);
  canvas.SetPenColor(colors::kFuchsia);
  canvas.SetPenStyle(PenStyle::Dot);
  for (const double level : levels) {
    const int y = response.Y(level);
    canvas.Line(kPlot.Left, y, kPlot.Right, y);
  }
  // The fit is drawn only for GR graphs, and only when there are points to span the dose axis.
  if (kind == GrowthGraphKind::GRValues && !points.empty())
    DrawFittedGR(canvas, growth, doses, response);

  canvas.SetBrushStyle(BrushStyle::Solid);
  canvas.SetPenStyle(PenStyle::Solid);
  canvas.SetPenColor(colors::kBlue);
  canvas.SetBrushColor(colors::kBlue);
  std::vector<Point> means;
  for (const GraphPoint& point : points)
    means.push_back({doses.X(point.Dose), response.Y(point.Value)});
  // Percent growth joins the means with a line; GR shows dots only, beside its fitted curve.
  if (kind == GrowthGraphKind::PercentGrowth && !means.empty()) canvas.Polyline(means);
  // Dots use the wider band, so one at the first or last dose stays whole.
  canvas.SetClipRect(kDotArea);
  for (const Point& mean : means) Dot(canvas, mean, 2);

  // The doses found at the levels.
  canvas.SetPenColor(colors::kBlack);
  canvas.SetBrushColor(colors::kGreen);
  // A level dose is dotted at its level's height; with no points the dose axis has no span, so no
  // dot is drawn.
  const auto mark = [&](const LevelDose& dose, double level) {
    if (dose.Dose && !points.empty()) Dot(canvas, {doses.X(*dose.Dose), response.Y(level)}, 3);
  };
  if (kind == GrowthGraphKind::PercentGrowth) {
    mark(growth.GI50, 50);
    mark(growth.TGI, 0);
    mark(growth.LC50, -50);
  } else {
    mark(growth.GR50, 0.5);
  }
  // Clipping is cleared so that drawing done on the canvas afterwards is not cut.
  canvas.SetClipRect(std::nullopt);
}

}  // namespace milvastrin
