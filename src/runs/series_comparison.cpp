/*
 * CompareSeries picks the pairs of series, pools each pair's doses and responses to set the fit
 * bounds, and compares the two curves within them. CompoundSeries builds those series from a plate
 * run, taking only the used points of written compound slots.
 */
#include "runs/series_comparison.h"

#include <algorithm>
#include <utility>

#include "analysis/table_fit.h"

namespace milvastrin {

std::vector<NamedComparison> CompareSeries(const std::vector<DoseSeries>& series,
                                           const ComparisonFit& fit,
                                           const std::optional<std::string>& compareTo,
                                           bool sharedSlope) {
  std::vector<std::pair<size_t, size_t>> pairs;
  // With series A, B, C and compareTo "B", the pairs are (A,B) and (C,B); without it they are
  // (A,B), (A,C) and (B,C).
  if (compareTo) {
    // If several series share the name, the first one is the reference.
    const auto reference = std::find_if(series.begin(), series.end(),
                                        [&](const DoseSeries& s) { return s.Name == *compareTo; });
    if (reference == series.end())
      throw DoseTableError("--compare-to: no series is named \"" + *compareTo + "\"");
    const size_t b = static_cast<size_t>(reference - series.begin());
    for (size_t a = 0; a < series.size(); ++a)
      if (a != b) pairs.emplace_back(a, b);
  } else {
    for (size_t a = 0; a < series.size(); ++a)
      for (size_t b = a + 1; b < series.size(); ++b) pairs.emplace_back(a, b);
  }
  std::vector<NamedComparison> comparisons;
  for (const auto& [a, b] : pairs) {
    const DoseSeries& x = series[a];
    const DoseSeries& y = series[b];
    std::vector<double> doses = x.Doses, responses = x.Responses;
    doses.insert(doses.end(), y.Doses.begin(), y.Doses.end());
    responses.insert(responses.end(), y.Responses.begin(), y.Responses.end());
    // The bounds come from both series pooled, so both curves are fitted within the same limits.
    DoseCurveBounds bounds = TableFitBounds(doses, responses, fit.WithBottom, fit.Held);
    // Plate bounds replace the table bounds computed just above, and the held parameters are then
    // applied to them again.
    if (fit.PlateBounds) {
      bounds = PlateHill4Bounds(doses);
      HoldParameters(bounds, fit.Held);
    }
    comparisons.push_back(
        {x.Name, y.Name,
         CompareCurves({CurveSeries{x.Doses, x.Responses}, CurveSeries{y.Doses, y.Responses}},
                       bounds, sharedSlope)});
  }
  return comparisons;
}

std::vector<DoseSeries> CompoundSeries(const std::vector<CompoundResult>& results,
                                       const std::vector<bool>& written) {
  std::vector<DoseSeries> series;
  // The loop stops at the shorter of the two vectors.
  for (size_t i = 0; i < results.size() && i < written.size(); ++i) {
    if (!written[i]) continue;
    const CompoundResult& record = results[i];
    DoseSeries s{record.Name, {}, {}};
    for (size_t p = 0; p < record.Points.size() && p < record.PointUsed.size(); ++p) {
      if (!record.PointUsed[p]) continue;
      const ResponsePoint& point = record.Points[p];
      s.Doses.push_back(static_cast<double>(point.Concentration));
      // The unclamped inhibition is used when present, otherwise the stored inhibition.
      s.Responses.push_back(static_cast<double>(point.Unclamped.value_or(point.Inhibition)));
    }
    // A written compound with no used points is still added, with empty doses and responses.
    series.push_back(std::move(s));
  }
  return series;
}

}  // namespace milvastrin
