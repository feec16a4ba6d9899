/*
 * Minimises a sum of squared residuals over a box of up to kMaxBoundedParams parameters.
 * MinimizeBounded takes damped Levenberg–Marquardt steps on the normal equations that
 * NormalEquations builds. SolveSmall solves them for the free parameters only, and each step is
 * clamped back into the box. FinishBounded then takes undamped steps from that result, accepting a
 * trial only when BoundedRSS shows no real rise. Matrices live in a fixed square of width
 * kMaxBoundedParams, of which the first p rows and columns are used.
 */
#include "numeric/bounded_least_squares.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace milvastrin {

namespace {

using Square = std::array<double, kMaxBoundedParams * kMaxBoundedParams>;

// Solves a·x = y for the first p unknowns by Gaussian elimination with
// partial pivoting; false when a pivot vanishes.
bool SolveSmall(Square a, BoundedParams y, size_t p, BoundedParams& x) {
  const size_t w = kMaxBoundedParams;
  for (size_t c = 0; c < p; ++c) {
    size_t pivot = c;
    for (size_t r = c + 1; r < p; ++r)
      if (std::fabs(a[r * w + c]) > std::fabs(a[pivot * w + c])) pivot = r;
    // The negated test also fails on a NaN pivot.
    if (!(std::fabs(a[pivot * w + c]) > 0)) return false;
    if (pivot != c) {
      for (size_t k = 0; k < p; ++k) std::swap(a[c * w + k], a[pivot * w + k]);
      std::swap(y[c], y[pivot]);
    }
    for (size_t r = c + 1; r < p; ++r) {
      const double f = a[r * w + c] / a[c * w + c];
      for (size_t k = c; k < p; ++k) a[r * w + k] -= f * a[c * w + k];
      y[r] -= f * y[c];
    }
  }
  // Back substitution from the last row; "c-- > 0" stops after row 0 without wrapping the unsigned
  // index.
  for (size_t c = p; c-- > 0;) {
    double s = y[c];
    for (size_t k = c + 1; k < p; ++k) s -= a[c * w + k] * x[k];
    x[c] = s / a[c * w + c];
    if (!std::isfinite(x[c])) return false;
  }
  return true;
}

BoundedParams Clamp(const BoundedProblem& problem, BoundedParams b) {
  for (size_t k = 0; k < problem.Params; ++k)
    b[k] = std::clamp(b[k], problem.Low[k], problem.High[k]);
  return b;
}

// JᵀJ and Jᵀr at b; false when a residual cannot be computed.
bool NormalEquations(const BoundedProblem& problem, const BoundedParams& b, Square& jtj,
                     BoundedParams& jtr) {
  const size_t p = problem.Params;
  const size_t w = kMaxBoundedParams;
  jtj.fill(0);
  jtr.fill(0);
  for (size_t i = 0; i < problem.Points; ++i) {
    double r = 0;
    BoundedParams g{};
    if (!problem.Residual(b, i, r, g.data()) || !std::isfinite(r)) return false;
    for (size_t a = 0; a < p; ++a) {
      jtr[a] += g[a] * r;
      // Only the lower triangle is summed here; the loop below mirrors it into the upper one.
      for (size_t c = 0; c <= a; ++c) jtj[a * w + c] += g[a] * g[c];
    }
  }
  for (size_t a = 0; a < p; ++a)
    for (size_t c = 0; c < a; ++c) jtj[c * w + a] = jtj[a * w + c];
  // An overflowing product of gradients refuses the point just as a failed residual does.
  for (size_t a = 0; a < p; ++a)
    for (size_t c = 0; c < p; ++c)
      if (!std::isfinite(jtj[a * w + c])) return false;
  return true;
}

}  // namespace

double BoundedRSS(const BoundedProblem& problem, const BoundedParams& b) {
  double sum = 0;
  for (size_t i = 0; i < problem.Points; ++i) {
    double r = 0;
    if (!problem.Residual(b, i, r, nullptr) || !std::isfinite(r))
      return std::numeric_limits<double>::infinity();
    sum += r * r;
  }
  return sum;
}

