#include "numeric/bounded_least_squares.h"

#include <algorithm>
#include <cmath>

namespace milvastrin {

namespace {

double SumOfSquares(std::span<const double> residuals) {
  double sum = 0;
  for (const double r : residuals) sum += r * r;
  return sum;
}

// Solves A x = b for a small dense system by Gaussian elimination with partial
// pivoting; false when A is singular.
bool SolveSmall(std::vector<double> a, std::vector<double> b, size_t n, std::vector<double>& x) {
  for (size_t k = 0; k < n; ++k) {
    size_t pivot = k;
    for (size_t i = k + 1; i < n; ++i)
      if (std::fabs(a[i * n + k]) > std::fabs(a[pivot * n + k])) pivot = i;
    if (!(std::fabs(a[pivot * n + k]) > 0)) return false;
    if (pivot != k) {
      for (size_t j = 0; j < n; ++j) std::swap(a[k * n + j], a[pivot * n + j]);
      std::swap(b[k], b[pivot]);
    }
    for (size_t i = k + 1; i < n; ++i) {
      const double factor = a[i * n + k] / a[k * n + k];
      for (size_t j = k; j < n; ++j) a[i * n + j] -= factor * a[k * n + j];
      b[i] -= factor * b[k];
    }
  }
  x.assign(n, 0);
  for (size_t k = n; k-- > 0;) {
    double sum = b[k];
    for (size_t j = k + 1; j < n; ++j) sum -= a[k * n + j] * x[j];
    x[k] = sum / a[k * n + k];
  }
  return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

BoundedFitResult MinimizeBoundedLeastSquares(const ResidualsAndJacobian& evaluate, size_t points,
                                             std::span<const double> start,
                                             std::span<const double> lower,
                                             std::span<const double> upper, int maxIterations) {
  const size_t m = start.size();
  std::vector<double> p(m);
  for (size_t j = 0; j < m; ++j) p[j] = std::clamp(start[j], lower[j], upper[j]);
  std::vector<double> r(points), jac(points * m), trialR(points), trialJac(points * m);
  evaluate(p, r, jac);
  double cost = SumOfSquares(r);
  double lambda = 1e-3;
  BoundedFitResult result;

  for (int iteration = 0; iteration < maxIterations; ++iteration) {
    result.Iterations = iteration + 1;
    std::vector<double> gradient(m, 0), normal(m * m, 0);
    for (size_t i = 0; i < points; ++i)
      for (size_t j = 0; j < m; ++j) {
        gradient[j] += jac[i * m + j] * r[i];
        for (size_t k = 0; k < m; ++k) normal[j * m + k] += jac[i * m + j] * jac[i * m + k];
      }
    // A parameter at a bound that the descent direction pushes outwards stays there.
    std::vector<size_t> free;
    for (size_t j = 0; j < m; ++j) {
      const bool heldLow = p[j] <= lower[j] && gradient[j] > 0;
      const bool heldHigh = p[j] >= upper[j] && gradient[j] < 0;
      if (!heldLow && !heldHigh) free.push_back(j);
    }
    if (free.empty()) break;

    bool improved = false;
    while (!improved && lambda < 1e20) {
      const size_t n = free.size();
      std::vector<double> a(n * n), b(n), step;
      for (size_t u = 0; u < n; ++u) {
        for (size_t v = 0; v < n; ++v) a[u * n + v] = normal[free[u] * m + free[v]];
        const double diagonal = normal[free[u] * m + free[u]];
        a[u * n + u] += lambda * std::max(diagonal, 1e-12);
        b[u] = -gradient[free[u]];
      }
      if (!SolveSmall(a, b, n, step)) {
        lambda *= 10;
        continue;
      }
      std::vector<double> trial = p;
      for (size_t u = 0; u < n; ++u) {
        const size_t j = free[u];
        trial[j] = std::clamp(p[j] + step[u], lower[j], upper[j]);
      }
      if (trial == p) break;
      evaluate(trial, trialR, trialJac);
      const double trialCost = SumOfSquares(trialR);
      if (std::isfinite(trialCost) && trialCost < cost) {
        p = trial;
        r.swap(trialR);
        jac.swap(trialJac);
        cost = trialCost;
        lambda = std::max(lambda / 10, 1e-12);
        improved = true;
      } else {
        lambda *= 10;
      }
    }
    if (!improved) break;
  }
  result.Params = p;
  result.SumOfSquares = cost;
  return result;
}

}  // namespace milvastrin
