#include "output/dose_response_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/number_format.h"
#include "output/nearest.h"
#include "recording_canvas.h"

namespace milvastrin {
namespace {

// The face colour passed to every drawing; the picture's background and the texts' brush must both
// use it.
constexpr Rgb kFace{240, 240, 240};

// Doses 1000, 100, 10, 1 with the given triplet means; every well equal to
// its mean unless changed by the test.
CompoundResult MakeResult(CalcMethod method, std::array<Extended, 4> inhibitions,
                          Extended level = 50, Extended ic50 = 0) {
  CompoundResult result;
  const Extended doses[] = {1000, 100, 10, 1};
  for (int k = 0; k < 4; ++k) {
    Triplet& dose = result.Doses[static_cast<size_t>(k)];
    dose.Concentration = doses[k];
    dose.Inhibition = inhibitions[static_cast<size_t>(k)];
    dose.WellInhibition = {dose.Inhibition, dose.Inhibition, dose.Inhibition};
  }
  result.MethodUsed = static_cast<int32_t>(method);
  result.ResponseLevel = level;
  result.IC50 = ic50;
  return result;
}

// Individual wells are shown unless a test passes false.
std::vector<CanvasOp> Draw(const CompoundResult& result, DoseScale xs, ResponseScale ys,
                           bool showIndividualValues = true) {
  RecordingCanvas canvas(kGraphWidth, kGraphHeight);
  DrawDoseResponseGraph(canvas, result, xs, ys, kFace, showIndividualValues);
  return canvas.Ops();
}

// Collects the rows of horizontal lines in one colour, in drawing order. Each is also checked to
// be dotted and to span the frame from 25 to 175.
std::vector<int> HorizontalLines(const std::vector<CanvasOp>& ops, Rgb color) {
  std::vector<int> ys;
  for (const CanvasOp& op : OpsOfKind(ops, CanvasOpKind::Line)) {
    if (op.Pen.Color == color && op.Box.Top == op.Box.Bottom) {
      EXPECT_EQ(op.Pen.Style, PenStyle::Dot);
      EXPECT_EQ(op.Box.Left, 25);
      EXPECT_EQ(op.Box.Right, 175);
      ys.push_back(op.Box.Top);
    }
  }
  return ys;
}

// Keeps ellipses of one fill colour and checks they are 2·radius across. The centre is the box's
// top-left corner plus the radius, so a radius-2 dot at (75,55) has the box 73,53 to 77,57.
std::vector<Point> DotCentres(const std::vector<CanvasOp>& ops, Rgb fill, int radius) {
  std::vector<Point> centres;
  for (const CanvasOp& op : OpsOfKind(ops, CanvasOpKind::Ellipse)) {
    if (op.Brush.Color != fill) continue;
    EXPECT_EQ(op.Box.Right - op.Box.Left, 2 * radius);
    EXPECT_EQ(op.Box.Bottom - op.Box.Top, 2 * radius);
    centres.push_back({op.Box.Left + radius, op.Box.Top + radius});
  }
  return centres;
}

// Halves go to the even neighbour (2.5 → 2, 55.5 → 56). Results are bounded at ±100000, and NaN
// gives the upper bound.
TEST(Nearest, RoundsHalfToEvenAndBoundsTheRange) {
  const struct {
    Extended value;
    int expected;
  } cases[] = {{0.5L, 0},
               {1.5L, 2},
               {2.5L, 2},
               {-0.5L, 0},
               {-1.5L, -2},
               {54.5L, 54},
               {55.5L, 56},
               {2.4999L, 2},
               {1e30L, 100000},
               {-1e30L, -100000},
               {std::numeric_limits<Extended>::quiet_NaN(), 100000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.value));
    EXPECT_EQ(Nearest(c.value), c.expected);
  }
}

// Drawing order starts with the face fill, then the white plot area, then the black frame over the
// same box.
TEST(DoseResponseGraph, BackgroundFrameAndTextFont) {
  const auto ops = Draw(MakeResult(CalcMethod::TwoPoint, {80, 60, 40, 20}), DoseScale::Log10,
                        ResponseScale::Linear);
  ASSERT_GE(ops.size(), 3u);
  EXPECT_EQ(ops[0].Kind, CanvasOpKind::FillRect);
  EXPECT_EQ(ops[0].Box, (Rect{0, 0, 180, 126}));
  EXPECT_EQ(ops[0].Brush.Color, kFace);
  EXPECT_EQ(ops[1].Kind, CanvasOpKind::FillRect);
  EXPECT_EQ(ops[1].Box, (Rect{25, 5, 175, 106}));
  EXPECT_EQ(ops[1].Brush.Color, colors::kWhite);
  EXPECT_EQ(ops[2].Kind, CanvasOpKind::Rectangle);
  EXPECT_EQ(ops[2].Box, (Rect{25, 5, 175, 106}));
  EXPECT_EQ(ops[2].Pen, (PenState{colors::kBlack, 1, PenStyle::Solid}));
  for (const CanvasOp& op : OpsOfKind(ops, CanvasOpKind::TextRectAligned)) {
    SCOPED_TRACE(op.Text);
    EXPECT_EQ(op.Font.Name, "Courier New");
    EXPECT_EQ(op.Font.Size, 8);
    EXPECT_EQ(op.Font.Style, FontStyle{});
    EXPECT_EQ(op.Font.Pitch, FontPitch::Fixed);
    EXPECT_EQ(op.Brush.Color, kFace);  // texts stand on the background
    // Only the "IC" label is fuchsia, the colour of the level line it marks.
    EXPECT_EQ(op.Font.Color, op.Text == "IC" ? colors::kFuchsia : colors::kBlack);
  }
}

// On the linear scale grid rows are at 106 − value: 80, 60, 40 and 20 % give 26, 46, 66 and 86.
// The log10 scale has grid rows only at 10 and 1.
TEST(DoseResponseGraph, ResponseGridAndLabelsOfEveryScale) {
  struct Label {
    const char* text;
    Rect box;
  };
  const struct Case {
    ResponseScale scale;
    std::vector<int> grid;
    std::vector<Label> labels;  // top to bottom, "IC" included
  } cases[] = {
      {ResponseScale::Linear,
       {26, 46, 66, 86},
       {{"100", {0, 5, 22, 19}}, {"IC", {0, 51, 22, 65}}, {"0", {0, 98, 22, 112}}}},
      {ResponseScale::Probit,
       {69, 64, 61, 59, 56, 53, 51, 48, 43, 25, 87},
       {{"99.9", {0, 20, 22, 34}},
        {"90", {0, 37, 22, 51}},
        {"IC", {0, 51, 22, 65}},
        {"10", {0, 63, 22, 77}},
        {"0.1", {0, 82, 22, 96}}}},
      {ResponseScale::Logit,
       {78, 70, 64, 60, 56, 52, 48, 42, 34, 10, 102},
       {{"99", {0, 5, 22, 19}},
        {"90", {0, 28, 22, 42}},
        {"IC", {0, 51, 22, 65}},
        {"10", {0, 73, 22, 87}},
        {"1", {0, 96, 22, 110}}}},
      {ResponseScale::Log10,
       {39, 72},
       {{"100", {0, 4, 22, 18}},
        {"IC", {0, 16, 22, 30}},
        {"10", {0, 34, 22, 48}},
        {"1", {0, 66, 22, 80}},
        {"0.1", {0, 98, 22, 112}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.scale));
    // The same two-point result is drawn on each response scale, so only the scale changes the
    // grid and labels.
    const auto ops =
        Draw(MakeResult(CalcMethod::TwoPoint, {80, 60, 40, 20}), DoseScale::Log10, c.scale);
    EXPECT_EQ(HorizontalLines(ops, colors::kBlack), c.grid);
    const auto texts = OpsOfKind(ops, CanvasOpKind::TextRectAligned);
    ASSERT_GE(texts.size(), c.labels.size());
    for (size_t i = 0; i < c.labels.size(); ++i) {
      EXPECT_EQ(texts[i].Text, c.labels[i].text);
      EXPECT_EQ(texts[i].Box, c.labels[i].box) << c.labels[i].text;
      EXPECT_EQ(texts[i].Align, TextAlign::Right);
    }
  }
}

// With the two-point method or ICType 0, "IC" keeps its scale's fixed box (top 51, or 16 on
// log10). With a regression and ICType 1 it centres on the level line at line − 5, and is shifted
// where a case's note says.
TEST(DoseResponseGraph, LevelLineAndIcLabel) {
  const struct Case {
    ResponseScale scale;
    CalcMethod method;
    int icType;
    Extended level;
    int lineY;
    int icTop;
  } cases[] = {
      {ResponseScale::Linear, CalcMethod::TwoPoint, 0, 50, 56, 51},
      {ResponseScale::Linear, CalcMethod::NonlinearRegression, 1, 37.5L, 68, 63},  // 37.5 → 38
      {ResponseScale::Probit, CalcMethod::TwoPoint, 1, 50, 56, 51},
      {ResponseScale::Probit, CalcMethod::LinearRegression, 0, 30, 61, 51},
      {ResponseScale::Probit, CalcMethod::LinearRegression, 1, 30, 61, 53},  // 56 under "10"
      {ResponseScale::Logit, CalcMethod::LinearRegression, 1, 70, 48, 43},
      {ResponseScale::Logit, CalcMethod::TwoPoint, 1, 70, 48, 51},
      {ResponseScale::Log10, CalcMethod::TwoPoint, 0, 50, 16, 16},
      {ResponseScale::Log10, CalcMethod::LinearRegression, 1, 50, 16, 16},  // 5, raised
      {ResponseScale::Log10, CalcMethod::LinearRegression, 1, 10, 39, 24},  // 28 under "10"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.level));
    SCOPED_TRACE(static_cast<int>(c.scale));
    CompoundResult result = MakeResult(c.method, {80, 60, 40, 20}, c.level);
    // ICType is set on the result itself, after MakeResult.
    result.ICType = c.icType;
    const auto ops = Draw(result, DoseScale::Log10, c.scale);
    EXPECT_EQ(HorizontalLines(ops, colors::kFuchsia), std::vector<int>{c.lineY});
    const CanvasOp* ic = FindText(ops, "IC");
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(ic->Box, (Rect{0, c.icTop, 22, c.icTop + 14}));
  }
}

// The mean at 50 % is drawn at 105 − 50 = 55, one pixel above the level line at 106 − 50 = 56. The
// means are joined in dose order by a single blue polyline.
TEST(DoseResponseGraph, MeanDotSitsOnePixelAboveTheLevelLine) {
  const auto ops = Draw(MakeResult(CalcMethod::TwoPoint, {90, 70, 50, 10}), DoseScale::Log10,
                        ResponseScale::Linear);
  EXPECT_EQ(HorizontalLines(ops, colors::kFuchsia), std::vector<int>{56});
  const auto means = DotCentres(ops, colors::kBlue, 2);
  ASSERT_EQ(means.size(), 4u);
  EXPECT_EQ(means[2], (Point{75, 55}));
  const auto line = OpsOfKind(ops, CanvasOpKind::Polyline);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0].Pen, (PenState{colors::kBlue, 1, PenStyle::Solid}));
  EXPECT_EQ(line[0].Points, (std::vector<Point>{{175, 15}, {125, 35}, {75, 55}, {25, 95}}));
}

