#include "analysis/dose_curve_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "analysis/logistic.h"
#include "numeric/bounded_least_squares.h"
#include "numeric/special_functions.h"

namespace milvastrin {

namespace {

// The fit works in u = ln(EC50 / highest dose) and z = ln(dose / highest
// dose): the problem is then the same, bit for bit up to rounding of the
// ratios, whatever the dose unit, and EC50's scale matches the others'.
struct Scaled {
  std::vector<double> Z;  // −inf for dose 0
  std::vector<double> Y;
  double Reference = 1;  // the highest dose
  double Lowest = 0;     // the lowest positive dose
};

std::optional<Scaled> ScaleDoses(std::span<const double> doses, std::span<const double> responses) {
  if (doses.size() != responses.size()) return std::nullopt;
  Scaled s;
  double highest = 0;
  double lowest = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < doses.size(); ++i) {
    if (!(doses[i] >= 0) || !std::isfinite(doses[i]) || !std::isfinite(responses[i]))
      return std::nullopt;
    if (doses[i] > 0) {
      highest = std::max(highest, doses[i]);
      lowest = std::min(lowest, doses[i]);
    }
  }
  if (!(highest > lowest)) return std::nullopt;
  s.Reference = highest;
  s.Lowest = lowest;
  for (size_t i = 0; i < doses.size(); ++i) {
    s.Z.push_back(doses[i] > 0 ? std::log(doses[i] / highest)
                               : -std::numeric_limits<double>::infinity());
    s.Y.push_back(responses[i]);
  }
  return s;
}

// Parameters as fitted: those of (bottom, top, u, slope) whose bounds leave
// room, in that order; a parameter with equal bounds (or the bottom without
// one) is held at its low bound.
struct Layout {
  std::array<bool, 4> Free{true, true, true, true};
  std::array<double, 4> Held{};
  size_t Count() const { return static_cast<size_t>(std::count(Free.begin(), Free.end(), true)); }
  BoundedParams Pack(double b0, double b1, double u, double s) const {
    const std::array<double, 4> all{b0, b1, u, s};
    BoundedParams q{};
    size_t k = 0;
    for (size_t j = 0; j < 4; ++j)
      if (Free[j]) q[k++] = all[j];
    return q;
  }
  void Unpack(const BoundedParams& q, double& b0, double& b1, double& u, double& s) const {
    std::array<double, 4> all = Held;
    size_t k = 0;
    for (size_t j = 0; j < 4; ++j)
      if (Free[j]) all[j] = q[k++];
    b0 = all[0], b1 = all[1], u = all[2], s = all[3];
  }
  // Where parameter j (0..3) sits in the fitted vector; Count() when held.
  size_t Index(size_t j) const {
    return Free[j] ? static_cast<size_t>(std::count(Free.begin(), Free.begin() + j, true))
                   : Count();
  }
};

BoundedProblem MakeProblem(const Scaled& data, const DoseCurveBounds& bounds,
                           const Layout& layout) {
  BoundedProblem problem;
  problem.Params = layout.Count();
  problem.Points = data.Y.size();
  const double uLow = std::log(bounds.EC50Low / data.Reference);
  const double uHigh = std::log(bounds.EC50High / data.Reference);
  problem.Low = layout.Pack(bounds.BottomLow, bounds.TopLow, uLow, bounds.SlopeLow);
  problem.High = layout.Pack(bounds.BottomHigh, bounds.TopHigh, uHigh, bounds.SlopeHigh);
  problem.Residual = [&data, layout](const BoundedParams& q, size_t i, double& r, double* grad) {
    double b0 = 0, b1 = 0, u = 0, s = 0;
    layout.Unpack(q, b0, b1, u, s);
    double g = 0, dg = 0;
    const double z = data.Z[i];
    if (std::isinf(z)) {
      g = 0;
    } else {
      Logistic(s * (u - z), g, dg);
    }
    r = b0 + (b1 - b0) * g - data.Y[i];
    if (grad) {
      const double scale = (b1 - b0) * dg;
      const double du = std::isinf(z) ? 0 : scale * s;
      const double ds = std::isinf(z) ? 0 : scale * (u - z);
      const std::array<double, 4> all{1 - g, g, du, ds};
      size_t k = 0;
      for (size_t j = 0; j < 4; ++j)
        if (layout.Free[j]) grad[k++] = all[j];
    }
    return true;
  };
  return problem;
}

double Clamp(double v, double low, double high) { return std::clamp(v, low, high); }

// The best bottom and top within their bounds for a fixed (u, slope): a
// convex quadratic, so its minimum is inside the box or on an edge.
struct Linear {
  double B0 = 0, B1 = 0, RSS = 0;
};

Linear SolveLinear(const Scaled& data, const DoseCurveBounds& bounds, const Layout& layout,
                   double u, double s) {
  double saa = 0, sac = 0, scc = 0, say = 0, scy = 0, syy = 0;
  for (size_t i = 0; i < data.Y.size(); ++i) {
    double g = 0, dg = 0;
    if (!std::isinf(data.Z[i])) Logistic(s * (u - data.Z[i]), g, dg);
    const double a = 1 - g;
    const double y = data.Y[i];
    saa += a * a;
    sac += a * g;
    scc += g * g;
    say += a * y;
    scy += g * y;
    syy += y * y;
  }
  const auto rss = [&](double b0, double b1) {
    return syy - 2 * b0 * say - 2 * b1 * scy + b0 * b0 * saa + 2 * b0 * b1 * sac + b1 * b1 * scc;
  };
  const auto bestB1 = [&](double b0) {
    return scc > 0 ? Clamp((scy - b0 * sac) / scc, bounds.TopLow, bounds.TopHigh)
                   : Clamp(b0, bounds.TopLow, bounds.TopHigh);
  };
  const auto bestB0 = [&](double b1) {
    return saa > 0 ? Clamp((say - b1 * sac) / saa, bounds.BottomLow, bounds.BottomHigh)
                   : Clamp(b1, bounds.BottomLow, bounds.BottomHigh);
  };
  if (!layout.Free[0]) {
    const double b1 = bestB1(layout.Held[0]);
    return {layout.Held[0], b1, rss(layout.Held[0], b1)};
  }
  std::vector<Linear> candidates;
  const double det = saa * scc - sac * sac;
  if (det > 1e-12 * saa * scc) {
    const double b0 = (say * scc - scy * sac) / det;
    const double b1 = (scy * saa - say * sac) / det;
    if (b0 >= bounds.BottomLow && b0 <= bounds.BottomHigh && b1 >= bounds.TopLow &&
        b1 <= bounds.TopHigh)
      return {b0, b1, rss(b0, b1)};
  }
  for (const double b0 : {bounds.BottomLow, bounds.BottomHigh})
    candidates.push_back({b0, bestB1(b0), 0});
  for (const double b1 : {bounds.TopLow, bounds.TopHigh}) candidates.push_back({bestB0(b1), b1, 0});
  for (Linear& c : candidates) c.RSS = rss(c.B0, c.B1);
  return *std::min_element(candidates.begin(), candidates.end(),
                           [](const Linear& a, const Linear& b) { return a.RSS < b.RSS; });
}

struct GridStart {
  BoundedParams Params{};
  double RSS = 0;
};

// Starts from a grid over u (dense across the tested doses widened ten-fold,
// plus the bounds) and the slope, bottom and top solved for each; best first.
std::vector<GridStart> GridStarts(const Scaled& data, const DoseCurveBounds& bounds,
                                  const Layout& layout, const BoundedProblem& problem) {
  const size_t uIndex = layout.Index(2);
  const double uLow = uIndex < problem.Params ? problem.Low[uIndex] : layout.Held[2];
  const double uHigh = uIndex < problem.Params ? problem.High[uIndex] : layout.Held[2];
  const double from = std::log(data.Lowest / data.Reference) - std::log(10.0);
  const double to = std::log(10.0);
  constexpr int kInner = 13;
  std::vector<double> us{uLow, uHigh};
  for (int k = 0; k < kInner; ++k) us.push_back(from + (to - from) * k / (kInner - 1));
  constexpr std::array<double, 10> kSlopes{0.1, 0.3, 0.6, 1, 1.6, 2.5, 4, 7, 12, 20};
  std::vector<GridStart> starts;
  for (const double uRaw : us) {
    const double u = Clamp(uRaw, uLow, uHigh);
    for (const double sRaw : kSlopes) {
      const double s = Clamp(sRaw, bounds.SlopeLow, bounds.SlopeHigh);
      const Linear best = SolveLinear(data, bounds, layout, u, s);
      starts.push_back({layout.Pack(best.B0, best.B1, u, s), best.RSS});
    }
  }
  std::stable_sort(starts.begin(), starts.end(),
                   [](const GridStart& a, const GridStart& b) { return a.RSS < b.RSS; });
  return starts;
}

Layout MakeLayout(const DoseCurveBounds& bounds, double reference) {
  Layout layout;
  layout.Free = {bounds.WithBottom && bounds.BottomLow < bounds.BottomHigh,
                 bounds.TopLow < bounds.TopHigh, bounds.EC50Low < bounds.EC50High,
                 bounds.SlopeLow < bounds.SlopeHigh};
  layout.Held = {bounds.BottomLow, bounds.TopLow, std::log(bounds.EC50Low / reference),
                 bounds.SlopeLow};
  return layout;
}

BoundedParams PackCurve(const Layout& layout, const Scaled& data, const DoseCurve& c) {
  return layout.Pack(c.Bottom, c.Top, std::log(c.EC50 / data.Reference), c.Slope);
}

// The fit's numbers at the polished parameters q.
DoseCurveFit Describe(const Scaled& data, const Layout& layout, const BoundedProblem& problem,
                      const BoundedParams& q, double rss) {
  DoseCurveFit fit;
  double u = 0;
  layout.Unpack(q, fit.Curve.Bottom, fit.Curve.Top, u, fit.Curve.Slope);
  fit.Curve.EC50 = data.Reference * std::exp(u);
  fit.RSS = rss;
  fit.Free = layout.Free;
  fit.N = static_cast<int>(data.Y.size());
  const size_t p = layout.Count();
  fit.Df = fit.N - static_cast<int>(p);
  fit.Sigma = fit.Df > 0 ? std::sqrt(rss / fit.Df) : 0;
  const double mean = std::accumulate(data.Y.begin(), data.Y.end(), 0.0) / fit.N;
  double tss = 0;
  for (const double y : data.Y) tss += (y - mean) * (y - mean);
  fit.R2 = tss > 0 ? 1 - rss / tss : 0;
  fit.Ok = std::isfinite(rss) && std::isfinite(fit.Curve.EC50);

  if (fit.Df > 0) {
    std::array<double, kMaxBoundedParams * kMaxBoundedParams> jtj{};
    const size_t w = kMaxBoundedParams;
    for (size_t i = 0; i < data.Y.size(); ++i) {
      double r = 0;
      BoundedParams g{};
      problem.Residual(q, i, r, g.data());
      for (size_t a = 0; a < p; ++a)
        for (size_t c = 0; c < p; ++c) jtj[a * w + c] += g[a] * g[c];
    }
    if (InvertSmallSymmetric(jtj, p)) {
      const double s2 = fit.Sigma * fit.Sigma;
      std::array<double, 4> se{};
      bool finite = true;
      for (size_t j = 0; j < 4; ++j) {
        if (!layout.Free[j]) continue;
        const size_t k = layout.Index(j);
        const double v = jtj[k * w + k] * s2;
        if (!(v >= 0) || !std::isfinite(v)) finite = false;
        se[j] = std::sqrt(std::max(v, 0.0));
      }
      if (finite) {
        // Held parameters keep zero rows and columns.
        std::array<double, 16> covariance{};
        for (size_t a = 0; a < 4; ++a)
          for (size_t c = 0; c < 4; ++c)
            if (layout.Free[a] && layout.Free[c])
              covariance[a * 4 + c] = jtj[layout.Index(a) * w + layout.Index(c)] * s2;
        fit.Covariance = covariance;
        fit.SELogEC50 = se[2];
        se[2] *= fit.Curve.EC50;  // d EC50 = EC50 · d u
        fit.SE = se;
      }
    }
  }
  return fit;
}

BoundedFit PolishBest(const BoundedProblem& problem, const std::vector<BoundedParams>& starts) {
  BoundedFit best;
  best.RSS = std::numeric_limits<double>::infinity();
  for (const BoundedParams& start : starts) {
    const BoundedFit fit = MinimizeBounded(problem, start);
    if (fit.Ok && fit.RSS < best.RSS) best = fit;
  }
  return best.Ok ? FinishBounded(problem, best) : best;
}

DoseCurveFit PolishStarts(const Scaled& data, const DoseCurveBounds& bounds,
                          const std::vector<BoundedParams>& starts) {
  const Layout layout = MakeLayout(bounds, data.Reference);
  const BoundedProblem problem = MakeProblem(data, bounds, layout);
  const BoundedFit best = PolishBest(problem, starts);
  if (!best.Ok) return {};
  return Describe(data, layout, problem, best.Params, best.RSS);
}

// The midpoints (in u) of the gaps between neighbouring tested doses, where
// a step would lie.
std::vector<double> GapPositions(const Scaled& data) {
  std::vector<double> z;
  for (const double v : data.Z)
    if (!std::isinf(v)) z.push_back(v);
  std::sort(z.begin(), z.end());
  z.erase(std::unique(z.begin(), z.end()), z.end());
  std::vector<double> gaps;
  for (size_t k = 1; k < z.size(); ++k) gaps.push_back((z[k - 1] + z[k]) / 2);
  return gaps;
}

// A start at (u, s) with bottom and top solved.
BoundedParams SolvedStart(const Scaled& data, const DoseCurveBounds& bounds, const Layout& layout,
                          const BoundedProblem& problem, double u, double s) {
  const size_t uIndex = layout.Index(2);
  u = uIndex < problem.Params ? Clamp(u, problem.Low[uIndex], problem.High[uIndex])
                              : layout.Held[2];
  s = Clamp(s, bounds.SlopeLow, bounds.SlopeHigh);
  const Linear best = SolveLinear(data, bounds, layout, u, s);
  return layout.Pack(best.B0, best.B1, u, s);
}

// The best curve with the slope held on its upper bound, from the optimum
// and from a step at each gap between tested doses.
BoundedFit StepFit(const Scaled& data, const DoseCurveBounds& bounds, const Layout& layout,
                   const BoundedParams& optimum) {
  DoseCurveBounds held = bounds;
  held.SlopeLow = bounds.SlopeHigh;
  const BoundedProblem problem = MakeProblem(data, held, layout);
  std::vector<BoundedParams> starts{optimum};
  starts.front()[layout.Index(3)] = bounds.SlopeHigh;
  for (const double u : GapPositions(data))
    starts.push_back(SolvedStart(data, held, layout, problem, u, bounds.SlopeHigh));
  return PolishBest(problem, starts);
}

// The optimum from the starts; when the sum of squares with the slope on its
// upper bound is within 1e-9 relative of it, the data cannot tell the curve
// from a step, and the step is the result.
DoseCurveFit FitFromStarts(const Scaled& data, const DoseCurveBounds& bounds,
                           const std::vector<BoundedParams>& starts) {
  const Layout layout = MakeLayout(bounds, data.Reference);
  const BoundedProblem problem = MakeProblem(data, bounds, layout);
  BoundedFit best = PolishBest(problem, starts);
  if (!best.Ok) return {};
  // A held slope is no step, whatever its value.
  if (layout.Free[3] && best.Params[layout.Index(3)] < bounds.SlopeHigh) {
    const BoundedFit step = StepFit(data, bounds, layout, best.Params);
    if (step.Ok && step.RSS <= best.RSS + 1e-9 * best.RSS) best = step;
  }
  return Describe(data, layout, problem, best.Params, best.RSS);
}

}  // namespace

