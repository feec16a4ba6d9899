// The IC50 methods on a plate map: a ten-dose compound in duplicate whose
// wells lie across two rows, with the controls scattered over the plate. The
// regression numbers are checked against independent fits of the same points.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis/calculation_run.h"
#include "message_recorder.h"

namespace milvastrin {
namespace {

constexpr int kDoses = 10;

// Cells 1.0 in A1, C12, G6 and H3, medium 0.2 in B7 and F1, so a well's
// inhibition is 125 · (1 − A). Dose d (from 0, highest first) is
// 10^(3.6 − 0.4 d), in D(d+1) and E(d+1): on the log10 scale 3.6 .. 0.
struct MapPlate {
  Plate plate;
  PlateLayout layout;
};

// The log10 dose, exactly 0 for the lowest.
Extended LogDoseOf(int d) { return 0.4L * (kDoses - 1 - d); }
Extended DoseOf(int d) { return std::pow(10.0L, LogDoseOf(d)); }

Extended AbsorbanceFor(Extended inhibition) { return 1 - 0.8L * inhibition / 100; }

// inhibition(d, k) gives well k (0 in row D, 1 in row E) of dose d.
MapPlate MakeMapPlate(const std::function<Extended(int d, int k)>& inhibition) {
  MapPlate made;
  made.layout.CellsWells = {{1, 1}, {3, 12}, {7, 6}, {8, 3}};
  made.layout.MediumWells = {{2, 7}, {6, 1}};
  for (const WellPosition& w : made.layout.CellsWells)
    made.plate.At(w.Row, w.Column).Absorbance = 1;
  for (const WellPosition& w : made.layout.MediumWells)
    made.plate.At(w.Row, w.Column).Absorbance = 0.2L;
  CompoundLayout compound;
  compound.Name = "Mapped";
  for (int d = 0; d < kDoses; ++d) {
    DoseGroup group{DoseOf(d), {{4, d + 1}, {5, d + 1}}};
    for (int k = 0; k < 2; ++k)
      made.plate.At(group.Wells[k].Row, group.Wells[k].Column).Absorbance =
          AbsorbanceFor(inhibition(d, k));
    compound.Doses.push_back(group);
  }
  made.layout.Compounds = {compound};
  return made;
}

struct MapRun {
  RunOutput output;
  CompoundResult record;
  std::vector<ReportedMessage> messages;
};

MapRun RunOnMap(MapPlate& map, const CalcSettings& settings) {
  MessageRecorder recorder;
  recorder.Context.Seed = 3;
  recorder.Context.Threads = 1;
  ControlStats controls;
  std::vector<CompoundResult> results;
  MapRun run;
  run.output = RunCalculation(map.plate, settings, map.layout, controls, results, recorder.Context);
  EXPECT_TRUE(run.output.Completed) << run.output.StopError;
  EXPECT_EQ(results.size(), 1u);
  run.record = results.at(0);
  run.messages = recorder.Messages;
  return run;
}

// Φ⁻¹ by Newton's method on erfc, independent of the program's quantile.
long double NormalQuantile(long double p) {
  long double z = 0;
  for (int i = 0; i < 100; ++i) {
    const long double cdf = 0.5L * std::erfc(-z / std::sqrt(2.0L));
    const long double density = std::exp(-z * z / 2) / std::sqrt(2 * 3.14159265358979323846L);
    const long double step = (cdf - p) / density;
    z -= step;
    if (std::fabs(step) < 1e-19L) break;
  }
  return z;
}

long double Probit(long double percent) { return 5 + NormalQuantile(percent / 100); }
long double Logit(long double percent) {
  const long double q = percent / 100;
  return std::log(q / (1 - q));
}

void ExpectRelativelyNear(long double actual, long double expected, long double tolerance) {
  EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
      << "actual " << static_cast<double>(actual) << " expected " << static_cast<double>(expected);
}

TEST(LayoutIC50, LinearRegressionMatchesAnIndependentLeastSquaresFit) {
  struct Case {
    ResponseScale scale;
    long double (*transform)(long double);
    long double target;  // the transformed 50 %
  };
  const Case cases[] = {{ResponseScale::Probit, Probit, 5}, {ResponseScale::Logit, Logit, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.scale));
    // A falling line in log dose with duplicates ±4 apart; the lowest dose
    // gives 0 % (not used), one top well lies below the medium (100 %, not
    // used) and one well is discarded.
    MapPlate map = MakeMapPlate([](int d, int k) -> Extended {
      if (d == kDoses - 1) return 0;
      return 92 - 9.5L * d + (k == 0 ? 4 : -4);
    });
    map.plate.At(4, 1).Absorbance = 0.1L;
    map.plate.At(5, 4).Discarded = true;
    CalcSettings settings;
    settings.Method = CalcMethod::LinearRegression;
    settings.YScale = c.scale;
    settings.XScale = DoseScale::Log10;
    const MapRun run = RunOnMap(map, settings);

    // The used points: in range 0 < I < 100 and not discarded, in point order
    // (D1, E1, D2, E2, ...).
    std::vector<long double> xs, ys;
    for (int d = 0; d < kDoses; ++d) {
      for (int k = 0; k < 2; ++k) {
        const Well& well = map.plate.At(4 + k, d + 1);
        const long double inhibition = 125 * (1 - well.Absorbance);
        if (well.Discarded || !(inhibition > 0 && inhibition < 100)) continue;
        xs.push_back(LogDoseOf(d));
        ys.push_back(c.transform(inhibition));
      }
    }
    ASSERT_EQ(xs.size(), 16u);
    long double mx = 0, my = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
      mx += xs[i];
      my += ys[i];
    }
    mx /= xs.size();
    my /= ys.size();
    long double sxy = 0, sxx = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
      sxy += (xs[i] - mx) * (ys[i] - my);
      sxx += (xs[i] - mx) * (xs[i] - mx);
    }
    const long double slope = sxy / sxx;
    const long double intercept = my - slope * mx;
    const long double x50 = (c.target - intercept) / slope;

