#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "numeric/special_functions.h"

namespace milvastrin {
namespace {

// The t value of every bootstrap confidence interval.
void BM_StudentQuantile999(benchmark::State& state) {
  int32_t nu = 999;
  double p = 0.975;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nu);
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(StudentQuantile(nu, p));
  }
}
BENCHMARK(BM_StudentQuantile999);

// The Hill model's (B[2] / x)^B[3] at the doses of a typical 3-parameter fit:
// IC50 3.26, slope -2.47, doses 0.94 to 30.
void BM_SafePowerHill(benchmark::State& state) {
  const double doses[] = {0.94, 1.88, 3.75, 7.5, 15, 30};
  double ic50 = 3.26336;
  double slope = -2.47033;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ic50);
    benchmark::DoNotOptimize(slope);
    benchmark::DoNotOptimize(SafePower(ic50 / doses[i], slope));
    i = i == 5 ? 0 : i + 1;
  }
}
BENCHMARK(BM_SafePowerHill);

}  // namespace
}  // namespace milvastrin