DoseCurveBounds PlateHill4Bounds(std::span<const double> doses) {
  double lowest = std::numeric_limits<double>::infinity();
  double highest = 0;
  for (const double d : doses)
    if (d > 0) {
      lowest = std::min(lowest, d);
      highest = std::max(highest, d);
    }
  DoseCurveBounds b;
  b.BottomLow = -100;
  b.BottomHigh = 100;
  b.TopLow = 0;
  b.TopHigh = 200;
  b.EC50Low = lowest / 1000;
  b.EC50High = highest * 1000;
  b.SlopeLow = 0.1;
  b.SlopeHigh = 20;
  return b;
}

void HoldParameters(DoseCurveBounds& bounds, const CurveParameterValues& held) {
  const std::array<std::pair<double*, double*>, 4> pairs{
      std::pair{&bounds.BottomLow, &bounds.BottomHigh}, std::pair{&bounds.TopLow, &bounds.TopHigh},
      std::pair{&bounds.EC50Low, &bounds.EC50High}, std::pair{&bounds.SlopeLow, &bounds.SlopeHigh}};
  for (size_t j = 0; j < pairs.size(); ++j)
    if (held[j]) *pairs[j].first = *pairs[j].second = *held[j];
  if (held[0]) bounds.WithBottom = true;
}