    // The program fits in double precision from double abscissae and ordinates.
    constexpr long double kTolerance = 1e-12L;
    EXPECT_EQ(run.record.MethodUsed, static_cast<int>(CalcMethod::LinearRegression));
    ExpectRelativelyNear(run.record.Slope, slope, kTolerance);
    ExpectRelativelyNear(run.record.Intercept, intercept, kTolerance);
    ExpectRelativelyNear(run.record.X50, x50, kTolerance);
    ExpectRelativelyNear(run.record.IC50, std::pow(10.0L, x50), kTolerance);
    // Highest dose first, each group row-major; the discarded E4 is point 8.
    for (size_t p = 0; p < 2 * kDoses; ++p) {
      EXPECT_EQ(run.record.Points[p].Concentration, DoseOf(static_cast<int>(p / 2)));
      EXPECT_EQ(run.record.PointUsed[p], p != 7);
    }
  }
}

TEST(LayoutIC50, TwoPointSkipsAFlatPairInsideTheBand) {
  // Dose means 100 (left out), 90, 80, 51, 49, 70, 40, 20, 10, 0 (left out):
  // (51, 49) falls through 50 inside 48..52 and is skipped; (70, 40) is used.
  const Extended means[kDoses] = {100, 90, 80, 51, 49, 70, 40, 20, 10, 0};
  struct Case {
    ResponseScale scale;
    long double (*transform)(long double);
  };
  const Case cases[] = {{ResponseScale::Linear, [](long double p) { return p; }},
                        {ResponseScale::Logit, Logit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.scale));
    MapPlate map = MakeMapPlate([&](int d, int k) { return means[d] + (k == 0 ? 0.5L : -0.5L); });
    // Below the medium: the group's inhibition is clamped to 100.
    map.plate.At(4, 1).Absorbance = map.plate.At(5, 1).Absorbance = 0.1L;
    CalcSettings settings;
    settings.Method = CalcMethod::TwoPoint;
    settings.YScale = c.scale;
    settings.XScale = DoseScale::Log10;
    const MapRun run = RunOnMap(map, settings);

    const long double f = (c.transform(50) - c.transform(40)) / (c.transform(70) - c.transform(40));
    const long double high = LogDoseOf(5);
    const long double low = LogDoseOf(6);
    ExpectRelativelyNear(run.record.IC50, std::pow(10.0L, low + (high - low) * f), 1e-12L);
  }
}

// The Hill curve on the log10 dose scale (hill3), or on the dose itself with
// log10 EC50 half (hill4), bottom included; x is the log10 dose.
struct Curve {
  long double bottom, top, half, slope;
  bool onDose = false;
  long double At(long double x) const {
    if (onDose) return bottom + (top - bottom) / (1 + std::pow(10.0L, slope * (half - x)));
    return x == 0 ? bottom : bottom + (top - bottom) / (1 + std::pow(half / x, slope));
  }
  long double DoseAt(long double level) const {
    const long double ratio = (top - bottom) / (level - bottom) - 1;
    if (onDose) return half - std::log10(ratio) / slope;
    return half / std::pow(ratio, 1 / slope);
  }
};

TEST(LayoutIC50, NonlinearRecoversNoiseFreeCurves) {
  struct Case {
    const char* label;
    CurveModel model;
    Curve curve;
    int icType;
    long double level;  // of the IC50
  };
  const Case cases[] = {
      {"hill3", CurveModel::Hill3, {0, 95, 1.8L, 1.4L}, 0, 50},
      {"hill4 absolute", CurveModel::Hill4, {12, 88, 1.6L, 1.7L, true}, 0, 50},
      {"hill4 relative", CurveModel::Hill4, {12, 88, 1.6L, 1.7L, true}, 1, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MapPlate map = MakeMapPlate([&](int d, int) { return c.curve.At(LogDoseOf(d)); });
    CalcSettings settings;
    settings.Method = CalcMethod::NonlinearRegression;
    settings.Model = c.model;
    settings.ICType = c.icType;
    const MapRun run = RunOnMap(map, settings);
    EXPECT_TRUE(run.messages.empty());
    const CompoundResult& record = run.record;

    // The simplex of hill3 stops at a parameter tolerance of 1e-4.
    EXPECT_NEAR(static_cast<double>(record.Imax), static_cast<double>(c.curve.top), 1e-2);
    EXPECT_NEAR(static_cast<double>(record.Bottom), static_cast<double>(c.curve.bottom), 1e-2);
    EXPECT_NEAR(static_cast<double>(record.FitR2), 1, 1e-8);
    // Absolute: where the curve reaches 50; relative: halfway between bottom
    // and top, the half-effect dose.
    const long double x50 = c.icType == 0 ? c.curve.DoseAt(c.level) : c.curve.half;
    EXPECT_NEAR(static_cast<double>(record.X50), static_cast<double>(x50), 1e-3);
    ExpectRelativelyNear(record.IC50, std::pow(10.0L, x50), 3e-3L);
    // Top, bottom, half-effect dose and slope together: the fitted curve
    // lies on the true one over the whole dose range (percent points).
    ASSERT_TRUE(record.CurveFitted);
    EXPECT_EQ(static_cast<double>(record.CurveX.back()), 3.6);
    for (size_t k = 0; k < kCurvePoints; ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(static_cast<double>(record.CurveY[k]),
                  static_cast<double>(c.curve.At(record.CurveX[k])), 1e-2);
    }
  }
}

}  // namespace
}  // namespace milvastrin