// Decade doses are evenly spaced whatever the logarithm's base. The four doses land at 175, 125,
// 75 and 25, with grey dotted ticks only for the two inner doses.
TEST(DoseResponseGraph, LogDosePositionsDoNotDependOnTheBase) {
  for (const DoseScale scale : {DoseScale::Log10, DoseScale::Log5, DoseScale::Log2}) {
    SCOPED_TRACE(static_cast<int>(scale));
    const auto ops =
        Draw(MakeResult(CalcMethod::TwoPoint, {80, 60, 40, 20}), scale, ResponseScale::Linear);
    std::vector<int> xs;
    for (const Point& p : DotCentres(ops, colors::kBlue, 2)) xs.push_back(p.X);
    EXPECT_EQ(xs, (std::vector<int>{175, 125, 75, 25}));
    std::vector<Rect> grey;
    for (const CanvasOp& op : OpsOfKind(ops, CanvasOpKind::Line)) {
      if (op.Pen.Color == colors::kGrey) {
        EXPECT_EQ(op.Pen.Style, PenStyle::Dot);
        grey.push_back(op.Box);
      }
    }
    EXPECT_EQ(grey, (std::vector<Rect>{{75, 5, 75, 106}, {125, 5, 125, 106}}));
    const auto texts = OpsOfKind(ops, CanvasOpKind::TextRectAligned);
    ASSERT_GE(texts.size(), 4u);
    const CanvasOp* last = &texts.back();
    EXPECT_EQ(last->Text, "1000");
    EXPECT_EQ(last->Box, (Rect{140, 106, 180, 126}));
    // The highest dose's label is right-aligned to the picture edge, while the others are centred
    // under their positions.
    EXPECT_EQ(last->Align, TextAlign::Right);
    const CanvasOp* lowest = FindText(ops, "1");
    ASSERT_NE(lowest, nullptr);
    EXPECT_EQ(lowest->Box, (Rect{20, 106, 60, 126}));
    EXPECT_EQ(lowest->Align, TextAlign::Center);
  }
}