std::optional<DoseCurveFit> FitPlateaus(std::span<const double> doses,
                                        std::span<const double> responses,
                                        const DoseCurveBounds& bounds, double ec50, double slope) {
  const std::optional<Scaled> data = ScaleDoses(doses, responses);
  if (!data || !(ec50 > 0)) return std::nullopt;
  const Layout layout = MakeLayout(bounds, data->Reference);
  const Linear best = SolveLinear(*data, bounds, layout, std::log(ec50 / data->Reference), slope);
  DoseCurveFit fit;
  fit.Ok = std::isfinite(best.RSS);
  fit.Curve = {best.B0, best.B1, ec50, slope};
  fit.RSS = best.RSS;
  fit.N = static_cast<int>(data->Y.size());
  return fit;
}

double DoseCurveValue(const DoseCurve& curve, double dose) {
  if (!(dose > 0)) return curve.Bottom;
  double g = 0, dg = 0;
  Logistic(curve.Slope * (std::log(curve.EC50) - std::log(dose)), g, dg);
  return curve.Bottom + (curve.Top - curve.Bottom) * g;
}

DoseCurveFit FitDoseCurve(std::span<const double> doses, std::span<const double> responses,
                          const DoseCurveBounds& bounds, std::span<const DoseCurve> extraStarts) {
  const std::optional<Scaled> data = ScaleDoses(doses, responses);
  if (!data || data->Y.size() < 3) return {};
  const Layout layout = MakeLayout(bounds, data->Reference);
  const BoundedProblem problem = MakeProblem(*data, bounds, layout);
  constexpr size_t kPolishedGridStarts = 8;
  const std::vector<GridStart> grid = GridStarts(*data, bounds, layout, problem);
  std::vector<BoundedParams> starts;
  for (size_t k = 0; k < std::min(kPolishedGridStarts, grid.size()); ++k)
    starts.push_back(grid[k].Params);
  // The plain start: the responses at the lowest and highest doses, the EC50
  // midway between them on the log scale, slope 1.
  double atLowest = 0, atHighest = 0;
  int nLowest = 0, nHighest = 0;
  for (size_t i = 0; i < doses.size(); ++i) {
    if (doses[i] == data->Lowest) atLowest += responses[i], ++nLowest;
    if (doses[i] == data->Reference) atHighest += responses[i], ++nHighest;
  }
  starts.push_back(layout.Pack(atLowest / nLowest, atHighest / nHighest,
                               std::log(data->Lowest / data->Reference) / 2, 1));
  // Flat data: bottom and top alike, the position at either end of its range.
  const size_t uIndex = layout.Index(2);
  const bool uFree = uIndex < problem.Params;
  for (const double u : {uFree ? problem.Low[uIndex] : layout.Held[2],
                         uFree ? problem.High[uIndex] : layout.Held[2]})
    for (const double s : {bounds.SlopeLow, 1.0})
      starts.push_back(SolvedStart(*data, bounds, layout, problem, u, s));
  // Steps: a steep curve at each gap between tested doses.
  for (const double u : GapPositions(*data))
    starts.push_back(SolvedStart(*data, bounds, layout, problem, u, bounds.SlopeHigh));
  for (const DoseCurve& c : extraStarts)
    if (c.EC50 > 0) starts.push_back(PackCurve(layout, *data, c));
  return FitFromStarts(*data, bounds, starts);
}

