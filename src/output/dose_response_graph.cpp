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

void DrawResponseAxis(Canvas& canvas, const CompoundResult& result, ResponseScale scale) {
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
  for (const Label& label : labels) {
    if (label.Text != nullptr) {
      canvas.TextRect(label.Box, label.Text, TextAlign::Right);
      continue;
    }
    const int top = IcTop(result, scale);
    canvas.SetFontColor(colors::kFuchsia);
    canvas.TextRect({0, top, 22, top + 14}, "IC", TextAlign::Right);
    canvas.SetFontColor(colors::kBlack);
  }
}

void DrawDoseAxis(Canvas& canvas, const CompoundResult& result, DoseScale scale,
                  const DoseAxis& axis) {
  const Extended high = result.Doses[0].Concentration;
  const Extended low = result.Doses[3].Concentration;
  const auto label = [](Extended dose) { return FormatGeneral(dose, 15); };
  if (scale == DoseScale::Linear) {
    canvas.Line(100, 5, 100, 106);
    canvas.TextRect({20, 106, 70, 126}, label(low), TextAlign::Center);
    canvas.TextRect({75, 106, 125, 126}, label(low + (high - low) / 2), TextAlign::Center);
    canvas.TextRect({130, 106, 180, 126}, label(high), TextAlign::Right);
    return;
  }
  for (const int dose : {3, 2}) {
    const int x = axis.X(result.Doses[dose - 1].Concentration);
    canvas.Line(x, 5, x, 106);
  }
  canvas.TextRect({20, 106, 60, 126}, label(result.Doses[3].Concentration), TextAlign::Center);
  canvas.TextRect({60, 106, 100, 126}, label(result.Doses[2].Concentration), TextAlign::Center);
  canvas.TextRect({100, 106, 140, 126}, label(result.Doses[1].Concentration), TextAlign::Center);
  canvas.TextRect({140, 106, 180, 126}, label(high), TextAlign::Right);
}

void Dot(Canvas& canvas, Point at, int radius) {
  canvas.Ellipse({at.X - radius, at.Y - radius, at.X + radius, at.Y + radius});
}

}  // namespace

void DrawDoseResponseGraph(Canvas& canvas, const CompoundResult& result, DoseScale doseScale,
                           ResponseScale responseScale, Rgb background, bool showIndividualValues) {
  const DoseAxis axis(doseScale, result.Doses[0].Concentration, result.Doses[3].Concentration);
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
  // Texts lie outside the frame, on the background.
  canvas.SetBrushColor(background);

  DrawResponseAxis(canvas, result, responseScale);

  const int levelY = GridY(responseScale, result.ResponseLevel);
  canvas.SetPenColor(colors::kFuchsia);
  canvas.Line(25, levelY, 175, levelY);

  canvas.SetPenColor(colors::kGrey);
  DrawDoseAxis(canvas, result, doseScale, axis);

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
    if (!means.empty()) canvas.Polyline(means);
    for (const Point& mean : means) Dot(canvas, mean, 2);
  }

  if (showIndividualValues) {
    canvas.SetPenColor(colors::kBlack);
    canvas.SetBrushColor(colors::kBlack);
    for (const Point& well : wells) Dot(canvas, well, 2);
  }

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

  if (method == static_cast<int32_t>(CalcMethod::NonlinearRegression)) {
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

  if (result.IC50 != 0) {
    canvas.SetPenColor(colors::kBlack);
    canvas.SetPenStyle(PenStyle::Solid);
    canvas.SetBrushColor(colors::kGreen);
    Dot(canvas, {axis.X(result.IC50), levelY}, 3);
  }
}

}  // namespace milvastrin
