/*
 * Fits the GR sigmoid GRinf + (1 − GRinf) / (1 + 10^(h·(x − log10 GEC50))) to GR values over x =
 * log10 dose. A grid of log GEC50 steps times fixed hill values, each with its best GRinf in
 * closed form, is ranked by sum of squares, and up to six mutually distant grid points seed the
 * bounded least-squares minimizer. The lowest-RSS result is kept. Also given are curve values, an
 * F test of the sigmoid against a flat line, and the dose where GR reaches 0.5.
 */
#include "analysis/gr_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "numeric/bounded_least_squares.h"
#include "numeric/special_functions.h"

namespace milvastrin {

namespace {

constexpr double kLn10 = std::numbers::ln10;

// 1 / (1 + e^t) without overflow for either sign of t.
double Logistic(double t) {
  // For positive t, e^t can overflow, so the same value is computed as e^−t / (1 + e^−t).
  if (t > 0) {
    const double e = std::exp(-t);
    return e / (1 + e);
  }
  return 1 / (1 + std::exp(t));
}

// Parameters (GRinf, log10 GEC50, hGR); x = log10 dose.
double CurveAt(double grinf, double e, double h, double x) {
  // At x = e the logistic is 1/2, so the curve lies midway between 1 and GRinf; it tends to 1 at
  // low doses and to GRinf at high ones when h > 0.
  return grinf + (1 - grinf) * Logistic(h * (x - e) * kLn10);
}

// The best GRinf within its bounds for fixed GEC50 and hGR: the model is
// linear in it, so the bounded optimum is the clamped unbounded one.
double BestGRinf(double e, double h, std::span<const double> x, std::span<const double> y) {
  // With y ≈ s + g·(1 − s), least squares in g gives g = Σ(y − s)(1 − s) / Σ(1 − s)²; the sum is
  // convex in g, so clamping gives the bounded optimum.
  double numerator = 0;
  double denominator = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double s = Logistic(h * (x[i] - e) * kLn10);
    numerator += (y[i] - s) * (1 - s);
    denominator += (1 - s) * (1 - s);
  }
  // The negated test also catches NaN; a zero denominator (every s equal to 1) means GRinf has no
  // effect, and 0 is returned.
  if (!(denominator > 0)) return 0;
  return std::clamp(numerator / denominator, kGRinfLow, kGRinfHigh);
}

double SumOfSquaresAt(double grinf, double e, double h, std::span<const double> x,
                      std::span<const double> y) {
  double sum = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double r = CurveAt(grinf, e, h, x[i]) - y[i];
    sum += r * r;
  }
  return sum;
}

struct Start {
  double SumOfSquares;
  std::array<double, 3> Params;
};

}  // namespace

double GRSigmoidValue(const GRSigmoid& curve, double dose) {
  return CurveAt(curve.GRinf, std::log10(curve.GEC50), curve.HGR, std::log10(dose));
}