DoseCurveFit RefitDoseCurve(std::span<const double> doses, std::span<const double> responses,
                            const DoseCurveBounds& bounds, const DoseCurve& near) {
  const std::optional<Scaled> data = ScaleDoses(doses, responses);
  if (!data || data->Y.size() < 3) return {};
  const Layout layout = MakeLayout(bounds, data->Reference);
  const BoundedProblem problem = MakeProblem(*data, bounds, layout);
  const std::vector<GridStart> grid = GridStarts(*data, bounds, layout, problem);
  return PolishStarts(*data, bounds, {PackCurve(layout, *data, near), grid.front().Params});
}

std::optional<std::array<double, 2>> LevelDoseInterval(const DoseCurveFit& fit, double level,
                                                       bool relativeLevel) {
  if (!fit.Ok || !fit.Covariance || fit.Df < 1) return std::nullopt;
  const DoseCurve& c = fit.Curve;
  // Gradient of ln x = ln EC50 − ln((top − level) / (level − bottom)) / slope.
  std::array<double, 4> g{0, 0, 1, 0};
  double logDose = std::log(c.EC50);
  if (!relativeLevel) {
    const double above = c.Top - level;
    const double below = level - c.Bottom;
    if (!(above / below > 0)) return std::nullopt;
    // Both differences negative on a falling curve: the same ratio.
    const double logRatio = std::log(std::fabs(above)) - std::log(std::fabs(below));
    logDose -= logRatio / c.Slope;
    g = {-1 / (c.Slope * below), -1 / (c.Slope * above), 1, logRatio / (c.Slope * c.Slope)};
  }
  const std::array<double, 16>& v = *fit.Covariance;
  double variance = 0;
  for (size_t a = 0; a < 4; ++a)
    for (size_t b = 0; b < 4; ++b) variance += g[a] * v[a * 4 + b] * g[b];
  if (!(variance >= 0)) return std::nullopt;
  // A dose that depends on held parameters only has no interval.
  bool dependsOnFree = false;
  for (size_t a = 0; a < 4; ++a) dependsOnFree = dependsOnFree || (fit.Free[a] && g[a] != 0);
  if (!dependsOnFree) return std::nullopt;
  const double spread = StudentQuantile(fit.Df, 0.975) * std::sqrt(variance);
  const std::array<double, 2> limits{std::exp(logDose - spread), std::exp(logDose + spread)};
  if (!std::isfinite(limits[0]) || !std::isfinite(limits[1]) || !(limits[0] > 0))
    return std::nullopt;
  return limits;
}

