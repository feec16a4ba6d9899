#include "analysis/bootstrap.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/bootstrap_steps.h"
#include "analysis/hill_fit_setup.h"
#include "analysis/scales.h"
#include "numeric/float_trap.h"
#include "numeric/hill_model.h"
#include "numeric/linear_fit.h"
#include "numeric/special_functions.h"

namespace milvastrin {

std::optional<Extended> LinearRefitEstimate(const TVector& X, const TVector& Ystar, int n,
                                            Extended targetY, TVector& B, TMatrix& V) {
  FitStraightLine(1, n, X, Ystar, B, V);
  if (GetNumError() != NumOk) return std::nullopt;
  return TrappedDivide(targetY - B[0], static_cast<Extended>(B[1]));
}

std::optional<Extended> HillRefitEstimate(const TVector& X, const TVector& Ystar, int n,
                                          Extended targetY, double paramTwoHigh, TVector& B,
                                          TMatrix& V) {
  SetHillFitOptions(paramTwoHigh);
  double largest = 0;
  for (int j = 1; j <= n; ++j) largest = std::max(largest, Ystar[j]);
  B[0] = 0;
  B[1] = std::min(largest, 100.0);
  B[2] = 1;
  B[3] = 1;
  FitHill(1, n, false, X, Ystar, kHillMaxIter, kHillTolerance, B, V);
  if (GetNumError() != NumOk || B[1] <= targetY) return std::nullopt;
  return HillDoseAtLevel(B, targetY);
}

uint64_t BootstrapClockSeed() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

int RefitProgressPosition(int k) {
  int position = k / 10;
  const int rest = k % 10;
  if (rest > 5 || (rest == 5 && position % 2 == 1)) ++position;
  return position;
}

Extended BootstrapSD(std::span<const Extended> estimates) {
  if (estimates.size() < 2) return 0;
  Extended sum = 0;
  Extended sumOfSquares = 0;
  for (const Extended e : estimates) {
    sum += e;
    sumOfSquares += e * e;
  }
  // An overflowing sum would otherwise leave a NaN radicand, shown as 0.
  CheckedFinite(sumOfSquares);
  const Extended squaredSum = CheckedFinite(sum * sum);
  const auto m = static_cast<Extended>(estimates.size());
  // Refits that all reproduce the fit leave a radicand of rounding size,
  // possibly below zero.
  const Extended radicand = (sumOfSquares - squaredSum / m) / (m - 1);
  return radicand > 0 ? std::sqrt(radicand) : 0;
}

void SetConfidenceLimits(CompoundResult& record, Extended s, DoseScale xScale, Extended shift) {
  const Extended t = StudentQuantile(kBootstrapRefits - 1, 0.975);
  const Extended lowX = record.X50 - s * t;
  const Extended highX = record.X50 + s * t;
  // Both limits or neither: a back-transform that traps leaves the record as it was.
  const Extended low = InverseDoseTransform(xScale, lowX - shift);
  const Extended high = InverseDoseTransform(xScale, highX - shift);
  record.CILowX = lowX;
  record.CIHighX = highX;
  record.CILow = low;
  record.CIHigh = high;
}

namespace {

struct RefitResult {
  Extended Estimate = 0;
  bool Ok = false;
  std::exception_ptr Trap;
};

struct BootstrapInput {
  CalcMethod Method;
  const TVector& X;
  const TVector& Ycalc;
  std::vector<Extended> Residuals;  // E[1..n]
  std::vector<int> Draws;           // refit k's draws r at (k − 1)·n .. k·n − 1
  int N;
  Extended TargetY;
  double ParamTwoHigh;
};

// The vectors one thread refits with, allocated once.
struct RefitWork {
  TVector Ystar;
  TVector B;
  TMatrix V;

