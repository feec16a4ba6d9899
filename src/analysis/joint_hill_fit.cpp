/*
 * Fits two dose-response series together by bounded least squares, with the EC50, the slope or
 * both held in common and bottom and top always kept per curve. JoinSeries pools the points on one
 * log-dose scale. MakeJointLayout maps each curve's bottom, top, log EC50 and slope onto one
 * parameter vector, and MakeJointProblem builds residuals and gradients over that map.
 * FitJointCurves polishes several starts (each curve's own fit and the best points of SharedGrid)
 * with MinimizeBounded and keeps the lowest RSS. It then derives the standard error of the log
 * EC50 ratio from JᵀJ at that optimum.
 */
#include "analysis/joint_hill_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analysis/logistic.h"
#include "numeric/bounded_least_squares.h"

namespace milvastrin {

namespace {

// Stored in place of an index for a parameter that is not fitted; Curve and Set skip it, and the
// covariance in FitJointCurves reads it as zero.
constexpr size_t kHeld = kMaxBoundedParams;  // a parameter's index when it is held

// As in the single fit: u = ln(EC50 / highest dose), z = ln(dose / highest
// dose), one highest dose for both curves.
struct JointData {
  std::vector<double> Z;  // −inf for dose 0
  std::vector<double> Y;
  // Z, Y and Curve run in parallel with curve 0's points first; Curve tells a residual whose four
  // parameters to use.
  std::vector<size_t> Curve;  // 0 or 1, by point
  double Reference = 1;
  double Lowest = 0;
};

// Where each curve's (bottom, top, u, slope) sits in the fitted vector: each
// curve's own free parameters, first curve first, then the shared ones.
struct JointLayout {
  std::array<std::array<size_t, 4>, 2> Index{};
  std::array<double, 4> Held{};
  size_t Count = 0;

