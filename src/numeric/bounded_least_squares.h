#pragma once
// Least squares within box bounds: a Levenberg-Marquardt iteration whose steps
// are projected onto the box, with parameters held at a bound while the
// gradient pushes them out of it. Deterministic: no random starts, no clock.

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace milvastrin {

// Fills the residuals (one per point) and the Jacobian (row-major: point by
// point, parameter by parameter) at params.
using ResidualsAndJacobian = std::function<void(
    std::span<const double> params, std::span<double> residuals, std::span<double> jacobian)>;

struct BoundedFitResult {
  std::vector<double> Params;
  double SumOfSquares = 0;
  int Iterations = 0;
};

// Starts from start (clamped into the box) and stops when no step within the
// box lowers the sum of squares any more, or after maxIterations steps.
BoundedFitResult MinimizeBoundedLeastSquares(const ResidualsAndJacobian& evaluate, size_t points,
                                             std::span<const double> start,
                                             std::span<const double> lower,
                                             std::span<const double> upper,
                                             int maxIterations = 2000);

}  // namespace milvastrin
