// A whole plate's IC50 estimates: 7 compounds, each one main fit and 1000
// bootstrap refits, by nonlinear (on one thread and on all cores) and by
// linear regression; one compound's estimate; a batch of plates.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis_context.h"
#include "analysis/bootstrap.h"
#include "analysis/hill_fit_setup.h"
#include "analysis/ic50.h"
#include "model/assay_model.h"
#include "numeric/hill_model.h"
#include "numeric/module_state.h"
#include "numeric/nonlinear_fit.h"
#include "numeric/simplex.h"

namespace milvastrin {
namespace {

constexpr int kCompounds = 7;

// Hill curves on the Log10 dose scale (doses 1000, 100, 10, 1 at 3, 2, 1, 0):
// half-effect doses spread over the doses, slopes 0.7-3, maxima 70-100 %,
// normal noise of 3-6 % per well, clamped to 0..100 as the run does.
std::array<CompoundResult, kCompounds> NoisyPlate(unsigned seed = 15) {
  const double half[kCompounds] = {0.4, 0.8, 1.2, 1.5, 1.8, 2.1, 2.4};
  const double slope[kCompounds] = {0.7, 3.0, 1.2, 2.2, 1.0, 1.6, 2.6};
  const double top[kCompounds] = {100, 85, 95, 70, 90, 78, 98};
  const double noise[kCompounds] = {3, 5, 4, 6, 3.5, 4.5, 5.5};
  const double doses[4] = {1000, 100, 10, 1};
  std::mt19937 generator(seed);
  std::array<CompoundResult, kCompounds> records{};
  for (int c = 0; c < kCompounds; ++c) {
    std::normal_distribution<double> error(0, noise[c]);
    CompoundResult& r = records[c];
    r.Name = "Compound " + std::to_string(c + 1);
    for (int p = 0; p < kPointsPerRow; ++p) {
      const double x = 3 - p / 3;
      const double y = x == 0 ? 0 : top[c] / (1 + std::pow(half[c] / x, slope[c]));
      r.Points[p] = {std::clamp(y + error(generator), 0.0, 100.0), doses[p / 3], {}};
      r.PointUsed[p] = true;
    }
  }
  return records;
}

void RunPlate(benchmark::State& state, CalcMethod method, int threads) {
  const std::array<CompoundResult, kCompounds> plate = NoisyPlate();
  AnalysisContext context;
  context.Seed = 1;
  context.Threads = threads;
  int messages = 0;
  context.ReportMessage = [&messages](MessageKind, const std::string&) { ++messages; };
  for (auto _ : state) {
    std::array<CompoundResult, kCompounds> records = plate;
    for (CompoundResult& r : records) {
      r.IC50 = EstimateIC50(r, method, DoseScale::Log10, ResponseScale::Linear, 52, 48, context);
      benchmark::DoNotOptimize(r.CIHigh);
    }
  }
  // Failed estimates or intervals per plate; the data are chosen to have none.
  state.counters["messages"] = benchmark::Counter(messages, benchmark::Counter::kAvgIterations);
}

void BM_NonlinearPlate(benchmark::State& state) {
  RunPlate(state, CalcMethod::NonlinearRegression, static_cast<int>(state.range(0)));
}
// Argument: bootstrap threads, 0 for all cores. The CPU column is the whole
// process (all threads).
BENCHMARK(BM_NonlinearPlate)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_LinearPlate(benchmark::State& state) { RunPlate(state, CalcMethod::LinearRegression, 0); }
BENCHMARK(BM_LinearPlate)->Unit(benchmark::kMillisecond)->UseRealTime();

// One compound's nonlinear estimate: its main fit and 1000 bootstrap refits.
// Argument: bootstrap threads, 0 for all cores.
void BM_CompoundBootstrap(benchmark::State& state) {
  const CompoundResult compound = NoisyPlate()[2];
  AnalysisContext context;
  context.Seed = 1;
  context.Threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CompoundResult r = compound;
    r.IC50 = EstimateIC50(r, CalcMethod::NonlinearRegression, DoseScale::Log10,
                          ResponseScale::Linear, 52, 48, context);
    benchmark::DoNotOptimize(r.CIHigh);
  }
}
BENCHMARK(BM_CompoundBootstrap)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// One compound's four-parameter estimate on one thread: its fit from all
// starts, the step check and the IC50's interval. bench/hill4_cost.sh sets
// two builds of the tool side by side on a whole plate.
void BM_Hill4Compound(benchmark::State& state) {
  const CompoundResult compound = NoisyPlate()[2];
  AnalysisContext context;
  context.Seed = 1;
  context.Threads = 1;
  for (auto _ : state) {
    CompoundResult r = compound;
    r.IC50 = EstimateIC50(r, CalcMethod::NonlinearRegression, DoseScale::Log10,
                          ResponseScale::Linear, 52, 48, context, CurveModel::Hill4);
    benchmark::DoNotOptimize(r.CIHigh);
  }
}
BENCHMARK(BM_Hill4Compound)->Unit(benchmark::kMicrosecond);

// Many plates one after the other, each with its refits on all cores: the
// core's share of a batch. The CPU column per plate is the figure to watch.
void BM_ManyPlates(benchmark::State& state) {
  constexpr unsigned kPlates = 16;
  std::vector<std::array<CompoundResult, kCompounds>> plates;
  for (unsigned p = 0; p < kPlates; ++p) plates.push_back(NoisyPlate(100 + p));
  AnalysisContext context;
  context.Seed = 1;
  int messages = 0;
  context.ReportMessage = [&messages](MessageKind, const std::string&) { ++messages; };
  for (auto _ : state) {
    for (const auto& plate : plates) {
      std::array<CompoundResult, kCompounds> records = plate;
      for (CompoundResult& r : records) {
        r.IC50 = EstimateIC50(r, CalcMethod::NonlinearRegression, DoseScale::Log10,
                              ResponseScale::Linear, 52, 48, context);
        benchmark::DoNotOptimize(r.CIHigh);
      }
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPlates);
  state.counters["messages"] = benchmark::Counter(messages, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ManyPlates)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Objective evaluations per Hill fit over the plate's main fits and 1000
// residual resamples of each: the fit driver's own steps with a counting
// objective.
void BM_HillFitEvaluations(benchmark::State& state) {
  const std::array<CompoundResult, kCompounds> plate = NoisyPlate();
  int64_t evaluations = 0;
  int64_t fits = 0;
  for (auto _ : state) {
    evaluations = 0;
    fits = 0;
    std::mt19937 generator(7);
    for (const CompoundResult& r : plate) {
      TVector X(kPointsPerRow + 2, 0), Y(kPointsPerRow + 2, 0), Ycalc(kPointsPerRow + 2, 0);
      for (int j = 1; j <= kPointsPerRow; ++j) {
        X[j] = 3 - (j - 1) / 3;
        Y[j] = static_cast<double>(r.Points[j - 1].Inhibition);
      }
      const double high = HillParamTwoHigh(DoseScale::Log10, X, kPointsPerRow);
      const auto countFit = [&](const TVector& data, TVector& B) {
        SetHillFitOptions(high);
        ModuleState().WithBottom = false;
        PrepareNonlinearFit(HillModelValue, HillModelGradient, X, data, 1, kPointsPerRow, 1,
                            HillLastPar);
        double largest = 0;
        for (int j = 1; j <= kPointsPerRow; ++j) largest = std::max(largest, data[j]);
        B.assign(10, 0);
        B[1] = std::min(largest, 100.0);
        B[2] = 1;
        B[3] = 1;
        double Fmin = 0;
        MinimizeSimplex(
            [&evaluations](const TVector& P) {
              ++evaluations;
              return SumOfSquares(P);
            },
            1, HillLastPar, B, kHillMaxIter, kHillTolerance, Fmin);
        ++fits;
      };
      TVector B;
      countFit(Y, B);
      for (int j = 1; j <= kPointsPerRow; ++j) Ycalc[j] = HillModelValue(X[j], B);
      std::uniform_int_distribution<int> draw(1, kPointsPerRow);
      TVector Ystar(kPointsPerRow + 2, 0);
      for (int k = 0; k < kBootstrapRefits; ++k) {
        for (int j = 1; j <= kPointsPerRow; ++j) {
          const int r2 = draw(generator);
          Ystar[j] = Ycalc[j] + (Y[r2] - Ycalc[r2]);
        }
        TVector Bk;
        countFit(Ystar, Bk);
      }
    }
  }
  state.counters["fits"] = static_cast<double>(fits);
  state.counters["evals/fit"] = static_cast<double>(evaluations) / static_cast<double>(fits);
}
BENCHMARK(BM_HillFitEvaluations)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace milvastrin