// Linear doses 25 to 100 fill the frame, so 50 lies at 25 + 150·25/75 = 75. The single inner tick
// is the midpoint 62.5, at 25 + 150·37.5/75 = 100, and it gets a grey label.
TEST(DoseResponseGraph, LinearDoseScale) {
  CompoundResult result = MakeResult(CalcMethod::TwoPoint, {80, 60, 40, 20});
  const Extended doses[] = {100, 75, 50, 25};
  for (int k = 0; k < 4; ++k) result.Doses[static_cast<size_t>(k)].Concentration = doses[k];
  const auto ops = Draw(result, DoseScale::Linear, ResponseScale::Linear);
  std::vector<int> xs;
  for (const Point& p : DotCentres(ops, colors::kBlue, 2)) xs.push_back(p.X);
  EXPECT_EQ(xs, (std::vector<int>{175, 125, 75, 25}));
  const struct {
    const char* text;
    Rect box;
    TextAlign align;
  } labels[] = {{"25", {20, 106, 70, 126}, TextAlign::Center},
                {"62.5", {75, 106, 125, 126}, TextAlign::Center},
                {"100", {130, 106, 180, 126}, TextAlign::Right}};
  std::vector<CanvasOp> doseLabels;
  for (const CanvasOp& op : OpsOfKind(ops, CanvasOpKind::TextRectAligned)) {
    if (op.Box.Top == 106) doseLabels.push_back(op);
  }
  for (const auto& label : labels) {
    const CanvasOp* op = FindText(doseLabels, label.text);
    ASSERT_NE(op, nullptr) << label.text;
    EXPECT_EQ(op->Box, label.box);
    EXPECT_EQ(op->Align, label.align);
    EXPECT_EQ(op->Pen.Color, colors::kGrey);
  }
  int greyLines = 0;
  for (const CanvasOp& op : OpsOfKind(ops, CanvasOpKind::Line)) {
    if (op.Pen.Color != colors::kGrey) continue;
    ++greyLines;
    EXPECT_EQ(op.Box, (Rect{100, 5, 100, 106}));
  }
  EXPECT_EQ(greyLines, 1);
}

// A mean at 100 % has no finite probit, so that dose is left out of the line. A mean of 1 % still
// has a value and stays.
TEST(DoseResponseGraph, MeansAtTheClampLimitsLeaveTheTransformedScales) {
  // Dose 2 at 100 %: kept on the linear response scale, dropped on the others.
  const auto probit = Draw(MakeResult(CalcMethod::TwoPoint, {99, 100, 40, 1}), DoseScale::Log10,
                           ResponseScale::Probit);
  const auto line = OpsOfKind(probit, CanvasOpKind::Polyline);
  ASSERT_EQ(line.size(), 1u);
  ASSERT_EQ(line[0].Points.size(), 3u);
  EXPECT_EQ(line[0].Points[0].X, 175);
  EXPECT_EQ(line[0].Points[1].X, 75);
  EXPECT_EQ(line[0].Points[2].X, 25);

  const auto linear = Draw(MakeResult(CalcMethod::TwoPoint, {99, 100, 40, 0}), DoseScale::Log10,
                           ResponseScale::Linear);
  EXPECT_EQ(OpsOfKind(linear, CanvasOpKind::Polyline)[0].Points.size(), 4u);
  // On the linear scale 100 % is drawn at 105 − 100 = 5.
  EXPECT_EQ(DotCentres(linear, colors::kBlue, 2)[1], (Point{125, 5}));
}

