#include "output/growth_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "output/dose_response_graph.h"
#include "recording_canvas.h"

namespace milvastrin {
namespace {

constexpr Rgb kFace{240, 240, 240};

// Doses 100, 10, 1, 0.1 (the record's order, highest first) and their values.
struct Fixture {
  CompoundResult record;
  GrowthMetrics growth;
};

Fixture MakeFixture(std::vector<std::optional<double>> pg, std::vector<std::optional<double>> gr) {
  Fixture f;
  const Extended doses[] = {100, 10, 1, 0.1L};
  for (size_t k = 0; k < 4; ++k) f.record.Doses[k].Concentration = doses[k];
  f.growth.PG = std::move(pg);
  f.growth.GR = std::move(gr);
  return f;
}

std::vector<CanvasOp> Draw(const Fixture& f, GrowthGraphKind kind,
                           DoseScale scale = DoseScale::Log10) {
  RecordingCanvas canvas(kGraphWidth, kGraphHeight);
  DrawGrowthGraph(canvas, f.record, f.growth, kind, scale, kFace);
  return canvas.Ops();
}

// The plot's rows run from 105 (the range's low end) up to 5 (its high end).
int ExpectedY(double value, double low, double high) {
  return static_cast<int>(std::lround(105 - (value - low) / (high - low) * 100));
}

std::vector<int> LevelLines(const std::vector<CanvasOp>& ops) {
  std::vector<int> ys;
  for (const CanvasOp& op : OpsOfKind(ops, CanvasOpKind::Line))
    if (op.Pen.Color == colors::kFuchsia) {
      EXPECT_EQ(op.Pen.Style, PenStyle::Dot);
      EXPECT_EQ(op.Box.Top, op.Box.Bottom);
      EXPECT_EQ(op.Box.Left, 25);
      EXPECT_EQ(op.Box.Right, 175);
      ys.push_back(op.Box.Top);
    }
  return ys;
}

std::vector<Point> DotCentres(const std::vector<CanvasOp>& ops, Rgb fill) {
  std::vector<Point> centres;
  for (const CanvasOp& op : OpsOfKind(ops, CanvasOpKind::Ellipse))
    if (op.Brush.Color == fill)
      centres.push_back({(op.Box.Left + op.Box.Right) / 2, (op.Box.Top + op.Box.Bottom) / 2});
  return centres;
}

// Levels, points and the doses found at the levels, on the range the values
// need: ±100 (±1 for GR), widened by steps of the levels.
TEST(GrowthGraph, LevelsPointsAndFoundDosesOnTheValuesRange) {
  struct Case {
    GrowthGraphKind kind;
    std::vector<std::optional<double>> values;  // highest dose first
    double low, high;
    std::vector<double> levels;
  };
  const Case cases[] = {
      {GrowthGraphKind::PercentGrowth, {-96.08, -89.69, 75.56, 99.9}, -100, 100, {50, 0, -50}},
      {GrowthGraphKind::PercentGrowth, {-20, 60, 130, 104}, -100, 150, {50, 0, -50}},
      {GrowthGraphKind::GRValues, {-0.8063, -0.6836, 0.8062, 0.9992}, -1, 1, {0.5, 0}},
      {GrowthGraphKind::GRValues, {-1.2, 0.1, 0.9, 1.7}, -1.5, 2, {0.5, 0}},
  };
  for (const Case& c : cases) {
    Fixture f = c.kind == GrowthGraphKind::PercentGrowth ? MakeFixture(c.values, {})
                                                         : MakeFixture({}, c.values);
    f.growth.GI50.Dose = 1.428;
    f.growth.GR50.Dose = 1.758;
    const std::vector<CanvasOp> ops = Draw(f, c.kind);
    std::vector<int> expected;
    for (const double level : c.levels) expected.push_back(ExpectedY(level, c.low, c.high));
    EXPECT_EQ(LevelLines(ops), expected);

    // Doses 0.1 .. 100 over x 25 .. 175 on log10 dose, lowest first.
    const int xs[] = {175, 125, 75, 25};
    std::vector<Point> points;
    for (int k = 3; k >= 0; --k)
      points.push_back({xs[k], ExpectedY(*c.values[size_t(k)], c.low, c.high)});
    EXPECT_EQ(DotCentres(ops, colors::kBlue), points);

    const double found = c.kind == GrowthGraphKind::PercentGrowth ? 1.428 : 1.758;
    const double level = c.levels.front();
    const Point mark{static_cast<int>(std::lround(75 + 50 * std::log10(found))),
                     ExpectedY(level, c.low, c.high)};
    EXPECT_EQ(DotCentres(ops, colors::kGreen), std::vector<Point>{mark});
    EXPECT_NE(FindText(ops, "0.1"), nullptr);
    EXPECT_NE(FindText(ops, "100"), nullptr);
  }
}

// On a canvas of larger type "-100" still fits whole in the picture, left of
// the frame as far as it can.
TEST(GrowthGraph, ResponseLabelsStayWholeInThePicture) {
  const Fixture f = MakeFixture({-96.0, -89.7, 75.6, 99.9}, {});
  RecordingCanvas canvas(kGraphWidth, kGraphHeight, 1.5);
  DrawGrowthGraph(canvas, f.record, f.growth, GrowthGraphKind::PercentGrowth, DoseScale::Log10,
                  kFace);
  const CanvasOp* low = FindText(canvas.Ops(), "-100");
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->Box.Left, 0);
  // 0.6 em a character at 1.5 pixels a point.
  const int width = static_cast<int>(4 * 0.6 * low->Font.Size * 1.5);
  EXPECT_GE(low->Box.Right - low->Box.Left, width);
  EXPECT_LT(low->Font.Size, 8);
  EXPECT_EQ(FindText(canvas.Ops(), "50")->Font.Size, 8);
}

// Undefined values, and doses without a place on the log axis, are left out.
TEST(GrowthGraph, LeavesOutUndefinedValuesAndDosesOfZero) {
  Fixture f = MakeFixture({}, {-0.5, std::nullopt, 0.4, 0.9});
  f.record.Doses[3].Concentration = 0;
  const std::vector<Point> dots = DotCentres(Draw(f, GrowthGraphKind::GRValues), colors::kBlue);
  // Doses 1 and 100 at the axis's ends.
  EXPECT_EQ(dots, (std::vector<Point>{{25, ExpectedY(0.4, -1, 1)}, {175, ExpectedY(-0.5, -1, 1)}}));
}

// The fitted GR curve follows the sigmoid; a flat fit is a line at GRinf.
TEST(GrowthGraph, FittedGRCurve) {
  Fixture f = MakeFixture({}, {-0.8, -0.7, 0.8, 1.0});
  f.growth.GRFit = "sigmoid";
  f.growth.GRinf = -0.807;
  f.growth.GEC50.Dose = 2.807;
  f.growth.HGR = 2.05;
  std::vector<CanvasOp> curves;
  for (const CanvasOp& op : OpsOfKind(Draw(f, GrowthGraphKind::GRValues), CanvasOpKind::Polyline))
    if (op.Pen.Color == colors::kRed) curves.push_back(op);
  ASSERT_EQ(curves.size(), 1u);
  for (const Point& p : curves[0].Points) {
    const double dose = std::pow(10.0, -1 + (p.X - 25) / 50.0);
    const double gr = -0.807 + 1.807 / (1 + std::pow(dose / 2.807, 2.05));
    EXPECT_NEAR(p.Y, 105 - (gr + 1) * 50, 0.5 + 1e-9) << p.X;
  }
  EXPECT_EQ(curves[0].Points.front().X, 25);
  EXPECT_EQ(curves[0].Points.back().X, 175);

  f.growth.GRFit = "flat";
  f.growth.GRinf = 0.2;
  std::vector<int> flat;
  for (const CanvasOp& op : OpsOfKind(Draw(f, GrowthGraphKind::GRValues), CanvasOpKind::Line))
    if (op.Pen.Color == colors::kRed) flat.push_back(op.Box.Top);
  EXPECT_EQ(flat, std::vector<int>{ExpectedY(0.2, -1, 1)});
}

}  // namespace
}  // namespace milvastrin