  explicit RefitWork(int n) {
    AllocVector(Ystar, n + 1);
    AllocVector(B, GetFitParamLimit() - 1);
    AllocMatrix(V, 9, 9);
  }
};

RefitResult RunRefit(const BootstrapInput& in, int k, RefitWork& work) {
  const int* draws = in.Draws.data() + static_cast<size_t>(k - 1) * in.N;
  for (int i = 1; i <= in.N; ++i)
    work.Ystar[i] = static_cast<double>(in.Ycalc[i] + in.Residuals[draws[i - 1]]);
  const std::optional<Extended> estimate =
      in.Method == CalcMethod::LinearRegression
          ? LinearRefitEstimate(in.X, work.Ystar, in.N, in.TargetY, work.B, work.V)
          : HillRefitEstimate(in.X, work.Ystar, in.N, in.TargetY, in.ParamTwoHigh, work.B, work.V);
  RefitResult result;
  if (estimate) {
    result.Estimate = *estimate;
    result.Ok = true;
  }
  return result;
}

void ReportRefit(const AnalysisContext& context, int k) {
  if (context.ReportProgress) context.ReportProgress(RefitProgressPosition(k));
  if (context.ProcessPendingEvents) context.ProcessPendingEvents();
}

// One refit after the other on the calling thread; a trap ends the bootstrap
// where it occurs.
void RunRefitsHere(const BootstrapInput& in, std::vector<RefitResult>& results,
                   const AnalysisContext& context) {
  RefitWork work(in.N);
  for (int k = 1; k <= kBootstrapRefits; ++k) {
    ReportRefit(context, k);
    results[k - 1] = RunRefit(in, k, work);
  }
}

// Workers take refits in increasing order; the calling thread reports them in
// order as they complete, waking for a few at a time so that it takes little
// from the workers. After a trap in refit k no refit above k starts, and the
// trap of the lowest refit reaches the caller, as it would one at a time.
void RunRefitsOnWorkers(const BootstrapInput& in, std::vector<RefitResult>& results,
                        const AnalysisContext& context, int threads) {
  constexpr int kReportBatch = 8;
  std::atomic<int> next{1};
  std::atomic<int> stopAbove{kBootstrapRefits};
  std::mutex mutex;
  std::condition_variable refitDone;
  std::vector<char> done(kBootstrapRefits + 1, 0);  // guarded by mutex
  int awaited = 0;                                  // guarded by mutex

  const auto worker = [&] {
    RefitWork work(in.N);
    for (int k = next++; k <= kBootstrapRefits; k = next++) {
      if (k <= stopAbove.load()) {
        try {
          results[k - 1] = RunRefit(in, k, work);
        } catch (...) {
          results[k - 1].Trap = std::current_exception();
          int limit = stopAbove.load();
          while (k < limit && !stopAbove.compare_exchange_weak(limit, k)) {
          }
        }
      }
      bool wake = false;
      {
        const std::lock_guard lock(mutex);
        done[k] = 1;
        wake = k == awaited;
      }
      if (wake) refitDone.notify_one();
    }
  };

  std::vector<std::jthread> workers;
  // Declared after the workers so that it runs first when the calling thread
  // leaves early: no new refit starts, and the workers are then joined.
  struct StopOnExit {
    std::atomic<int>& stopAbove;
    ~StopOnExit() { stopAbove = 0; }
  } stopOnExit{stopAbove};
  for (int t = 0; t < threads; ++t) workers.emplace_back(worker);

  int k = 1;
  while (k <= kBootstrapRefits) {
    int ready = k;  // refits k..ready − 1 are done
    {
      std::unique_lock lock(mutex);
      const int batchEnd = std::min(k + kReportBatch - 1, kBootstrapRefits);
      for (;;) {
        if (!done[k])
          awaited = k;
        else if (!done[batchEnd])
          awaited = batchEnd;
        else
          break;
        refitDone.wait(lock);
      }
      while (ready <= kBootstrapRefits && done[ready]) ++ready;
    }
    for (; k < ready; ++k) {
      ReportRefit(context, k);
      if (results[k - 1].Trap) return;
    }
  }
}

int WorkerCount(const AnalysisContext& context) {
  const int requested =
      context.Threads > 0 ? context.Threads : static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(requested, 1, kBootstrapRefits);
}

}  // namespace

namespace {

bool RunBootstrap(BootstrapInput& in, const TVector& Y, CompoundResult& record, DoseScale xScale,
                  Extended shift, const AnalysisContext& context) {
  const CalcMethod method = in.Method;
  const int n = in.N;
  const TVector& Ycalc = in.Ycalc;
  const uint64_t seed = context.Seed ? *context.Seed : BootstrapClockSeed();
  std::seed_seq seedSequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)};
  std::mt19937 generator(seedSequence);

  in.Residuals.assign(static_cast<size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i)
    in.Residuals[i] = static_cast<Extended>(Y[i]) - static_cast<Extended>(Ycalc[i]);
  // Every draw is taken here, in refit order, so that each refit's resample
  // depends on the seed and its number only, however many threads refit.
  if (n > 0) {
    std::uniform_int_distribution<int> draw(1, n);
    in.Draws.resize(static_cast<size_t>(kBootstrapRefits) * n);
    for (int& r : in.Draws) r = draw(generator);
  }

  // A trap in a refit, the spread or the limits fails this interval only.
  bool ok = false;
  try {
    std::vector<RefitResult> results(kBootstrapRefits);
    // Straight-line refits take well under a microsecond: handing them to
    // workers would cost more than it saves.
    const int threads = method == CalcMethod::LinearRegression ? 1 : WorkerCount(context);
    if (threads == 1)
      RunRefitsHere(in, results, context);
    else
      RunRefitsOnWorkers(in, results, context, threads);
    for (const RefitResult& r : results)
      if (r.Trap) std::rethrow_exception(r.Trap);

    ok = std::all_of(results.begin(), results.end(), [](const RefitResult& r) { return r.Ok; });
    if (ok) {
      std::vector<Extended> estimates(kBootstrapRefits);
      for (int k = 0; k < kBootstrapRefits; ++k) estimates[k] = results[k].Estimate;
      SetConfidenceLimits(record, BootstrapSD(estimates), xScale, shift);
    }
  } catch (const FloatingPointError&) {
    ok = false;
  }
  if (!ok) {
    ReportMessage(context, MessageKind::Error,
                  method == CalcMethod::LinearRegression
                      ? std::string("Bootstrapping failed. 95% CI for IC50 will not be estimated.")
                      : "Bootstrapping failed for compound " + record.Name +
                            ". 95% CI for its IC50 will not be estimated. This is probably due to "
                            "poor data quality, repeating test is recommended.");
    record.CILow = 0;
    record.CIHigh = 0;
  }
  return ok;
}

}  // namespace

bool BootstrapCI(CalcMethod method, const TVector& X, const TVector& Y, const TVector& Ycalc, int n,
                 CompoundResult& record, DoseScale xScale, Extended shift, double paramTwoHigh,
                 const AnalysisContext& context) {
  BootstrapInput in{method, X, Ycalc, {}, {}, n, record.TargetY, paramTwoHigh};
  return RunBootstrap(in, Y, record, xScale, shift, context);
}

}  // namespace milvastrin
