#include "analysis/dose_curve_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "analysis/table_fit.h"

namespace milvastrin {
namespace {

// An independent reference: for a fixed log10 EC50 and slope the best bottom
// and top within their box are a bounded linear least squares (inside, or on
// one of the four edges); that profile is searched over a dense grid and
// polished by zooming into its best points.
struct Reference {
  std::vector<double> d, y;
  DoseCurveBounds b;

  // Σ(y − b0 − (b1 − b0)·g)², in long double, with g = 1 / (1 + (EC50/d)^s).
  long double Profile(long double v, long double s, long double& b0, long double& b1) const {
    long double saa = 0, sac = 0, scc = 0, say = 0, scy = 0, syy = 0;
    for (size_t i = 0; i < d.size(); ++i) {
      const long double g =
          d[i] == 0 ? 0
                    : 1 / (1 + std::exp(s * (v * std::log(10.0L) -
                                             std::log(static_cast<long double>(d[i])))));
      const long double a = 1 - g;
      saa += a * a, sac += a * g, scc += g * g, say += a * y[i], scy += g * y[i],
          syy += y[i] * y[i];
    }
    const auto rss = [&](long double p, long double q) {
      return syy - 2 * p * say - 2 * q * scy + p * p * saa + 2 * p * q * sac + q * q * scc;
    };
    const auto clampTop = [&](long double q) {
      return std::clamp(q, static_cast<long double>(b.TopLow), static_cast<long double>(b.TopHigh));
    };
    const auto clampBottom = [&](long double p) {
      return std::clamp(p, static_cast<long double>(b.BottomLow),
                        static_cast<long double>(b.BottomHigh));
    };
    std::vector<std::array<long double, 2>> tries;
    const long double det = saa * scc - sac * sac;
    if (det > 0) tries.push_back({(say * scc - scy * sac) / det, (scy * saa - say * sac) / det});
    for (const long double p : {b.BottomLow, b.BottomHigh})
      tries.push_back({p, scc > 0 ? clampTop((scy - p * sac) / scc) : clampTop(p)});
    for (const long double q : {b.TopLow, b.TopHigh})
      tries.push_back({saa > 0 ? clampBottom((say - q * sac) / saa) : clampBottom(q), q});
    long double best = std::numeric_limits<long double>::infinity();
    for (const auto& t : tries) {
      if (t[0] < b.BottomLow || t[0] > b.BottomHigh || t[1] < b.TopLow || t[1] > b.TopHigh)
        continue;
      if (!b.WithBottom && t[0] != b.BottomLow) continue;
      const long double r = rss(t[0], t[1]);
      if (r < best) best = r, b0 = t[0], b1 = t[1];
    }
    return best;
  }