  // A fitted value comes from q, a held one from Held, which is that parameter's lower bound.
  std::array<double, 4> Curve(const BoundedParams& q, size_t c) const {
    std::array<double, 4> all = Held;
    for (size_t j = 0; j < 4; ++j)
      if (Index[c][j] != kHeld) all[j] = q[Index[c][j]];
    return all;
  }
  // A shared index is written by both curves, so the later call wins; callers pass equal shared
  // values.
  void Set(BoundedParams& q, size_t c, const std::array<double, 4>& all) const {
    for (size_t j = 0; j < 4; ++j)
      if (Index[c][j] != kHeld) q[Index[c][j]] = all[j];
  }
};

JointLayout MakeJointLayout(const DoseCurveBounds& bounds, double reference, CurveSharing sharing) {
  // A parameter is fitted only when its bounds leave room, and a bottom also needs WithBottom;
  // otherwise it stays at its low bound.
  const std::array<bool, 4> free{bounds.WithBottom && bounds.BottomLow < bounds.BottomHigh,
                                 bounds.TopLow < bounds.TopHigh, bounds.EC50Low < bounds.EC50High,
                                 bounds.SlopeLow < bounds.SlopeHigh};
  const std::array<bool, 4> shared{false, false, sharing.EC50, sharing.Slope};
  JointLayout layout;
  layout.Held = {bounds.BottomLow, bounds.TopLow, std::log(bounds.EC50Low / reference),
                 bounds.SlopeLow};
  // Example with all four free and only EC50 shared: curve 0 gets bottom 0, top 1, slope 2, curve
  // 1 gets 3, 4, 5, and the shared u gets 6, so Count is 7.
  for (size_t c = 0; c < 2; ++c)
    for (size_t j = 0; j < 4; ++j)
      layout.Index[c][j] = free[j] && !shared[j] ? layout.Count++ : kHeld;
  for (size_t j = 0; j < 4; ++j)
    if (free[j] && shared[j]) layout.Index[0][j] = layout.Index[1][j] = layout.Count++;
  return layout;
}

BoundedProblem MakeJointProblem(const JointData& data, const DoseCurveBounds& bounds,
                                const JointLayout& layout) {
  BoundedProblem problem;
  problem.Params = layout.Count;
  problem.Points = data.Y.size();
  const std::array<double, 4> low{bounds.BottomLow, bounds.TopLow,
                                  std::log(bounds.EC50Low / data.Reference), bounds.SlopeLow};
  const std::array<double, 4> high{bounds.BottomHigh, bounds.TopHigh,
                                   std::log(bounds.EC50High / data.Reference), bounds.SlopeHigh};
  for (size_t c = 0; c < 2; ++c) {
    layout.Set(problem.Low, c, low);
    layout.Set(problem.High, c, high);
  }
  // data is captured by reference and must outlive the problem; layout is copied.
  problem.Residual = [&data, layout](const BoundedParams& q, size_t i, double& r, double* grad) {
    const size_t c = data.Curve[i];
    const auto [b0, b1, u, s] = layout.Curve(q, c);
    const double z = data.Z[i];
    double g = 0, dg = 0;
    // At dose 0 the logistic term stays 0, so the response is the bottom and an infinite z never
    // meets the slope, where s = 0 would give NaN.
    if (!std::isinf(z)) Logistic(s * (u - z), g, dg);
    r = b0 + (b1 - b0) * g - data.Y[i];
    if (grad) {
      // The other curve's entries stay zero; a shared parameter gets this point's derivative at
      // its single index.
      std::fill(grad, grad + layout.Count, 0.0);
      const double scale = (b1 - b0) * dg;
      const std::array<double, 4> d{1 - g, g, std::isinf(z) ? 0 : scale * s,
                                    std::isinf(z) ? 0 : scale * (u - z)};
      for (size_t j = 0; j < 4; ++j)
        if (layout.Index[c][j] != kHeld) grad[layout.Index[c][j]] = d[j];
    }
    return true;
  };
  return problem;
}

std::optional<JointData> JoinSeries(const std::array<CurveSeries, 2>& series) {
  JointData data;
  double highest = 0;
  double lowest = std::numeric_limits<double>::infinity();
  for (const CurveSeries& s : series)
    for (const double d : s.Doses)
      if (d > 0) highest = std::max(highest, d), lowest = std::min(lowest, d);
  // Needs two distinct positive doses over both series; with none, highest stays 0 and lowest
  // infinite, which fails too.
  if (!(highest > lowest)) return std::nullopt;
  data.Reference = highest;
  data.Lowest = lowest;
  for (size_t c = 0; c < 2; ++c)
    for (size_t i = 0; i < series[c].Doses.size(); ++i) {
      const double d = series[c].Doses[i];
      // Example: doses {0, 1, 10} and {5, 100} give Reference 100, z = ln 0.1 ≈ −2.30 for dose 10
      // and −∞ for dose 0. Responses must be at least as long as Doses.
      data.Z.push_back(d > 0 ? std::log(d / highest) : -std::numeric_limits<double>::infinity());
      data.Y.push_back(series[c].Responses[i]);
      data.Curve.push_back(c);
    }
  return data;
}

std::array<double, 4> Scaled(const DoseCurve& c, double reference) {
  return {c.Bottom, c.Top, std::log(c.EC50 / reference), c.Slope};
}

struct Candidate {
  std::array<DoseCurve, 2> Curves;
  double RSS = 0;
};

// The grid over the shared parameters (EC50 on 15 points across the doses
// widened ten-fold and at the bounds, slope on 10 from 0.1 to 20); at each
// point each curve's own EC50 or slope is searched on the same grid and its
// bottom and top solved. Best first.
std::vector<Candidate> SharedGrid(const std::array<CurveSeries, 2>& series, const JointData& data,
                                  const DoseCurveBounds& bounds, CurveSharing sharing) {
  // The two bounds plus 13 log-spaced values make 15 EC50s, which clamping may repeat. Example:
  // lowest 1 and highest 100 span 0.1 to 1000, each step a factor of 10^(1/3) ≈ 2.15.
  std::vector<double> ec50s{bounds.EC50Low, bounds.EC50High};
  const double from = std::log(data.Lowest / 10);
  const double to = std::log(data.Reference * 10);
  constexpr int kInner = 13;
  for (int k = 0; k < kInner; ++k)
    ec50s.push_back(std::clamp(std::exp(from + (to - from) * k / (kInner - 1)), bounds.EC50Low,
                               bounds.EC50High));
  std::vector<double> slopes;
  for (const double s : {0.1, 0.3, 0.6, 1.0, 1.6, 2.5, 4.0, 7.0, 12.0, 20.0})
    slopes.push_back(std::clamp(s, bounds.SlopeLow, bounds.SlopeHigh));
  // A fixed EC50 or slope is used as given and the other is searched over its grid, with
  // FitPlateaus solving the plateaus; the lowest RSS among Ok fits wins, or there is none.
  const auto bestOwn = [&](size_t c, std::optional<double> ec50, std::optional<double> slope) {
    std::optional<DoseCurveFit> best;
    for (const double e : ec50 ? std::vector<double>{*ec50} : ec50s)
      for (const double s : slope ? std::vector<double>{*slope} : slopes) {
        const std::optional<DoseCurveFit> f =
            FitPlateaus(series[c].Doses, series[c].Responses, bounds, e, s);
        if (f && f->Ok && (!best || f->RSS < best->RSS)) best = f;
      }
    return best;
  };
  std::vector<Candidate> grid;
  const auto add = [&](std::optional<double> ec50, std::optional<double> slope) {
    const std::optional<DoseCurveFit> a = bestOwn(0, ec50, slope);
    const std::optional<DoseCurveFit> b = bestOwn(1, ec50, slope);
    // A grid point counts only when both curves fit, with the summed RSS.
    if (a && b) grid.push_back({{a->Curve, b->Curve}, a->RSS + b->RSS});
  };
  // Without sharing no branch runs, and the grid stays empty.
  if (sharing.EC50 && sharing.Slope) {
    for (const double e : ec50s)
      for (const double s : slopes) add(e, s);
  } else if (sharing.EC50) {
    for (const double e : ec50s) add(e, std::nullopt);
  } else if (sharing.Slope) {
    for (const double s : slopes) add(std::nullopt, s);
  }
  std::stable_sort(grid.begin(), grid.end(),
                   [](const Candidate& x, const Candidate& y) { return x.RSS < y.RSS; });
  return grid;
}

}  // namespace

JointCurveFit FitJointCurves(const std::array<CurveSeries, 2>& series,
                             const DoseCurveBounds& bounds, CurveSharing sharing) {
  JointCurveFit result;
  const std::optional<JointData> data = JoinSeries(series);
  if (!data) return result;
  const DoseCurveFit own0 = FitDoseCurve(series[0].Doses, series[0].Responses, bounds);
  const DoseCurveFit own1 = FitDoseCurve(series[1].Doses, series[1].Responses, bounds);
  if (!own0.Ok || !own1.Ok) return result;

  const JointLayout layout = MakeJointLayout(bounds, data->Reference, sharing);
  const BoundedProblem problem = MakeJointProblem(*data, bounds, layout);
  std::vector<std::array<DoseCurve, 2>> starts;
  // The own fits, a shared parameter at the first's value, the second's, and between.
  for (int which = 0; which < 3; ++which) {
    std::array<DoseCurve, 2> pair{own0.Curve, own1.Curve};
    const DoseCurve& from = which == 0 ? own0.Curve : own1.Curve;
    // The third start uses geometric means, e.g. EC50s 1 and 100 give 10.
    const double ec50 = which < 2 ? from.EC50 : std::sqrt(own0.Curve.EC50 * own1.Curve.EC50);
    const double slope = which < 2 ? from.Slope : std::sqrt(own0.Curve.Slope * own1.Curve.Slope);
    for (DoseCurve& c : pair) {
      if (sharing.EC50) c.EC50 = ec50;
      if (sharing.Slope) c.Slope = slope;
    }
    starts.push_back(pair);
  }
  constexpr size_t kPolishedGridStarts = 4;
  const std::vector<Candidate> grid = SharedGrid(series, *data, bounds, sharing);
  // At most four grid points are used, fewer when the grid is shorter.
  for (size_t k = 0; k < std::min(kPolishedGridStarts, grid.size()); ++k)
    starts.push_back(grid[k].Curves);

  BoundedFit best;
  best.RSS = std::numeric_limits<double>::infinity();
  for (const std::array<DoseCurve, 2>& pair : starts) {
    // Set fills only fitted indices; the rest of q stays zero and is never read.
    BoundedParams q{};
    layout.Set(q, 0, Scaled(pair[0], data->Reference));
    layout.Set(q, 1, Scaled(pair[1], data->Reference));
    const BoundedFit fit = MinimizeBounded(problem, q);
    if (fit.Ok && fit.RSS < best.RSS) best = fit;
  }
  if (!best.Ok) return result;

  for (size_t c = 0; c < 2; ++c) {
    const auto [b0, b1, u, s] = layout.Curve(best.Params, c);
    // EC50 is recovered from u as Reference·e^u.
    result.Curves[c] = {b0, b1, data->Reference * std::exp(u), s};
  }
  result.RSS = best.RSS;
  result.N = static_cast<int>(data->Y.size());
  result.Params = static_cast<int>(layout.Count);
  result.Df = result.N - result.Params;
  result.Ok = std::isfinite(best.RSS);
  if (!result.Ok || result.Df < 1) return result;

  const size_t ua = layout.Index[0][2];
  const size_t ub = layout.Index[1][2];
  if (ua == ub) {  // shared or both held
    result.SELogRatio = 0;
    return result;
  }
  const size_t p = layout.Count;
  const size_t w = kMaxBoundedParams;
  // Row-major with stride w, only the leading p×p block used, summed from the gradients at the
  // optimum.
  std::array<double, kMaxBoundedParams * kMaxBoundedParams> jtj{};
  for (size_t i = 0; i < data->Y.size(); ++i) {
    double r = 0;
    BoundedParams g{};
    problem.Residual(best.Params, i, r, g.data());
    for (size_t a = 0; a < p; ++a)
      for (size_t c = 0; c < p; ++c) jtj[a * w + c] += g[a] * g[c];
  }
  // Inverted in place; a singular matrix leaves SELogRatio empty.
  if (!InvertSmallSymmetric(jtj, p)) return result;
  const double s2 = best.RSS / result.Df;
  const auto cov = [&](size_t a, size_t b) {
    return a == kHeld || b == kHeld ? 0.0 : jtj[a * w + b] * s2;
  };
  // Both u share Reference, so u₀ − u₁ = ln(EC50₀/EC50₁). A held u contributes zero, so with one
  // held this is the fitted one's variance alone.
  const double variance = cov(ua, ua) + cov(ub, ub) - 2 * cov(ua, ub);
  if (variance >= 0 && std::isfinite(variance)) result.SELogRatio = std::sqrt(variance);
  return result;
}

}  // namespace milvastrin