BoundedFit MinimizeBounded(const BoundedProblem& problem, BoundedParams start, int maxIterations) {
  const size_t p = problem.Params;
  const size_t w = kMaxBoundedParams;
  BoundedFit fit;
  fit.Params = Clamp(problem, start);
  fit.RSS = BoundedRSS(problem, fit.Params);
  // With no finite sum at the start, the clamped start comes back with Ok false.
  if (!std::isfinite(fit.RSS)) return fit;
  fit.Ok = true;

  double lambda = 1e-3;
  int smallGains = 0;
  Square jtj{};
  BoundedParams jtr{};
  // fresh means jtj and jtr belong to fit.Params; a rejected step keeps them and only raises
  // lambda.
  bool fresh = false;
  while (fit.Iterations < maxIterations) {
    if (!fresh) {
      if (!NormalEquations(problem, fit.Params, jtj, jtr)) break;
      fresh = true;
    }
    // A parameter on a bound whose gradient points outwards stays there.
    std::array<size_t, kMaxBoundedParams> free{};
    size_t nFree = 0;
    for (size_t k = 0; k < p; ++k) {
      // jtr is half the gradient of the sum, so jtr[k] > 0 means the sum would fall as parameter k
      // decreases, which the low bound forbids.
      const bool atLow = fit.Params[k] <= problem.Low[k] && jtr[k] > 0;
      const bool atHigh = fit.Params[k] >= problem.High[k] && jtr[k] < 0;
      if (!atLow && !atHigh) free[nFree++] = k;
    }
    if (nFree == 0) break;
    double gradient = 0;
    for (size_t f = 0; f < nFree; ++f) gradient = std::max(gradient, std::fabs(jtr[free[f]]));
    if (!(gradient > 0)) break;

    Square a{};
    BoundedParams y{};
    for (size_t r = 0; r < nFree; ++r) {
      for (size_t c = 0; c < nFree; ++c) a[r * w + c] = jtj[free[r] * w + free[c]];
      // Marquardt's scaling, with a floor so that a vanishing column still damps.
      const double diagonal = std::max(jtj[free[r] * w + free[r]], 1e-12);
      // Example: lambda 1e-3 on a diagonal of 200 adds 0.2, and a diagonal of 0 still gets 1e-15.
      a[r * w + r] += lambda * diagonal;
      y[r] = -jtr[free[r]];
    }
    BoundedParams step{};
    BoundedParams trial = fit.Params;
    bool moved = false;
    // A singular system leaves moved false, which counts as a failed step and raises lambda.
    if (SolveSmall(a, y, nFree, step)) {
      for (size_t f = 0; f < nFree; ++f) trial[free[f]] += step[f];
      trial = Clamp(problem, trial);
      for (size_t k = 0; k < p; ++k) moved = moved || trial[k] != fit.Params[k];
    }
    ++fit.Iterations;
    const double rss = moved ? BoundedRSS(problem, trial) : fit.RSS;
    if (moved && rss < fit.RSS) {
      const double gain = fit.RSS - rss;
      fit.Params = trial;
      fit.RSS = rss;
      fresh = false;
      // Success divides lambda by 3 toward Gauss–Newton, down to 1e-12; failure multiplies it by
      // 4, and past 1e14 the search ends.
      lambda = std::max(lambda / 3, 1e-12);
      // Two small gains in a row: one alone may come from a heavily damped step.
      smallGains = gain <= 1e-14 * rss ? smallGains + 1 : 0;
      if (smallGains == 2 || rss == 0) break;
    } else {
      lambda *= 4;
      if (lambda > 1e14) break;
    }
  }
  return fit;
}

BoundedFit FinishBounded(const BoundedProblem& problem, BoundedFit fit, int maxSteps) {
  if (!fit.Ok) return fit;
  const size_t p = problem.Params;
  const size_t w = kMaxBoundedParams;
  for (int s = 0; s < maxSteps; ++s) {
    Square jtj{};
    BoundedParams jtr{};
    if (!NormalEquations(problem, fit.Params, jtj, jtr)) break;
    std::array<size_t, kMaxBoundedParams> free{};
    size_t nFree = 0;
    for (size_t k = 0; k < p; ++k) {
      // Unlike MinimizeBounded, a zero gradient component here also holds a parameter on its
      // bound.
      const bool atLow = fit.Params[k] <= problem.Low[k] && jtr[k] >= 0;
      const bool atHigh = fit.Params[k] >= problem.High[k] && jtr[k] <= 0;
      if (!atLow && !atHigh) free[nFree++] = k;
    }
    if (nFree == 0) break;
    Square a{};
    BoundedParams y{};
    for (size_t r = 0; r < nFree; ++r) {
      for (size_t c = 0; c < nFree; ++c) a[r * w + c] = jtj[free[r] * w + free[c]];
      y[r] = -jtr[free[r]];
    }
    BoundedParams step{};
    // With no damping, a singular matrix ends the finish.
    if (!SolveSmall(a, y, nFree, step)) break;
    BoundedParams trial = fit.Params;
    bool moved = false;
    for (size_t f = 0; f < nFree; ++f) trial[free[f]] += step[f];
    trial = Clamp(problem, trial);
    for (size_t k = 0; k < p; ++k) moved = moved || trial[k] != fit.Params[k];
    if (!moved) break;
    const double rss = BoundedRSS(problem, trial);
    // Allows a rise up to a relative 1e-13: with fit.RSS = 1, a trial at 1 + 5e-14 is taken. An
    // infinite sum from a failed residual stops the finish.
    if (!(rss <= fit.RSS + 1e-13 * fit.RSS)) break;
    fit.Params = trial;
    fit.RSS = rss;
    ++fit.Iterations;
  }
  return fit;
}

// Solves a·x = e_c for each unit vector. SolveSmall takes a by value, so a is overwritten only
// when every column succeeds.
bool InvertSmallSymmetric(Square& a, size_t p) {
  const size_t w = kMaxBoundedParams;
  Square inverse{};
  for (size_t c = 0; c < p; ++c) {
    BoundedParams unit{};
    unit[c] = 1;
    BoundedParams column{};
    if (!SolveSmall(a, unit, p, column)) return false;
    for (size_t r = 0; r < p; ++r) inverse[r * w + c] = column[r];
  }
  a = inverse;
  return true;
}

}  // namespace milvastrin