namespace {

// The side of the tested doses (ascending) on which a curve that does not
// cross the level within them would cross it, from where the curve lies:
// below the level at every tested dose it has not yet reached it (beyond the
// highest), above it everywhere it has already passed it (below the lowest),
// whichever way the curve runs. On the level to rounding means no effect.
IC50Beyond SideOfLevel(const DoseCurve& curve, double level, const std::vector<double>& tested) {
  bool above = true;
  for (const double d : tested) {
    const double y = DoseCurveValue(curve, d);
    const bool onLevel = std::fabs(y - level) <= 1e-9 * (std::fabs(level) + std::fabs(y) + 1);
    if (onLevel || y < level) above = false;
  }
  return above ? IC50Beyond::Lowest : IC50Beyond::Highest;
}

}  // namespace

CurveLevelDose DoseAtLevel(const DoseCurve& curve, double level, std::span<const double> doses,
                           double slopeHigh) {
  std::vector<double> tested;
  for (const double d : doses)
    if (d > 0) tested.push_back(d);
  std::sort(tested.begin(), tested.end());
  tested.erase(std::unique(tested.begin(), tested.end()), tested.end());
  CurveLevelDose result;
  if (tested.empty()) {
    result.Beyond = IC50Beyond::Highest;
    return result;
  }
  const double lowest = tested.front();
  const double highest = tested.back();
  const double b0 = curve.Bottom;
  const double b1 = curve.Top;
  // A curve flat to rounding crosses nowhere, wherever its EC50 lies.
  const bool flat = std::fabs(b1 - b0) <= 1e-9 * (std::fabs(b0) + std::fabs(b1) + 1);
  if (!flat && (level - b0) * (b1 - level) > 0) {
    const double ratio = (b1 - level) / (level - b0);
    const double dose = std::exp(std::log(curve.EC50) - std::log(ratio) / curve.Slope);
    // The fit puts the slope exactly on its bound when the data cannot tell
    // a steeper curve from this one.
    const bool step = curve.Slope >= slopeHigh;
    if (!(dose <= (step ? highest : 10 * highest)) || !(dose >= (step ? lowest : lowest / 10))) {
      result.Beyond = SideOfLevel(curve, level, tested);
    } else {
      result.Dose = dose;
      if (step) {
        // lowest ≤ dose ≤ highest here, so a tested dose at or above it exists.
        const auto above = std::lower_bound(tested.begin(), tested.end(), dose);
        const double below = above == tested.begin() ? *above : *std::prev(above);
        result.Between = std::array<double, 2>{below, *above};
      }
    }
    return result;
  }
  result.Beyond = SideOfLevel(curve, level, tested);
  return result;
}

}  // namespace milvastrin
