#include "output/dose_response_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/normal_quantile.h"
#include "model/number_format.h"
#include "output/nearest.h"

namespace milvastrin {
namespace {

Extended LogOfDose(DoseScale scale, Extended dose) {
  switch (scale) {
    case DoseScale::Log10:
      return std::log10(dose);
    case DoseScale::Log5:
      return std::log(dose) / std::log(5.0L);
    case DoseScale::Log2:
      return std::log(dose) / std::log(2.0L);
    case DoseScale::Linear:
      break;
  }
  return dose;
}

class DoseAxis {
 public:
  DoseAxis(DoseScale scale, Extended high, Extended low) : scale_(scale), high_(high), low_(low) {
    if (scale_ != DoseScale::Linear)
      factor_ = 150 / (LogOfDose(scale_, high_) - LogOfDose(scale_, low_));
  }

  int X(Extended dose) const {
    if (scale_ == DoseScale::Linear) return Nearest(25 + 150 * (dose - low_) / (high_ - low_));
    return Nearest((LogOfDose(scale_, dose) - LogOfDose(scale_, low_)) * factor_ + 25);
  }

  // The abscissa of the fitted straight line.
  Extended FitX(Extended dose) const { return LogOfDose(scale_, dose); }

 private:
  DoseScale scale_;
  Extended high_;
  Extended low_;
  Extended factor_ = 0;
};

// z of the probit; outside 0 < p < 1 the quantile is taken as infinite so
// that the position lands off the canvas.
Extended ProbitZ(Extended percent) {
  const Extended p = (100 - percent) / 100;
  if (std::isnan(p)) return p;
  if (p <= 0) return std::numeric_limits<Extended>::infinity();
  if (p >= 1) return -std::numeric_limits<Extended>::infinity();
  return UpperNormalQuantile(p);
}

Extended LogitOf(Extended percent) { return std::log((percent / 100) / (1 - percent / 100)); }

int GridY(ResponseScale scale, Extended v) {
  switch (scale) {
    case ResponseScale::Linear:
      return Nearest(106 - v);
    case ResponseScale::Probit:
      return Nearest(106 - 10 * (ProbitZ(v) + 5));
    case ResponseScale::Logit:
      return Nearest(56 - 10 * LogitOf(v));
    case ResponseScale::Log10:
      return Nearest(33 * (std::log10(100.0L) - std::log10(v)) + 6);
  }
  return 0;
}

int DataY(ResponseScale scale, Extended v) {
  switch (scale) {
    case ResponseScale::Linear:
      return Nearest(105 - v);
    case ResponseScale::Log10:
      return Nearest(72 - 33.33L * std::log10(v));
    case ResponseScale::Probit:
    case ResponseScale::Logit:
      break;
  }
  return GridY(scale, v);
}

int RegressionY(ResponseScale scale, Extended fitted) {
  switch (scale) {
    case ResponseScale::Linear:
      return Nearest(105 - fitted);
    case ResponseScale::Probit:
      return Nearest(106 - 10 * fitted);
    case ResponseScale::Logit:
      return Nearest(56 - 10 * fitted);
    case ResponseScale::Log10:
      return Nearest(73 - 33.33L * fitted);
  }
  return 0;
}

bool IsClampLimit(Extended percent) { return percent == 0 || percent == 100; }

// Whether a single well has a position on this response scale.
bool WellShown(ResponseScale scale, Extended percent) {
  if (percent < 0) return false;
  switch (scale) {
    case ResponseScale::Linear:
      return true;
    case ResponseScale::Log10:
      return percent != 0;
    case ResponseScale::Probit:
    case ResponseScale::Logit:
      return !IsClampLimit(percent);
  }
  return false;
}

struct Label {
  const char* Text;  // nullptr marks the place of "IC"
  Rect Box;
};

constexpr Rect kPlotArea{25, 5, 175, 106};
// Lines and curves are cut where the data end (x 25..175, y 5..105); dots
// only at the label bands and the picture's edges, so that a dot at the first
// or last dose stays whole.
constexpr Rect kLineArea{25, 5, 176, 106};
constexpr Rect kDotArea{22, 0, 180, 106};

// Where a one-line text lands when TextRect places it in box: the span it
// covers, measured in the canvas's current font.
Rect TextExtent(Canvas& canvas, const Rect& box, const std::string& text, TextAlign align) {
  const int width = canvas.TextWidth(text);
  const int height = canvas.TextHeight(text);
  const int left =
      align == TextAlign::Right ? box.Right - width : box.Left + (box.Right - box.Left - width) / 2;
  const int top = box.Top + (box.Bottom - box.Top - height) / 2;
  return {left, top, left + width, top + height};
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// A right-aligned label wider than its box would start left of the picture;
// it starts at the box's left edge instead.
Rect FittedLabelBox(Canvas& canvas, const Rect& box, const std::string& text) {
  const int width = canvas.TextWidth(text);
  if (width <= box.Right - box.Left) return box;
  return {box.Left, box.Top, box.Left + width, box.Bottom};
}

// The "IC" label follows a relative level of a regression; otherwise it stays
// at a fixed place.
bool LabelFollowsLevel(const CompoundResult& result) {
  return result.MethodUsed != static_cast<int32_t>(CalcMethod::TwoPoint) && result.ICType == 1;
}

int IcTop(const CompoundResult& result, ResponseScale scale) {
  const Extended level = result.ResponseLevel;
  switch (scale) {
    case ResponseScale::Linear:
      return 106 - Nearest(level) - 5;
    case ResponseScale::Probit:
    case ResponseScale::Logit:
      return LabelFollowsLevel(result) ? GridY(scale, level) - 5 : 51;
    case ResponseScale::Log10: {
      const int top = LabelFollowsLevel(result)
                          ? Nearest(33 * (std::log10(100.0L) - std::log10(level))) - 5
                          : 16;
      return std::max(top, 16);
    }
  }
  return 0;
}

// The box of "IC" nearest to its place whose text covers no tick label and
// stays inside the picture.
Rect IcBox(Canvas& canvas, int top, const std::vector<Rect>& tickTexts) {
  constexpr int kHeight = 14;
  const int lowest = kGraphHeight - kHeight;
  const auto free = [&](int t) {
    if (t < 0 || t > lowest) return false;
    const Rect text = TextExtent(canvas, {0, t, 22, t + kHeight}, "IC", TextAlign::Right);
    return std::none_of(tickTexts.begin(), tickTexts.end(),
                        [&](const Rect& tick) { return Overlap(text, tick); });
  };
  const int start = std::clamp(top, 0, lowest);
  for (int step = 0; step <= kGraphHeight; ++step) {
    if (free(start - step)) return {0, start - step, 22, start - step + kHeight};
    if (free(start + step)) return {0, start + step, 22, start + step + kHeight};
  }
  return {0, start, 22, start + kHeight};
}

void DrawResponseAxis(Canvas& canvas, const CompoundResult& result, ResponseScale scale,
                      bool showLevel) {
  std::vector<int> gridLines;
  std::vector<Label> labels;
  switch (scale) {
    case ResponseScale::Linear:
      gridLines = {26, 46, 66, 86};
      labels = {{"100", {0, 5, 22, 19}}, {nullptr, {}}, {"0", {0, 98, 22, 112}}};
      break;
    case ResponseScale::Probit:
      for (int v = 10; v <= 90; v += 10) gridLines.push_back(GridY(scale, v));
      gridLines.push_back(GridY(scale, 99.9L));
      gridLines.push_back(GridY(scale, 0.1L));
      labels = {{"99.9", {0, 20, 22, 34}},
                {"90", {0, 37, 22, 51}},
                {nullptr, {}},
                {"10", {0, 63, 22, 77}},
                {"0.1", {0, 82, 22, 96}}};
      break;
    case ResponseScale::Logit:
      for (int v = 10; v <= 90; v += 10) gridLines.push_back(GridY(scale, v));
      gridLines.push_back(10);
      gridLines.push_back(102);
      labels = {{"99", {0, 5, 22, 19}},
                {"90", {0, 28, 22, 42}},
                {nullptr, {}},
                {"10", {0, 73, 22, 87}},
                {"1", {0, 96, 22, 110}}};
      break;
    case ResponseScale::Log10:
      gridLines = {39, 72};
      labels = {{"100", {0, 4, 22, 18}},
                {nullptr, {}},
                {"10", {0, 34, 22, 48}},
                {"1", {0, 66, 22, 80}},
                {"0.1", {0, 98, 22, 112}}};
      break;
  }
  for (const int y : gridLines) canvas.Line(25, y, 175, y);

  std::vector<Rect> tickTexts;
  for (Label& label : labels) {
    if (label.Text == nullptr) continue;
    label.Box = FittedLabelBox(canvas, label.Box, label.Text);
    tickTexts.push_back(TextExtent(canvas, label.Box, label.Text, TextAlign::Right));
  }
  for (const Label& label : labels) {
    if (label.Text != nullptr) {
      canvas.TextRect(label.Box, label.Text, TextAlign::Right);
      continue;
    }
    if (!showLevel) continue;
    canvas.SetFontColor(colors::kFuchsia);
    canvas.TextRect(IcBox(canvas, IcTop(result, scale), tickTexts), "IC", TextAlign::Right);
    canvas.SetFontColor(colors::kBlack);
  }
}

struct DoseLabel {
  std::string Text;
  Rect Box;
  TextAlign Align;
  Rect Extent;  // where the text lands, inside the picture
};

// Moves a label into the picture and drops those that would run into their
// neighbour, keeping the first and the last: "0.00001" next to "0.0001" would
// read as one number.
std::vector<DoseLabel> FittedDoseLabels(Canvas& canvas, std::vector<DoseLabel> labels) {
  const int gap = canvas.TextWidth(" ");
  for (DoseLabel& label : labels) {
    label.Extent = TextExtent(canvas, label.Box, label.Text, label.Align);
    int shift = 0;
    if (label.Extent.Right > kGraphWidth) shift = kGraphWidth - label.Extent.Right;
    if (label.Extent.Left + shift < 0) shift = -label.Extent.Left;
    if (shift != 0) {
      label.Extent.Left += shift;
      label.Extent.Right += shift;
      label.Box = {label.Extent.Left, label.Box.Top, label.Extent.Right, label.Box.Bottom};
      label.Align = TextAlign::Center;
    }
  }
  const auto apart = [gap](const DoseLabel& a, const DoseLabel& b) {
    return a.Extent.Right + gap <= b.Extent.Left;
  };
  const DoseLabel& last = labels.back();
  std::vector<DoseLabel> kept{labels.front()};
  for (size_t k = 1; k + 1 < labels.size(); ++k) {
    if (apart(kept.back(), labels[k]) && apart(labels[k], last)) kept.push_back(labels[k]);
  }
  // Two labels too long to stand side by side leave the highest dose alone.
  if (!apart(kept.back(), last)) kept.pop_back();
  kept.push_back(last);
  return kept;
}

// The ends of the dose axis: the first dose of the record at the right, the
// last at the left (highest first in a valid sequence; one that is not keeps
// this order).
Extended HighDose(const CompoundResult& result) {
  return result.Doses.empty() ? 0 : result.Doses.front().Concentration;
}
Extended LowDose(const CompoundResult& result) {
  return result.Doses.empty() ? 0 : result.Doses.back().Concentration;
}

void DrawDoseAxis(Canvas& canvas, const CompoundResult& result, DoseScale scale,
                  const DoseAxis& axis) {
  const Extended high = HighDose(result);
  const Extended low = LowDose(result);
  const auto label = [](Extended dose) { return FormatGeneral(dose, 15); };
  std::vector<DoseLabel> labels;
  if (scale == DoseScale::Linear) {
    canvas.Line(100, 5, 100, 106);
    labels = {{label(low), {20, 106, 70, 126}, TextAlign::Center, {}},
              {label(low + (high - low) / 2), {75, 106, 125, 126}, TextAlign::Center, {}},
              {label(high), {130, 106, 180, 126}, TextAlign::Right, {}}};
  } else {
    const int doses = static_cast<int>(result.Doses.size());
    if (doses == 0) return;
    // The doses between the ends, lowest first; the ends lie on the frame.
    for (int k = doses - 2; k >= 1; --k) {
      const int x = axis.X(result.Doses[static_cast<size_t>(k)].Concentration);
      canvas.Line(x, 5, x, 106);
    }
    // One label box per dose, lowest dose first, spread evenly over the band
    // below the frame from its left end to its right end. A box takes at most
    // a quarter of the band, so that a short series keeps its labels near
    // their doses.
    const int width = 160 / std::max(doses, 4);
    const auto left = [&](int slot) {
      return doses == 1 ? 180 - width : 20 + slot * (160 - width) / (doses - 1);
    };
    for (int slot = 0; slot < doses; ++slot) {
      const Triplet& dose = result.Doses[static_cast<size_t>(doses - 1 - slot)];
      const bool last = slot == doses - 1;
      labels.push_back({label(dose.Concentration),
                        {left(slot), 106, left(slot) + width, 126},
                        last ? TextAlign::Right : TextAlign::Center,
                        {}});
    }
  }
  for (const DoseLabel& fitted : FittedDoseLabels(canvas, labels))
    canvas.TextRect(fitted.Box, fitted.Text, fitted.Align);
}

void Dot(Canvas& canvas, Point at, int radius) {
  canvas.Ellipse({at.X - radius, at.Y - radius, at.X + radius, at.Y + radius});
}

}  // namespace

void DrawDoseResponseGraph(Canvas& canvas, const CompoundResult& result, DoseScale doseScale,
                           ResponseScale responseScale, Rgb background, bool showIndividualValues) {
  const DoseAxis axis(doseScale, HighDose(result), LowDose(result));
  const int method = result.MethodUsed;

  canvas.SetBrushColor(background);
  canvas.FillRect({0, 0, canvas.Width(), canvas.Height()});

  canvas.SetBrushColor(colors::kWhite);
  canvas.FillRect({25, 5, 175, 106});
  canvas.SetPenColor(colors::kBlack);
  canvas.SetPenWidth(1);
  canvas.SetPenStyle(PenStyle::Solid);
  canvas.Rectangle({25, 5, 175, 106});

  canvas.SetFontName("Courier New");
  canvas.SetFontSize(8);
  canvas.SetFontStyle({});
  canvas.SetFontPitch(FontPitch::Fixed);
  canvas.SetFontColor(colors::kBlack);
  canvas.SetPenStyle(PenStyle::Dot);
  // Texts lie outside the frame, on the background; a clear brush keeps a
  // label that reaches the frame from covering it.
  canvas.SetBrushColor(background);
  canvas.SetBrushStyle(BrushStyle::Clear);

  // A level outside the frame (a failed fit leaves it at 0) has no mark.
  const int levelY = GridY(responseScale, result.ResponseLevel);
  const bool showLevel = levelY >= kPlotArea.Top && levelY < kPlotArea.Bottom;
  DrawResponseAxis(canvas, result, responseScale, showLevel);

  if (showLevel) {
    canvas.SetPenColor(colors::kFuchsia);
    canvas.Line(25, levelY, 175, levelY);
  }

  canvas.SetPenColor(colors::kGrey);
  DrawDoseAxis(canvas, result, doseScale, axis);
  canvas.SetBrushStyle(BrushStyle::Solid);

  std::vector<Point> means;
  std::vector<Point> wells;
  for (const Triplet& dose : result.Doses) {
    if (responseScale != ResponseScale::Linear && IsClampLimit(dose.Inhibition)) continue;
    const int x = axis.X(dose.Concentration);
    means.push_back({x, DataY(responseScale, dose.Inhibition)});
    for (const Extended well : dose.WellInhibition) {
      if (WellShown(responseScale, well)) wells.push_back({x, DataY(responseScale, well)});
    }
  }

  canvas.SetPenStyle(PenStyle::Solid);
  canvas.SetPenColor(colors::kBlue);
  canvas.SetBrushColor(colors::kBlue);
  if (method == static_cast<int32_t>(CalcMethod::TwoPoint)) {
    canvas.SetClipRect(kLineArea);
    if (!means.empty()) canvas.Polyline(means);
    canvas.SetClipRect(kDotArea);
    for (const Point& mean : means) Dot(canvas, mean, 2);
  }

  canvas.SetClipRect(kDotArea);
  if (showIndividualValues) {
    canvas.SetPenColor(colors::kBlack);
    canvas.SetBrushColor(colors::kBlack);
    for (const Point& well : wells) Dot(canvas, well, 2);
  }

  canvas.SetClipRect(kLineArea);
  if (method == static_cast<int32_t>(CalcMethod::LinearRegression)) {
    canvas.SetPenColor(colors::kRed);
    std::vector<Point> line;
    for (const Triplet& dose : result.Doses) {
      if (IsClampLimit(dose.Inhibition)) continue;
      const Extended fitted = result.Intercept + result.Slope * axis.FitX(dose.Concentration);
      line.push_back({axis.X(dose.Concentration), RegressionY(responseScale, fitted)});
    }
    if (!line.empty()) canvas.Polyline(line);
    canvas.SetPenColor(colors::kBlack);
  }

  if (method == static_cast<int32_t>(CalcMethod::NonlinearRegression) && result.CurveFitted) {
    canvas.SetPenColor(colors::kRed);
    std::vector<Point> curve;
    curve.reserve(kCurvePoints);
    for (int k = 1; k <= kCurvePoints; ++k) {
      // 150/201, not 150/200: the last sample falls on x 174.
      const int x = Nearest(static_cast<Extended>(k - 1) * 150 / 201 + 25);
      curve.push_back({x, Nearest(105 - result.CurveY[k - 1])});
    }
    canvas.Polyline(curve);
    canvas.SetPenColor(colors::kBlack);
  }

  canvas.SetClipRect(kDotArea);
  if (result.IC50 != 0) {
    canvas.SetPenColor(colors::kBlack);
    canvas.SetPenStyle(PenStyle::Solid);
    canvas.SetBrushColor(colors::kGreen);
    Dot(canvas, {axis.X(result.IC50), levelY}, 3);
  }
  canvas.SetClipRect(std::nullopt);
}

}  // namespace milvastrin
