// The table readers on inputs that were slow before: a type pattern of many
// stars against a long word (quadratic for a backtracking match), and a
// dose table of many short series (quadratic for a search by name per line).
// Both must grow in proportion to their input: compare the ranges.

#include <benchmark/benchmark.h>

#include <string>

#include "import/dose_table.h"
#include "import/long_table.h"

namespace milvastrin {
namespace {

void BM_TypePatternAgainstALongWord(benchmark::State& state) {
  const size_t length = static_cast<size_t>(state.range(0));
  const std::string text(length, 'a');
  // Never matches: every part is found but the last.
  const std::string pattern = "*" + std::string(length / 2, 'a') + "b*";
  for (auto _ : state) benchmark::DoNotOptimize(MatchesTypePattern(pattern, text));
  state.SetComplexityN(state.range(0));
}

void BM_DoseTableOfManySeries(benchmark::State& state) {
  std::string text = "name,dose,response\n";
  for (int64_t s = 0; s < state.range(0); ++s)
    for (const char* line : {",1,0.9\n", ",10,0.5\n", ",100,0.1\n"})
      text += "series" + std::to_string(s) + line;
  for (auto _ : state) benchmark::DoNotOptimize(ReadDoseTable(text));
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_TypePatternAgainstALongWord)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity();
BENCHMARK(BM_DoseTableOfManySeries)
    ->RangeMultiplier(10)
    ->Range(100, 100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
}  // namespace milvastrin