std::optional<GRSigmoid> FitGRSigmoid(std::span<const double> doses, std::span<const double> gr) {
  // Doses are taken as positive, since each goes through log10.
  if (doses.size() < 2 || doses.size() != gr.size()) return std::nullopt;
  std::vector<double> x(doses.size());
  for (size_t i = 0; i < doses.size(); ++i) x[i] = std::log10(doses[i]);
  const auto [lowest, highest] = std::minmax_element(x.begin(), x.end());
  const std::array<double, 3> lower{kGRinfLow, *lowest - std::log10(kGEC50Reach), kHGRLow};
  const std::array<double, 3> upper{kGRinfHigh, *highest + std::log10(kGEC50Reach), kHGRHigh};

  // Every start on the grid, best first; the refinement starts from the best
  // few that are not next to each other.
  constexpr int kESteps = 61;
  // 61 log-GEC50 steps times 12 hill values give 732 grid points.
  constexpr std::array<double, 12> kHills{0.1, 0.2, 0.3, 0.5, 0.7, 1, 1.4, 2, 2.7, 3.5, 4.3, 5};
  std::vector<Start> grid;
  for (int k = 0; k < kESteps; ++k) {
    const double e = lower[1] + (upper[1] - lower[1]) * k / (kESteps - 1);
    for (const double h : kHills) {
      const double grinf = BestGRinf(e, h, x, gr);
      grid.push_back({SumOfSquaresAt(grinf, e, h, x, gr), {grinf, e, h}});
    }
  }
  // A stable sort keeps grid order among equal sums, so the chosen starts are deterministic.
  std::stable_sort(grid.begin(), grid.end(),
                   [](const Start& a, const Start& b) { return a.SumOfSquares < b.SumOfSquares; });

  BoundedProblem problem;
  problem.Params = 3;
  problem.Points = x.size();
  std::copy(lower.begin(), lower.end(), problem.Low.begin());
  std::copy(upper.begin(), upper.end(), problem.High.begin());
  // Gradient by the chain rule on t = h·(x − e)·ln10 with ds/dt = −s(1 − s): ∂/∂GRinf = 1 − s,
  // ∂/∂e = (1 − GRinf)·s(1 − s)·ln10·h, ∂/∂h = −(1 − GRinf)·s(1 − s)·ln10·(x − e).
  problem.Residual = [&](const BoundedParams& p, size_t i, double& residual, double* gradient) {
    const double s = Logistic(p[2] * (x[i] - p[1]) * kLn10);
    residual = p[0] + (1 - p[0]) * s - gr[i];
    if (gradient != nullptr) {
      const double slope = (1 - p[0]) * s * (1 - s) * kLn10;
      gradient[0] = 1 - s;
      gradient[1] = slope * p[2];
      gradient[2] = -slope * (x[i] - p[1]);
    }
    return std::isfinite(residual);
  };
  constexpr size_t kStarts = 6;
  std::vector<std::array<double, 3>> starts;
  const double eSpacing = (upper[1] - lower[1]) / (kESteps - 1);
  // Best first, a grid point within two grid steps of log GEC50 and within 1 in hill of a taken
  // start is skipped.
  for (const Start& start : grid) {
    const bool near = std::any_of(starts.begin(), starts.end(), [&](const auto& taken) {
      return std::fabs(taken[1] - start.Params[1]) <= 2 * eSpacing &&
             std::fabs(taken[2] - start.Params[2]) <= 1;
    });
    if (!near) starts.push_back(start.Params);
    if (starts.size() == kStarts) break;
  }
  GRSigmoid best;
  bool found = false;
  for (const auto& start : starts) {
    BoundedParams from{};
    std::copy(start.begin(), start.end(), from.begin());
    const BoundedFit fit = MinimizeBounded(problem, from, 2000);
    if (!fit.Ok) continue;
    if (!found || fit.RSS < best.SumOfSquares) {
      // The fitted log10 GEC50 is turned back into a dose.
      best = {fit.Params[0], std::pow(10.0, fit.Params[1]), fit.Params[2], fit.RSS};
      found = true;
    }
  }
  if (!found) return std::nullopt;
  return best;
}

// Extra sum-of-squares F test, flat (1 parameter) against sigmoid (3): d1 = 2, d2 = n − 3; flat
// 10, sigmoid 2, n = 9 gives F = 4 / (1/3) = 12.
double SigmoidFTestP(double flatSumOfSquares, double sigmoidSumOfSquares, size_t n) {
  if (!(flatSumOfSquares > sigmoidSumOfSquares)) return 1;
  if (!(sigmoidSumOfSquares > 0)) return 0;
  const double d1 = 2;
  const double d2 = static_cast<double>(n) - 3;
  const double f = ((flatSumOfSquares - sigmoidSumOfSquares) / d1) / (sigmoidSumOfSquares / d2);
  return FUpperTail(f, d1, d2);
}

// Solving GRinf + (1 − GRinf) / (1 + (d/GEC50)^h) = 0.5 gives (d/GEC50)^h = 0.5 / (0.5 − GRinf);
// GRinf = −0.5, h = 1 gives d = GEC50 / 2.
std::optional<double> GRSigmoidDoseAtHalf(const GRSigmoid& curve) {
  if (curve.GRinf >= 0.5) return std::nullopt;
  return curve.GEC50 * std::pow(0.5 / (0.5 - curve.GRinf), 1 / curve.HGR);
}

}  // namespace milvastrin
