// Splitting file bytes into lines and reading them as an export: a realistic
// plate file, and the degenerate 10 MB files of nothing but line ends or
// Latin-1 bytes that must stay linear in time and compact in memory.

#include <benchmark/benchmark.h>

#include <string>

#include "import/plate_import.h"
#include "import/text_lines.h"

namespace milvastrin {
namespace {

// A Genesis export of the usual shape: a few metadata lines, one data block.
std::string ExampleBytes() {
  std::string bytes =
      "LABSYSTEMS GENESIS V3.05\r\nFilter 1 540\r\nComments:\r\nHeLa, 48 h\r\n"
      "Raw data values\r\n      1     2     3     4     5     6     7     8     9    10    11    "
      "12\r\n";
  for (const char row : std::string("ABCDEFGH")) {
    bytes += row;
    for (int c = 0; c < 12; ++c) bytes += " 0." + std::to_string(512 + 37 * c);
    bytes += "\r\n";
  }
  return bytes;
}

std::string Repeated(const std::string& unit, size_t bytes) {
  std::string out;
  out.reserve(bytes);
  while (out.size() + unit.size() <= bytes) out += unit;
  return out;
}

void ReadBytesAsGenesis(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    const TextLines lines = SplitLines(bytes);
    benchmark::DoNotOptimize(ReadGenesisExport(lines.WithoutFirst()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_GenesisExample(benchmark::State& state) { ReadBytesAsGenesis(state, ExampleBytes()); }
void BM_OnlyLineFeeds10MB(benchmark::State& state) {
  ReadBytesAsGenesis(state, Repeated("\n", 10'000'000));
}
void BM_OnlyCrLf10MB(benchmark::State& state) {
  ReadBytesAsGenesis(state, Repeated("\r\n", 10'000'000));
}
void BM_Latin1Lines10MB(benchmark::State& state) {
  ReadBytesAsGenesis(state, Repeated("\xB5\xFF\n", 10'000'000));
}

BENCHMARK(BM_GenesisExample);
BENCHMARK(BM_OnlyLineFeeds10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnlyCrLf10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Latin1Lines10MB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace milvastrin
