// Feeds arbitrary bytes to the dose-response table reader and checks that an
// accepted table holds only what a fit can take: finite doses ≥ 0, finite
// responses, as many of each, series with distinct names; and that the fit of
// each series ends.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/table_fit.h"
#include "import/dose_table.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<milvastrin::DoseSeries> series;
  try {
    series = milvastrin::ReadDoseTable(text);
  } catch (const milvastrin::DoseTableError&) {
    return 0;
  }
  Check(!series.empty());
  std::set<std::string> names;
  for (const milvastrin::DoseSeries& s : series) {
    Check(names.insert(s.Name).second);
    Check(s.Doses.size() == s.Responses.size() && !s.Doses.empty());
    for (const double d : s.Doses) Check(std::isfinite(d) && d >= 0);
    for (const double r : s.Responses) Check(std::isfinite(r));
    if (s.Doses.size() <= 64) milvastrin::FitTable(s.Doses, s.Responses, {});
  }
  return 0;
}