  DoseCurveFit Fit() const {
    const long double vLow = std::log10(b.EC50Low), vHigh = std::log10(b.EC50High);
    const long double sLow = std::log10(b.SlopeLow), sHigh = std::log10(b.SlopeHigh);
    struct Point {
      long double v, ls, rss;
    };
    std::vector<Point> grid;
    long double b0 = 0, b1 = 0;
    for (int i = 0; i <= 120; ++i)
      for (int j = 0; j <= 40; ++j) {
        const long double v = vLow + (vHigh - vLow) * i / 120, ls = sLow + (sHigh - sLow) * j / 40;
        grid.push_back({v, ls, Profile(v, std::pow(10.0L, ls), b0, b1)});
      }
    std::sort(grid.begin(), grid.end(),
              [](const Point& a, const Point& c) { return a.rss < c.rss; });
    // Each of the best grid points is zoomed into: a 5 × 5 grid around it,
    // recentred on its best point, halving its spacing when the centre stays best.
    Point best = grid.front();
    for (size_t k = 0; k < 12; ++k) {
      Point p = grid[k];
      long double hv = (vHigh - vLow) / 120, hs = (sHigh - sLow) / 40;
      for (int round = 0; round < 400 && hv > 1e-13L; ++round) {
        Point centre = p;
        for (int i = -2; i <= 2; ++i)
          for (int j = -2; j <= 2; ++j) {
            const long double v = std::clamp(centre.v + i * hv, vLow, vHigh);
            const long double ls = std::clamp(centre.ls + j * hs, sLow, sHigh);
            const long double r = Profile(v, std::pow(10.0L, ls), b0, b1);
            if (r < p.rss) p = {v, ls, r};
          }
        if (p.v == centre.v && p.ls == centre.ls) hv /= 2, hs /= 2;
      }
      if (p.rss < best.rss) best = p;
    }
    DoseCurveFit fit;
    fit.Ok = true;
    fit.RSS = static_cast<double>(Profile(best.v, std::pow(10.0L, best.ls), b0, b1));
    fit.Curve = {static_cast<double>(b0), static_cast<double>(b1),
                 static_cast<double>(std::pow(10.0L, best.v)),
                 static_cast<double>(std::pow(10.0L, best.ls))};
    return fit;
  }
};

struct Simulated {
  const char* name;
  DoseCurve truth;
  double noise;
  bool withBottom = true;
  // The data fix the curve near level 50 (not a partial curve whose top and
  // EC50 trade off at an equal sum of squares).
  bool determined = true;
};

// Eight half-log doses 0.03..100 in triplicate, with normal noise.
void Simulate(const Simulated& c, unsigned seed, std::vector<double>& doses,
              std::vector<double>& responses) {
  std::mt19937 generator(seed);
  std::normal_distribution<double> noise(0, c.noise);
  const std::array<double, 8> levels{100, 30, 10, 3, 1, 0.3, 0.1, 0.03};
  doses.clear();
  responses.clear();
  for (const double d : levels)
    for (int k = 0; k < 3; ++k) {
      doses.push_back(d);
      responses.push_back(DoseCurveValue(c.truth, d) + noise(generator));
    }
}

const Simulated kCompounds[] = {
    {"both plateaus", {2, 95, 1, 1.2}, 4},
    {"both plateaus, noisy", {5, 90, 2, 0.8}, 15},
    {"partial, rising at the top doses", {0, 100, 300, 1.5}, 5, true, false},
    {"partial, steep at the top", {3, 100, 60, 3}, 5, true, false},
    {"top below 50 %", {0, 35, 2, 1}, 4},
    {"flat", {3, 3, 1, 1}, 5},
    {"step between two doses", {1, 97, 0.5, 30}, 2},
    {"stimulation then inhibition", {-30, 90, 5, 1}, 5},
    {"stimulation only", {20, 0, 3, 1.5}, 5},
    {"overshoot above 100 %", {0, 125, 1, 2}, 5},
    {"no bottom, both plateaus", {0, 92, 1.5, 1.1}, 4, false},
    {"no bottom, partial", {0, 100, 200, 1.3}, 4, false, false},
    {"flat near zero", {0.5, 0.5, 1, 1}, 2},
    {"flat, noisy", {10, 10, 1, 1}, 8},
    {"inactive, drifting down", {12, 2, 3, 0.7}, 3},
    {"step between the lowest doses", {2, 98, 0.05, 40}, 1.5},
    {"step between the highest doses", {2, 98, 50, 40}, 1.5},
    {"low top", {0, 20, 1, 1.5}, 2},
    {"stimulation rising with the dose", {0, -40, 1, 1.2}, 4},
};

DoseCurveBounds BoundsFor(const Simulated& c, const std::vector<double>& doses) {
  DoseCurveBounds b = PlateHill4Bounds(doses);
  if (!c.withBottom) {
    b.WithBottom = false;
    b.BottomLow = b.BottomHigh = 0;
  }
  return b;
}

// A dense grid search of many seconds: in the suite of slow reference searches.
TEST(SlowReferenceSearch, DoseCurveFitReachesTheOptimumOfAnIndependentSearch) {
  for (const Simulated& c : kCompounds)
    for (const unsigned seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      std::vector<double> doses, responses;
      Simulate(c, seed, doses, responses);
      const DoseCurveBounds bounds = BoundsFor(c, doses);
      const DoseCurveFit fit = FitDoseCurve(doses, responses, bounds);
      const DoseCurveFit reference = Reference{doses, responses, bounds}.Fit();
      ASSERT_TRUE(fit.Ok);
      // Our sum of squares, recomputed here, is never above the reference's.
      long double rss = 0;
      for (size_t i = 0; i < doses.size(); ++i) {
        const long double r = DoseCurveValue(fit.Curve, doses[i]) - responses[i];
        rss += r * r;
      }
      EXPECT_NEAR(fit.RSS, static_cast<double>(rss), 1e-9 * fit.RSS);
      EXPECT_LE(fit.RSS, reference.RSS * (1 + 1e-6));
      EXPECT_EQ(fit.Df, static_cast<int>(doses.size()) - (c.withBottom ? 4 : 3));
      // Where top and EC50 trade off along a long valley the reference may stop
      // short of it; elsewhere both reach the same optimum.
      if (!c.determined) continue;
      EXPECT_NEAR(fit.RSS, reference.RSS, 1e-6 * reference.RSS);

      // The same verdict at level 50, and the same dose where there is one.
      const CurveLevelDose ours = DoseAtLevel(fit.Curve, 50, doses, bounds.SlopeHigh);
      const CurveLevelDose theirs = DoseAtLevel(reference.Curve, 50, doses, bounds.SlopeHigh);
      EXPECT_EQ(ours.Beyond, theirs.Beyond);
      ASSERT_EQ(ours.Dose.has_value(), theirs.Dose.has_value());
      if (ours.Dose && !ours.Between) {
        EXPECT_NEAR(*ours.Dose, *theirs.Dose, 1e-3 * *theirs.Dose);
      }
    }
}

// Random compounds of the shapes where a fit most easily stops short: flat,
// stimulating, stepped, low-topped and inactive curves drifting down, at
// 4–12 doses 2- to 10-fold apart in 1–3 replicates. Compound k is drawn from
// seed 1000 + k; the numbers listed include every one of 240 where starts
// without the flat and step ones stopped above the optimum (by up to 5 %).
TEST(DoseCurveFit, HardShapesReachTheOptimumOfAnIndependentSearch) {
  for (const int k : {17, 25, 120, 122, 141, 151, 169, 205, 219, 222, 3, 58, 94}) {
    SCOPED_TRACE("compound " + std::to_string(k));
    std::mt19937 g(static_cast<unsigned>(1000 + k));
    std::uniform_real_distribution<double> u(0, 1);
    const int doseCount = 4 + static_cast<int>(u(g) * 9);
    int replicates = 1 + static_cast<int>(u(g) * 3);
    if (doseCount * replicates < 5) replicates = 2;
    const double ratio = std::array<double, 4>{2, 3, 3.16, 10}[static_cast<size_t>(u(g) * 4) % 4];
    const double sd = 1 + 8 * u(g);
    const double mid = std::pow(ratio, (doseCount - 1) * u(g)) * 0.01;
    DoseCurve truth;
    switch (k % 6) {
      case 0:  // flat near 0
        truth = {0, 2 * u(g), mid, 1};
        break;
      case 1:  // flat
        truth = {10 * u(g), 10 * u(g), mid, 1};
        break;
      case 2:  // stimulation
        truth = {-30 * u(g), 0, mid, 1 + u(g)};
        break;
      case 3:  // step
        truth = {0, 100, mid, 15 + 10 * u(g)};
        break;
      case 4:  // low top
        truth = {0, 20 + 25 * u(g), mid, 1 + 2 * u(g)};
        break;
      default:  // inactive, drifting down
        truth = {5 + 10 * u(g), 5 * u(g), mid, 0.5 + u(g)};
    }
    std::normal_distribution<double> noise(0, sd);
    std::vector<double> doses, responses;
    for (int i = 0; i < doseCount; ++i)
      for (int r = 0; r < replicates; ++r) {
        doses.push_back(0.01 * std::pow(ratio, i));
        responses.push_back(DoseCurveValue(truth, doses.back()) + noise(g));
      }
    const DoseCurveBounds bounds = PlateHill4Bounds(doses);
    const DoseCurveFit fit = FitDoseCurve(doses, responses, bounds);
    const DoseCurveFit reference = Reference{doses, responses, bounds}.Fit();
    ASSERT_TRUE(fit.Ok);
    EXPECT_LE(fit.RSS, reference.RSS * (1 + 1e-6));
  }
}

// fit's bounds (bottom and top within the responses' widened range) reach
// the independent optimum too, flat and stepped series included.
TEST(DoseCurveFit, TableBoundsReachTheOptimumOfAnIndependentSearch) {
  for (const Simulated& c : kCompounds) {
    SCOPED_TRACE(c.name);
    std::vector<double> doses, responses;
    Simulate(c, 7, doses, responses);
    const DoseCurveBounds bounds = TableFitBounds(doses, responses, c.withBottom);
    const DoseCurveFit fit = FitDoseCurve(doses, responses, bounds);
    const DoseCurveFit reference = Reference{doses, responses, bounds}.Fit();
    ASSERT_TRUE(fit.Ok);
    EXPECT_LE(fit.RSS, reference.RSS * (1 + 1e-6));
  }
}

// Doses × 10^k: EC50, the level's dose, its interval and the doses around a
// step all × 10^k, the sum of squares the same.
TEST(DoseCurveFit, ScalesExactlyWithTheDoseUnit) {
  for (const Simulated& c : kCompounds)
    for (const int k : {-9, -3, 3, 6}) {
      SCOPED_TRACE(std::string(c.name) + ", 10^" + std::to_string(k));
      const double unit = std::pow(10.0, k);
      std::vector<double> doses, responses;
      Simulate(c, 5, doses, responses);
      std::vector<double> scaled = doses;
      for (double& d : scaled) d *= unit;
      const DoseCurveFit fit = FitDoseCurve(doses, responses, BoundsFor(c, doses));
      const DoseCurveFit other = FitDoseCurve(scaled, responses, BoundsFor(c, scaled));
      const auto expectScaled = [&](double ours, double theirs) {
        EXPECT_NEAR(theirs, unit * ours, 1e-9 * unit * ours);
      };
      expectScaled(fit.Curve.EC50, other.Curve.EC50);
      EXPECT_NEAR(other.RSS, fit.RSS, 1e-9 * fit.RSS + 1e-300);
      EXPECT_NEAR(other.Curve.Slope, fit.Curve.Slope, 1e-9 * fit.Curve.Slope);
      const CurveLevelDose level = DoseAtLevel(fit.Curve, 50, doses, 20);
      const CurveLevelDose levelOther = DoseAtLevel(other.Curve, 50, scaled, 20);
      EXPECT_EQ(level.Beyond, levelOther.Beyond);
      ASSERT_EQ(level.Dose.has_value(), levelOther.Dose.has_value());
      if (level.Dose) expectScaled(*level.Dose, *levelOther.Dose);
      ASSERT_EQ(level.Between.has_value(), levelOther.Between.has_value());
      if (level.Between) {
        expectScaled((*level.Between)[0], (*levelOther.Between)[0]);
        expectScaled((*level.Between)[1], (*levelOther.Between)[1]);
      }
      const auto interval = LevelDoseInterval(fit, 50, false);
      const auto intervalOther = LevelDoseInterval(other, 50, false);
      ASSERT_EQ(interval.has_value(), intervalOther.has_value());
      if (interval) {
        expectScaled((*interval)[0], (*intervalOther)[0]);
        expectScaled((*interval)[1], (*intervalOther)[1]);
      }
    }
}

TEST(DoseAtLevel, SaysWhereTheCurveDoesNotCross) {
  const std::vector<double> doses{0.1, 1, 10, 100};
  struct Case {
    const char* name;
    DoseCurve curve;
    double level;
    std::optional<double> dose;
    IC50Beyond beyond;
  };
  // The side follows where the curve lies against the level at the tested
  // doses (below everywhere: not yet reached; above everywhere: already
  // passed), whichever way the curve runs.
  const Case cases[] = {
      {"crossing inside", {0, 100, 5, 1}, 50, 5, IC50Beyond::None},
      {"crossing within ten times the highest", {0, 100, 900, 1}, 50, 900, IC50Beyond::None},
      {"rising, crossing past ten times the highest",
       {0, 100, 1500, 1},
       50,
       {},
       IC50Beyond::Highest},
      {"rising, crossing below a tenth of the lowest",
       {0, 100, 0.005, 1},
       50,
       {},
       IC50Beyond::Lowest},
      {"rising, top below the level", {0, 40, 1, 1}, 50, {}, IC50Beyond::Highest},
      {"rising, bottom above the level", {60, 100, 1, 1}, 50, {}, IC50Beyond::Lowest},
      {"falling, below the level", {15, 0, 3, 0.8}, 50, {}, IC50Beyond::Highest},
      {"falling, slightly, below the level", {8, 6, 1, 1}, 50, {}, IC50Beyond::Highest},
      {"falling, above the level", {90, 60, 1, 1}, 50, {}, IC50Beyond::Lowest},
      {"falling, crossing below a tenth of the lowest",
       {100, 0, 0.005, 1},
       50,
       {},
       IC50Beyond::Highest},
      {"falling, crossing past ten times the highest",
       {100, 0, 1500, 1},
       50,
       {},
       IC50Beyond::Lowest},
      {"falling curve crossing", {100, 0, 2, 1}, 50, 2, IC50Beyond::None},
      {"flat, relative level on it", {30, 30, 1, 1}, 30, {}, IC50Beyond::Highest},
      {"flat below the level", {30, 30, 1, 1}, 50, {}, IC50Beyond::Highest},
      {"flat above the level", {70, 70, 1, 1}, 50, {}, IC50Beyond::Lowest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CurveLevelDose level = DoseAtLevel(c.curve, c.level, doses, 20);
    EXPECT_EQ(level.Beyond, c.beyond);
    ASSERT_EQ(level.Dose.has_value(), c.dose.has_value());
    if (c.dose) {
      EXPECT_NEAR(*level.Dose, *c.dose, 1e-12 * *c.dose);
    }
    EXPECT_FALSE(level.Between.has_value());
  }

  // A step: inside the doses it lies between two of them; past them it is
  // beyond, on the side where the curve lies.
  const CurveLevelDose step = DoseAtLevel({0, 100, 3, 20}, 50, doses, 20);
  ASSERT_TRUE(step.Between.has_value());
  EXPECT_EQ(*step.Between, (std::array<double, 2>{1, 10}));
  EXPECT_EQ(DoseAtLevel({0, 100, 300, 20}, 50, doses, 20).Beyond, IC50Beyond::Highest);
  EXPECT_EQ(DoseAtLevel({0, 100, 0.05, 20}, 50, doses, 20).Beyond, IC50Beyond::Lowest);
  EXPECT_EQ(DoseAtLevel({100, 0, 300, 20}, 50, doses, 20).Beyond, IC50Beyond::Lowest);
  EXPECT_EQ(DoseAtLevel({100, 0, 0.05, 20}, 50, doses, 20).Beyond, IC50Beyond::Highest);
  // Only the slope on its bound makes a step.
  EXPECT_FALSE(DoseAtLevel({0, 100, 3, 19.99}, 50, doses, 20).Between.has_value());
}

// Inactive compounds of a screen: inhibitions of 0–15 % that drift slightly
// down as the dose rises never reach 50 %, and are beyond the highest dose,
// never more potent than every dose.
TEST(DoseCurveFit, InactiveCompoundsDriftingDownAreBeyondTheHighestDose) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> start(5, 15), drop(0.5, 8);
    std::normal_distribution<double> noise(0, 2);
    const double high = start(generator);
    const DoseCurve truth{high, high - drop(generator), 1, 0.8};
    std::vector<double> doses, responses;
    for (int d = 0; d < 8; ++d)
      for (int r = 0; r < 2; ++r) {
        doses.push_back(0.01 * std::pow(3.0, d));
        responses.push_back(DoseCurveValue(truth, doses.back()) + noise(generator));
      }
    const DoseCurveBounds bounds = PlateHill4Bounds(doses);
    const DoseCurveFit fit = FitDoseCurve(doses, responses, bounds);
    ASSERT_TRUE(fit.Ok);
    const CurveLevelDose level = DoseAtLevel(fit.Curve, 50, doses, bounds.SlopeHigh);
    EXPECT_FALSE(level.Dose.has_value());
    EXPECT_EQ(level.Beyond, IC50Beyond::Highest);
  }
}

// A step is decided by the sum of squares along the slope: when the data
// cannot tell the best curve from one with the slope on its bound, the fit
// is that step, and the level lies between the two doses around it.
TEST(DoseCurveFit, StepsAreDecidedByTheSumOfSquaresAtTheSlopeBound) {
  struct Case {
    const char* name;
    std::vector<double> responses;  // at doses 0.01, 0.1, 1, 10, 100 in duplicate
    bool step;
    std::array<double, 2> between;
  };
  const Case cases[] = {
      {"clean step", {1, 2, 0, 1, 99, 98, 100, 99, 101, 100}, true, {0.1, 1}},
      {"noisy step", {2, 0, 1, 3, 0, 2, 99, 97, 100, 98}, true, {1, 10}},
      {"falling step", {100, 99, 98, 101, 99, 100, 2, 0, 1, 1}, true, {1, 10}},
      {"gradual curve", {2, 1, 10, 12, 50, 48, 88, 90, 98, 99}, false, {}},
  };
  const std::vector<double> doses{0.01, 0.01, 0.1, 0.1, 1, 1, 10, 10, 100, 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DoseCurveBounds bounds = PlateHill4Bounds(doses);
    const DoseCurveFit fit = FitDoseCurve(doses, c.responses, bounds);
    ASSERT_TRUE(fit.Ok);
    const CurveLevelDose level = DoseAtLevel(fit.Curve, 50, doses, bounds.SlopeHigh);
    ASSERT_TRUE(level.Dose.has_value());
    EXPECT_EQ(fit.Curve.Slope == bounds.SlopeHigh, c.step);
    ASSERT_EQ(level.Between.has_value(), c.step);
    if (c.step) {
      EXPECT_EQ(*level.Between, c.between);
    }
  }
}

TEST(DoseCurveFit, RefusesDosesItCannotFit) {
  const DoseCurveBounds bounds = PlateHill4Bounds(std::vector<double>{1, 10});
  struct Case {
    const char* name;
    std::vector<double> doses, responses;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"one positive dose", {0, 0, 5, 5}, {1, 2, 3, 4}},
      {"negative dose", {-1, 1, 10, 10}, {1, 2, 3, 4}},
      {"NaN response", {1, 1, 10, 10}, {1, nan, 3, 4}},
      {"sizes differ", {1, 10, 10}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(FitDoseCurve(c.doses, c.responses, bounds).Ok);
  }
}

}  // namespace
}  // namespace milvastrin