// Wells of −1 are excluded, and 0 % and 100 % have no place on the probit and logit scales. On
// log10, 72 − 33.33·log10(100) gives 5.3 → 5 and 90 % gives 6.9 → 7, while 0 % is dropped.
TEST(DoseResponseGraph, SingleWellsShownByScale) {
  // One triplet with wells 0, 100, -1 (excluded) and 90; the mean 50.
  CompoundResult result = MakeResult(CalcMethod::LinearRegression, {50, 50, 50, 50});
  result.Doses[0].WellInhibition = {0, 100, -1};
  result.Doses[1].WellInhibition = {90, -1, -1};
  result.Doses[2].WellInhibition = {-1, -1, -1};
  result.Doses[3].WellInhibition = {-1, -1, -1};
  const struct Case {
    ResponseScale scale;
    std::vector<Point> wells;
  } cases[] = {
      {ResponseScale::Linear, {{175, 105}, {175, 5}, {125, 15}}},
      {ResponseScale::Probit, {{125, 43}}},
      {ResponseScale::Logit, {{125, 34}}},  // on the 90 % grid line
      {ResponseScale::Log10, {{175, 5}, {125, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.scale));
    const auto ops = Draw(result, DoseScale::Log10, c.scale);
    EXPECT_EQ(DotCentres(ops, colors::kBlack, 2), c.wells);
    for (const CanvasOp& op : OpsOfKind(ops, CanvasOpKind::Ellipse)) {
      if (op.Brush.Color == colors::kBlack) {
        EXPECT_EQ(op.Pen.Color, colors::kBlack);
      }
    }
    // Switching individual values off removes every well dot.
    EXPECT_TRUE(
        DotCentres(Draw(result, DoseScale::Log10, c.scale, false), colors::kBlack, 2).empty());
  }
}

// On the logit scale 50 % is drawn at 56 and a 90 % well on the 90 % grid line at 34. Three wells
// per dose make twelve, and index 3 is the first well of dose 1.
TEST(DoseResponseGraph, LogitMeanAndWellPositions) {
  CompoundResult result = MakeResult(CalcMethod::TwoPoint, {70, 50, 30, 20});
  result.Doses[1].WellInhibition = {90, 40, 20};
  const auto ops = Draw(result, DoseScale::Log10, ResponseScale::Logit);
  EXPECT_EQ(DotCentres(ops, colors::kBlue, 2)[1], (Point{125, 56}));
  const auto wells = DotCentres(ops, colors::kBlack, 2);
  ASSERT_EQ(wells.size(), 12u);
  EXPECT_EQ(wells[3], (Point{125, 34}));
}

TEST(DoseResponseGraph, Log10ResponseDataFormula) {
  const auto ops = Draw(MakeResult(CalcMethod::TwoPoint, {99, 50, 10, 1}), DoseScale::Log10,
                        ResponseScale::Log10);
  // 72 − 33.33·log10 v: 99 % at 5.49, 50 % at 15.4.
  std::vector<int> ys;
  for (const Point& p : DotCentres(ops, colors::kBlue, 2)) ys.push_back(p.Y);
  EXPECT_EQ(ys, (std::vector<int>{5, 15, 39, 72}));
}

// The regression is evaluated at each dose whose mean is not clamped, so dose 3's 0 % leaves three
// vertices. On linear/log10, intercept 10 and slope 20 give 10 + 20·3 = 70 at dose 1000, drawn at
// 105 − 70 = 35.
TEST(DoseResponseGraph, RegressionLine) {
  const struct Case {
    ResponseScale scale;
    DoseScale doseScale;
    Extended intercept;
    Extended slope;
    std::vector<Point> vertices;
  } cases[] = {
      // Dose 3 at 0 %: three vertices, on every response scale.
      {ResponseScale::Linear, DoseScale::Log10, 10, 20, {{175, 35}, {125, 55}, {25, 95}}},
      {ResponseScale::Probit, DoseScale::Log10, 4, 0.5L, {{175, 51}, {125, 56}, {25, 66}}},
      {ResponseScale::Logit, DoseScale::Log2, 0, 0, {{175, 56}, {125, 56}, {25, 56}}},
      {ResponseScale::Log10, DoseScale::Log10, 1, 0.25L, {{175, 15}, {125, 23}, {25, 40}}},
      {ResponseScale::Linear, DoseScale::Linear, 0, 0.05L, {{175, 55}, {40, 100}, {25, 105}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.scale));
    CompoundResult result = MakeResult(CalcMethod::LinearRegression, {80, 60, 0, 20});
    result.Intercept = c.intercept;
    result.Slope = c.slope;
    const auto ops = Draw(result, c.doseScale, c.scale);
    const auto lines = OpsOfKind(ops, CanvasOpKind::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Pen, (PenState{colors::kRed, 1, PenStyle::Solid}));
    EXPECT_EQ(lines[0].Points, c.vertices);
    // The regression replaces the mean polyline, so no blue mean dots are drawn.
    EXPECT_TRUE(DotCentres(ops, colors::kBlue, 2).empty());  // no means
  }
  // Nothing to join when every dose is clamped.
  const auto none = Draw(MakeResult(CalcMethod::LinearRegression, {100, 100, 0, 0}),
                         DoseScale::Log10, ResponseScale::Linear);
  EXPECT_TRUE(OpsOfKind(none, CanvasOpKind::Polyline).empty());
}

// The fitted curve is drawn by the linear formula on any response scale. With 201 points at 25 +
// 150·k/201, the first point is at x 25 and the last at 174.
TEST(DoseResponseGraph, HillCurveUsesTheLinearDataFormula) {
  CompoundResult result = MakeResult(CalcMethod::NonlinearRegression, {80, 60, 40, 20});
  result.CurveFitted = true;
  for (size_t k = 0; k < kCurvePoints; ++k) result.CurveY[k] = 50.5L;  // 54.5 → 54
  result.CurveY[200] = 49.5L;                                          // 55.5 → 56
  for (const ResponseScale scale : {ResponseScale::Linear, ResponseScale::Probit}) {
    const auto lines = OpsOfKind(Draw(result, DoseScale::Log10, scale), CanvasOpKind::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    const auto& curve = lines[0].Points;
    ASSERT_EQ(curve.size(), 201u);
    EXPECT_EQ(lines[0].Pen.Color, colors::kRed);
    EXPECT_EQ(curve.front(), (Point{25, 54}));
    EXPECT_EQ(curve[100], (Point{100, 54}));  // 100·150/201 + 25 = 99.6
    EXPECT_EQ(curve.back(), (Point{174, 56}));
  }
}

// The IC50 dot is green, radius 3, placed at its dose's x on the level line. 10 lies at 75 and
// 10000 one decade past the right frame at 225. An IC50 of 0 draws no dot, though the level line
// stays.
TEST(DoseResponseGraph, Ic50Dot) {
  const struct Case {
    Extended ic50;
    bool drawn;
    Point centre;
  } cases[] = {
      {10, true, {75, 56}},
      {10000, true, {225, 56}},  // beyond the highest dose: cut by the picture's edge
      {0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.ic50));
    const auto ops = Draw(MakeResult(CalcMethod::LinearRegression, {80, 60, 40, 20}, 50, c.ic50),
                          DoseScale::Log10, ResponseScale::Linear);
    const auto dots = DotCentres(ops, colors::kGreen, 3);
    EXPECT_EQ(HorizontalLines(ops, colors::kFuchsia), std::vector<int>{56});
    if (!c.drawn) {
      EXPECT_TRUE(dots.empty());
      continue;
    }
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0], c.centre);
    // After the IC50 dot the pen must be back to black solid one-pixel.
    EXPECT_EQ(ops.back().Pen, (PenState{colors::kBlack, 1, PenStyle::Solid}));
  }
}

