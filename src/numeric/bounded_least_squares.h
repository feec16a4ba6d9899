#pragma once
// Bounded nonlinear least squares for a few parameters: a Levenberg–Marquardt
// trust region whose steps are projected onto the box, with parameters held
// on a bound while the gradient pushes them out of it.

#include <array>
#include <cstddef>
#include <functional>

namespace milvastrin {

inline constexpr size_t kMaxBoundedParams = 8;  // two curves of four parameters, fitted jointly

using BoundedParams = std::array<double, kMaxBoundedParams>;

struct BoundedProblem {
  size_t Params = 0;  // 1..kMaxBoundedParams
  size_t Points = 0;  // residuals
  BoundedParams Low{};
  BoundedParams High{};
  // Residual i at the parameters; with a non-null gradient also its partial
  // derivatives by parameter. Returns false when it cannot be computed.
  std::function<bool(const BoundedParams&, size_t i, double& residual, double* gradient)> Residual;
};

struct BoundedFit {
  BoundedParams Params{};
  double RSS = 0;
  int Iterations = 0;
  bool Ok = false;  // the residuals could be computed at the end point
};

// Sum of squared residuals at b; infinity when a residual cannot be computed.
double BoundedRSS(const BoundedProblem& problem, const BoundedParams& b);

// From start (moved into the box), until the sum of squares no longer falls
// by more than a relative 1e-14 or the step has no length. Deterministic.
BoundedFit MinimizeBounded(const BoundedProblem& problem, BoundedParams start,
                           int maxIterations = 500);

// Undamped Gauss–Newton steps from a minimum found by MinimizeBounded until
// they stop moving the free parameters (at most maxSteps). The sum of squares
// fixes a minimum only to about the square root of its rounding, the gradient
// to the rounding of the parameters: the result then no longer depends on the
// path that led there. A step that raises the sum by more than its rounding
// ends the finish.
BoundedFit FinishBounded(const BoundedProblem& problem, BoundedFit fit, int maxSteps = 8);

// Inverse of the p × p matrix a (row-major); false when it is singular.
bool InvertSmallSymmetric(std::array<double, kMaxBoundedParams * kMaxBoundedParams>& a, size_t p);

}  // namespace milvastrin
