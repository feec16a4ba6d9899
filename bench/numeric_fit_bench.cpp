// Cost of the nonlinear IC50 fit: one objective evaluation and one whole Hill
// fit on a typical plate row (4 doses x 3 wells, log-dose 0..3).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "numeric/hill_model.h"
#include "numeric/module_state.h"
#include "numeric/nonlinear_fit.h"
#include "numeric/num_types.h"
#include "numeric/simplex.h"

namespace milvastrin {
namespace {

constexpr int32_t N = 12;

struct Row {
  TVector X, Y;
};

// Percent inhibition of a curve with top 95, half effect at log-dose 1.5 and
// slope 1.2, plus normal noise (sd 4) from a fixed seed.
Row TypicalRow(unsigned seed = 12345) {
  Row r;
  AllocVector(r.X, N + 1);
  AllocVector(r.Y, N + 1);
  std::mt19937 gen(seed);
  std::normal_distribution<double> noise(0, 4);
  for (int32_t i = 1; i <= N; ++i) {
    const double x = (i - 1) / 3;
    r.X[i] = x;
    const double y = x == 0 ? 0 : 95 / (1 + std::pow(1.5 / x, 1.2));
    r.Y[i] = y + noise(gen);
  }
  return r;
}

// The options and start values of the nonlinear IC50 estimate.
TVector StartValues(const Row& r) {
  SetMinimizer(MinimizerSimplex);
  SetFitParamBounds(1, 0, 100);
  SetFitParamBounds(2, 0, 100);
  SetFitParamBounds(3, 0, 1000);
  SetFitParamBounds(4, 0, 1000);
  TVector B;
  AllocVector(B, GetFitParamLimit() - 1);
  const double top = *std::max_element(r.Y.begin() + 1, r.Y.begin() + N + 1);
  B[1] = std::max(top, 0.0);
  B[2] = 1;
  B[3] = 1;
  return B;
}

void BM_SumOfSquares(benchmark::State& state) {
  const Row r = TypicalRow();
  StartValues(r);
  ModuleState().WithBottom = false;
  PrepareNonlinearFit(HillModelValue, HillModelGradient, r.X, r.Y, 1, N, 1, HillLastPar);
  TVector B;
  AllocVector(B, HillLastPar);
  B[1] = 93.7;
  B[2] = 1.43;
  B[3] = 1.27;
  for (auto _ : state) {
    benchmark::DoNotOptimize(B.data());
    benchmark::DoNotOptimize(SumOfSquares(B));
  }
}
BENCHMARK(BM_SumOfSquares);

// Objective evaluations of one fit: the driver's own steps with a counting
// objective (the fit is deterministic, so every iteration costs the same).
int64_t EvaluationsPerFit(const Row& r, const TVector& start) {
  ModuleState().WithBottom = false;
  PrepareNonlinearFit(HillModelValue, HillModelGradient, r.X, r.Y, 1, N, 1, HillLastPar);
  int64_t count = 0;
  TVector B = start;
  double Fmin = 0;
  MinimizeSimplex(
      [&count](const TVector& P) {
        ++count;
        return SumOfSquares(P);
      },
      1, HillLastPar, B, 5000, 1e-4, Fmin);
  return count;
}

// Cycles through 16 noise draws so that the time and the evaluation count are
// means over typical rows rather than one lucky or unlucky set.
void BM_FitHill(benchmark::State& state) {
  constexpr unsigned Rows = 16;
  std::vector<Row> rows;
  std::vector<TVector> starts;
  double evaluations = 0;
  for (unsigned k = 0; k < Rows; ++k) {
    rows.push_back(TypicalRow(1000 + k));
    starts.push_back(StartValues(rows.back()));
    evaluations += static_cast<double>(EvaluationsPerFit(rows.back(), starts.back()));
  }
  evaluations /= Rows;
  TMatrix V;
  AllocMatrix(V, 9, 9);
  TVector B;
  unsigned k = 0;
  int failures = 0;
  for (auto _ : state) {
    B = starts[k];
    FitHill(1, N, false, rows[k].X, rows[k].Y, 5000, 1e-4, B, V);
    failures += GetNumError() != 0;
    benchmark::DoNotOptimize(B.data());
    k = (k + 1) % Rows;
  }
  if (failures > 0) state.SkipWithError("a fit failed");
  state.counters["evals/fit"] = evaluations;
  state.counters["ns/eval"] = benchmark::Counter(
      evaluations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FitHill);

}  // namespace
}  // namespace milvastrin