// Every combination must draw at least one ellipse, showing the drawing went on past the
// degenerate values.
TEST(DoseResponseGraph, DegenerateInputsStayFinite) {
  // Zero doses on a logarithmic scale, a level of 0 on the probit scale and
  // equal doses on the linear scale must draw, not fail.
  CompoundResult result = MakeResult(CalcMethod::LinearRegression, {80, 60, 40, 20}, 0, 5);
  for (Triplet& dose : result.Doses) dose.Concentration = 0;
  for (const DoseScale xs : {DoseScale::Linear, DoseScale::Log10}) {
    for (const ResponseScale ys : {ResponseScale::Probit, ResponseScale::Logit,
                                   ResponseScale::Log10, ResponseScale::Linear}) {
      const auto ops = Draw(result, xs, ys);
      EXPECT_FALSE(OpsOfKind(ops, CanvasOpKind::Ellipse).empty());
    }
  }
}

// The graph at the window's resolution, 96 dots per inch.
constexpr double kScreenPixelsPerPoint = 96.0 / 72.0;

// Where the recording canvas's measure puts a text drawn by op.
Rect TextSpan(const CanvasOp& op) {
  int chars = 0;
  for (const char c : op.Text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  const double em = op.Font.Size * kScreenPixelsPerPoint;
  const int width = static_cast<int>(std::lround(chars * 0.6 * em));
  const int height = static_cast<int>(std::lround(1.2 * em));
  const int left = op.Align == TextAlign::Right
                       ? op.Box.Right - width
                       : op.Box.Left + (op.Box.Right - op.Box.Left - width) / 2;
  // Texts are centred vertically in their box, and horizontally unless right-aligned.
  const int top = op.Box.Top + (op.Box.Bottom - op.Box.Top - height) / 2;
  return {left, top, left + width, top + height};
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool Within(const Rect& inner, const Rect& outer) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}

Rect Intersection(const Rect& a, const Rect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

bool Empty(const Rect& box) { return box.Left >= box.Right || box.Top >= box.Bottom; }

// The pixels a data operation may cover: its box, or the hull of its points.
Rect Covered(const CanvasOp& op) {
  if (op.Kind == CanvasOpKind::Ellipse) return op.Box;
  Rect hull{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
            std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
  const std::vector<Point> points =
      op.Kind == CanvasOpKind::Line
          ? std::vector<Point>{{op.Box.Left, op.Box.Top}, {op.Box.Right, op.Box.Bottom}}
          : op.Points;
  for (const Point& p : points) {
    hull = {std::min(hull.Left, p.X), std::min(hull.Top, p.Y), std::max(hull.Right, p.X + 1),
            std::max(hull.Bottom, p.Y + 1)};
  }
  return hull;
}

// Doses whose labels are long or crowd each other, with levels near both ends.
struct GraphCase {
  const char* name;
  std::array<Extended, 4> doses;
  CalcMethod method;
  int icType;
  Extended level;
};

const GraphCase kGraphCases[] = {
    {"decades", {1000, 100, 10, 1}, CalcMethod::TwoPoint, 0, 50},
    {"tiny doses", {0.001L, 0.0001L, 0.00001L, 0.000001L}, CalcMethod::LinearRegression, 1, 4},
    {"crowded", {0.0001L, 0.00001L, 0.000001L, 0.0000001L}, CalcMethod::LinearRegression, 1, 97},
    {"long labels",
     {1.33333333333333L, 0.333333333333333L, 0.0333333333333333L, 0.00333333333333333L},
     CalcMethod::NonlinearRegression,
     1,
     12},
    {"level at a tick", {100, 10, 1, 0.1L}, CalcMethod::LinearRegression, 1, 10},
    {"level near the top", {100, 10, 1, 0.1L}, CalcMethod::NonlinearRegression, 1, 99.5L},
    {"failed fit", {100, 10, 1, 0.1L}, CalcMethod::NonlinearRegression, 0, 0},
};

// The IC50 is the third dose, and the curve counts as fitted only when the level is not 0. The
// curve rises from −10 to just under 110, so it crosses both edges of the frame.
CompoundResult CaseResult(const GraphCase& c) {
  // Means and wells spread over the whole range, some past the frame on the
  // transformed scales.
  CompoundResult result = MakeResult(c.method, {99.5L, 60, 20, 0.2L}, c.level, c.doses[2]);
  for (size_t k = 0; k < 4; ++k) result.Doses[k].Concentration = c.doses[k];
  result.Doses[0].WellInhibition = {100, 99.9L, 98};
  result.Doses[3].WellInhibition = {0, 0.01L, 1};
  result.ICType = c.icType;
  result.Intercept = -3;
  result.Slope = 2.5L;
  result.CurveFitted = c.level != 0;
  for (size_t k = 0; k < kCurvePoints; ++k) result.CurveY[k] = -10 + 120.0L * k / kCurvePoints;
  return result;
}

// Runs 7 cases × 4 dose scales × 4 response scales. Each text must lie inside the picture and
// clear of every earlier text. Each solid data mark, cut by its clip, must stay in the area above
// the dose labels and right of the response labels.
TEST(DoseResponseGraph, EveryTextAndMarkStaysInsideThePictureAndApart) {
  constexpr Rect kPicture{0, 0, kGraphWidth, kGraphHeight};
  constexpr Rect kDataArea{22, 0, kGraphWidth, 106};  // outside both label bands
  for (const GraphCase& c : kGraphCases) {
    for (const DoseScale xs :
         {DoseScale::Linear, DoseScale::Log10, DoseScale::Log5, DoseScale::Log2}) {
      for (const ResponseScale ys : {ResponseScale::Linear, ResponseScale::Probit,
                                     ResponseScale::Logit, ResponseScale::Log10}) {
        SCOPED_TRACE(testing::Message() << c.name << ", dose scale " << static_cast<int>(xs)
                                        << ", response scale " << static_cast<int>(ys));
        RecordingCanvas canvas(kGraphWidth, kGraphHeight, kScreenPixelsPerPoint);
        DrawDoseResponseGraph(canvas, CaseResult(c), xs, ys, kFace, true);
        std::vector<Rect> texts;
        for (const CanvasOp& op : canvas.Ops()) {
          if (op.Kind == CanvasOpKind::TextRectAligned) {
            const Rect span = TextSpan(op);
            EXPECT_TRUE(Within(span, kPicture)) << op.Text;
            for (const Rect& other : texts) EXPECT_FALSE(Overlap(span, other)) << op.Text;
            texts.push_back(span);
            continue;
          }
          // Dotted grid and tick lines are not data and are skipped; only solid ellipses, lines
          // and polylines are checked.
          const bool data = op.Pen.Style == PenStyle::Solid &&
                            (op.Kind == CanvasOpKind::Ellipse || op.Kind == CanvasOpKind::Line ||
                             op.Kind == CanvasOpKind::Polyline);
          if (!data) continue;
          // Every data mark must carry its own clip rectangle.
          ASSERT_TRUE(op.Clip.has_value());
          const Rect shown = Intersection(Covered(op), *op.Clip);
          EXPECT_TRUE(Empty(shown) || Within(shown, kDataArea));
          if (op.Kind != CanvasOpKind::Ellipse) {
            EXPECT_TRUE(Within(*op.Clip, Rect{25, 5, 176, 106}));  // lines end at the frame
          }
        }
        // The level line lies in the frame, and "IC" goes with it.
        const std::vector<int> level = HorizontalLines(canvas.Ops(), colors::kFuchsia);
        for (const int y : level) EXPECT_TRUE(y >= 5 && y <= 105) << y;
        // "IC" is drawn exactly when a level line is drawn.
        EXPECT_EQ(FindText(canvas.Ops(), "IC") != nullptr, !level.empty());
      }
    }
  }
}

TEST(DoseResponseGraph, WideProbitLabelStartsAtTheLeftEdge) {
  RecordingCanvas canvas(kGraphWidth, kGraphHeight, kScreenPixelsPerPoint);
  DrawDoseResponseGraph(canvas, MakeResult(CalcMethod::TwoPoint, {80, 60, 40, 20}),
                        DoseScale::Log10, ResponseScale::Probit, kFace, true);
  const CanvasOp* label = FindText(canvas.Ops(), "99.9");
  ASSERT_NE(label, nullptr);
  // 4 × 0.6 × 8 pt at 96 dpi = 25.6 pixels, wider than the 22 of its box.
  EXPECT_EQ(label->Box, (Rect{0, 20, 26, 34}));
  EXPECT_EQ(label->Brush.Style, BrushStyle::Clear);  // the frame it reaches stays whole
  // Labels that fit keep their boxes.
  EXPECT_EQ(FindText(canvas.Ops(), "90")->Box, (Rect{0, 37, 22, 51}));
}

// Labels that would crowd each other are dropped, but the lowest and highest dose always stay. In
// the tiny-dose series 1E-5 goes, and 1E-6 keeps its exponent form.
TEST(DoseResponseGraph, CrowdedDoseLabelsKeepTheFirstAndTheLast) {
  const struct Case {
    std::array<Extended, 4> doses;
    std::vector<std::string> shown;  // left to right
  } cases[] = {
      {{1000, 100, 10, 1}, {"1", "10", "100", "1000"}},
      {{0.001L, 0.0001L, 0.00001L, 0.000001L}, {"1E-6", "0.0001", "0.001"}},
      {{0.01L, 0.001L, 0.0001L, 0.00001L}, {"0.00001", "0.001", "0.01"}},
  };
  for (const Case& c : cases) {
    CompoundResult result = MakeResult(CalcMethod::TwoPoint, {80, 60, 40, 20});
    for (size_t k = 0; k < 4; ++k) result.Doses[k].Concentration = c.doses[k];
    RecordingCanvas canvas(kGraphWidth, kGraphHeight, kScreenPixelsPerPoint);
    DrawDoseResponseGraph(canvas, result, DoseScale::Log10, ResponseScale::Linear, kFace, true);
    std::vector<std::string> shown;
    for (const CanvasOp& op : OpsOfKind(canvas.Ops(), CanvasOpKind::TextRectAligned))
      if (op.Box.Top == 106) shown.push_back(op.Text);
    EXPECT_EQ(shown, c.shown);
  }
}

// A two-fold dilution series of n doses from top down, wellsPerDose wells
// each; inhibitions fall evenly from 100 % to 0 % and the wells spread around
// their mean.
CompoundResult DilutionSeries(int n, int wellsPerDose, Extended top) {
  CompoundResult result;
  result.Doses.assign(static_cast<size_t>(n), Triplet{});
  Extended dose = top;
  for (int k = 0; k < n; ++k) {
    Triplet& triplet = result.Doses[static_cast<size_t>(k)];
    triplet.Concentration = dose;
    triplet.Inhibition = 100.0L * (n - 1 - k) / (n - 1);
    triplet.WellInhibition.clear();
    for (int w = 0; w < wellsPerDose; ++w)
      triplet.WellInhibition.push_back(
          std::clamp<Extended>(triplet.Inhibition + 2 * w - 1, 0, 100));
    dose /= 2;
  }
  result.MethodUsed = static_cast<int32_t>(CalcMethod::TwoPoint);
  result.ResponseLevel = 50;
  result.IC50 = result.Doses[static_cast<size_t>(n / 2)].Concentration;
  return result;
}

TEST(DoseResponseGraph, EveryDoseOfALongSeriesHasItsTickDotsAndWells) {
  const struct Case {
    const char* name;
    int doses;
    int wells;
    Extended top;
  } cases[] = {
      {"10 doses in duplicate", 10, 2, 64},
      {"24 doses in triplicate", 24, 3, 4096},
      {"24 doses, long labels", 24, 1, 0.001L},
      {"2 doses of 8 wells", 2, 8, 10},
  };
  constexpr Rect kPicture{0, 0, kGraphWidth, kGraphHeight};
  for (const Case& c : cases) {
    const CompoundResult result = DilutionSeries(c.doses, c.wells, c.top);
    for (const DoseScale xs : {DoseScale::Log10, DoseScale::Log5, DoseScale::Log2}) {
      SCOPED_TRACE(testing::Message() << c.name << ", dose scale " << static_cast<int>(xs));
      RecordingCanvas canvas(kGraphWidth, kGraphHeight, kScreenPixelsPerPoint);
      DrawDoseResponseGraph(canvas, result, xs, ResponseScale::Linear, kFace, true);
      const auto& ops = canvas.Ops();
      // Evenly spaced on a logarithmic scale, lowest dose at the left; no two
      // positions lie within 0.02 pixels of a rounding tie.
      std::vector<int> xAt(static_cast<size_t>(c.doses));
      // The expected x of dose k, from 175 for the highest dose down to 25 for the lowest.
      for (int k = 0; k < c.doses; ++k)
        xAt[static_cast<size_t>(k)] =
            static_cast<int>(std::lround(175 - 150.0 * k / (c.doses - 1)));

      std::vector<int> ticks;
      for (const CanvasOp& op : OpsOfKind(ops, CanvasOpKind::Line)) {
        if (op.Pen.Color != colors::kGrey) continue;
        EXPECT_EQ(op.Box.Top, 5);
        EXPECT_EQ(op.Box.Bottom, 106);
        ticks.push_back(op.Box.Left);
      }
      // The inner doses, lowest first; the first and last lie on the frame.
      const std::vector<int> inner(xAt.rbegin() + 1, xAt.rend() - 1);
      EXPECT_EQ(ticks, inner);

      std::vector<int> meanXs;
      for (const Point& p : DotCentres(ops, colors::kBlue, 2)) meanXs.push_back(p.X);
      EXPECT_EQ(meanXs, xAt);
      const auto wells = DotCentres(ops, colors::kBlack, 2);
      ASSERT_EQ(wells.size(), static_cast<size_t>(c.doses * c.wells));
      for (size_t w = 0; w < wells.size(); ++w) {
        // Wells are drawn dose by dose, so well w belongs to dose w / wellsPerDose.
        EXPECT_EQ(wells[w].X, xAt[w / static_cast<size_t>(c.wells)]);
        EXPECT_TRUE(wells[w].Y >= 5 && wells[w].Y <= 105) << wells[w].Y;
      }

      // Dose labels: left to right in rising dose, the lowest and the highest
      // always among them, none overlapping another or leaving the picture.
      std::vector<const CanvasOp*> labels;
      for (const CanvasOp& op : ops)
        if (op.Kind == CanvasOpKind::TextRectAligned && op.Box.Top == 106) labels.push_back(&op);
      ASSERT_GE(labels.size(), 2u);
      EXPECT_EQ(labels.front()->Text, FormatGeneral(result.Doses.back().Concentration, 15));
      EXPECT_EQ(labels.back()->Text, FormatGeneral(result.Doses.front().Concentration, 15));
      EXPECT_EQ(labels.back()->Align, TextAlign::Right);
      for (size_t i = 0; i < labels.size(); ++i) {
        const Rect span = TextSpan(*labels[i]);
        EXPECT_TRUE(Within(span, kPicture)) << labels[i]->Text;
        if (i > 0) {
          EXPECT_LT(TextSpan(*labels[i - 1]).Right, span.Left) << labels[i]->Text;
        }
      }
      // An inner label stands below its own tick, within one slot of it.
      const int slot = 160 / std::max(c.doses, 4);
      for (size_t i = 1; i + 1 < labels.size(); ++i) {
        const auto dose =
            std::find_if(result.Doses.begin(), result.Doses.end(), [&](const Triplet& t) {
              return FormatGeneral(t.Concentration, 15) == labels[i]->Text;
            });
        ASSERT_NE(dose, result.Doses.end()) << labels[i]->Text;
        const int centre = (labels[i]->Box.Left + labels[i]->Box.Right) / 2;
        EXPECT_LE(std::abs(centre - xAt[static_cast<size_t>(dose - result.Doses.begin())]), slot)
            << labels[i]->Text;
      }
    }
  }
}

TEST(DoseResponseGraph, DoseLabelBoxesSpreadOverTheBand) {
  // Four doses give the fixed design's boxes; fewer keep boxes of that width
  // with the ends at the ends of the band; more share the band evenly.
  const struct Case {
    int doses;
    std::vector<Rect> boxes;  // lowest dose first
  } cases[] = {
      {2, {{20, 106, 60, 126}, {140, 106, 180, 126}}},
      {3, {{20, 106, 60, 126}, {80, 106, 120, 126}, {140, 106, 180, 126}}},
      {4, {{20, 106, 60, 126}, {60, 106, 100, 126}, {100, 106, 140, 126}, {140, 106, 180, 126}}},
      {5,
       {{20, 106, 52, 126},
        {52, 106, 84, 126},
        {84, 106, 116, 126},
        {116, 106, 148, 126},
        {148, 106, 180, 126}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doses);
    // Decades from 10^(doses−1) down to 1: short labels, none dropped.
    CompoundResult result = DilutionSeries(c.doses, 1, 1);
    for (int k = 0; k < c.doses; ++k)
      result.Doses[static_cast<size_t>(k)].Concentration = std::pow(10.0L, c.doses - 1 - k);
    std::vector<Rect> boxes;
    for (const CanvasOp& op : OpsOfKind(Draw(result, DoseScale::Log10, ResponseScale::Linear),
                                        CanvasOpKind::TextRectAligned))
      if (op.Box.Top == 106) boxes.push_back(op.Box);
    EXPECT_EQ(boxes, c.boxes);
  }
}

// On the linear dose axis only the lowest dose, the midpoint and the highest dose are labelled.
// The series runs from 64/2⁹ = 0.125 to 64, giving a midpoint of 32.0625.
TEST(DoseResponseGraph, LongSeriesOnTheLinearDoseScaleKeepsItsThreeLabels) {
  const CompoundResult result = DilutionSeries(10, 2, 64);
  const auto ops = Draw(result, DoseScale::Linear, ResponseScale::Linear);
  std::vector<std::string> labels;
  for (const CanvasOp& op : OpsOfKind(ops, CanvasOpKind::TextRectAligned))
    if (op.Box.Top == 106) labels.push_back(op.Text);
  EXPECT_EQ(labels, (std::vector<std::string>{"0.125", "32.0625", "64"}));
  std::vector<int> xs;
  for (const Point& p : DotCentres(ops, colors::kBlue, 2)) xs.push_back(p.X);
  ASSERT_EQ(xs.size(), 10u);
  EXPECT_EQ(xs.front(), 175);
  EXPECT_EQ(xs.back(), 25);
  EXPECT_EQ(xs[1], 100);  // 25 + 150 · 31.875 / 63.875 = 99.85
}

// A level of 0 marks a failed fit: no curve, level line or "IC" label is drawn, but the wells
// stay.
TEST(DoseResponseGraph, FailedFitDrawsNoCurveAndNoLevelMark) {
  CompoundResult result = MakeResult(CalcMethod::NonlinearRegression, {80, 60, 40, 20}, 0);
  for (const ResponseScale ys : {ResponseScale::Linear, ResponseScale::Probit}) {
    const auto ops = Draw(result, DoseScale::Log10, ys);
    EXPECT_TRUE(OpsOfKind(ops, CanvasOpKind::Polyline).empty());
    EXPECT_TRUE(HorizontalLines(ops, colors::kFuchsia).empty());
    EXPECT_EQ(FindText(ops, "IC"), nullptr);
    EXPECT_EQ(DotCentres(ops, colors::kBlack, 2).size(), 12u);  // the wells stay
  }
}

TEST(DoseResponseGraph, DataAreCutAtThePlotArea) {
  // A regression vertex above the picture and a logit well among the dose
  // labels.
  CompoundResult result = MakeResult(CalcMethod::LinearRegression, {80, 60, 40, 20});
  // A vertex above the picture must be kept as computed and only cut by its clip.
  result.Intercept = 2;  // logit 2 at dose 1: y 36; at dose 1000, 2 + 3·1.6 → y −12
  result.Slope = 1.6L;
  result.Doses[3].WellInhibition = {20, 20, 0.5L};  // logit y 109
  RecordingCanvas canvas(kGraphWidth, kGraphHeight);
  DrawDoseResponseGraph(canvas, result, DoseScale::Log10, ResponseScale::Logit, kFace, true);
  const auto& ops = canvas.Ops();
  const auto lines = OpsOfKind(ops, CanvasOpKind::Polyline);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Points.front(), (Point{175, -12}));
  EXPECT_EQ(lines[0].Clip, (Rect{25, 5, 176, 106}));
  const auto wells = OpsOfKind(ops, CanvasOpKind::Ellipse);
  const auto low = std::find_if(wells.begin(), wells.end(),
                                [](const CanvasOp& op) { return op.Box.Top == 107; });
  ASSERT_NE(low, wells.end());
  // Wells are clipped to the area above the dose labels. A well at y 109 falls entirely below it.
  EXPECT_EQ(low->Clip, (Rect{22, 0, 180, 106}));  // wholly cut away
  // The clip is set per operation, and drawing must leave the canvas itself without a clip.
  EXPECT_FALSE(canvas.ClipRect().has_value());    // the canvas is left without a clip
}

}  // namespace
}  // namespace milvastrin
