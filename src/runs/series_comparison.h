#pragma once
// The curves of a table's series, or of a plate's compounds, compared two by
// two (--compare, --compare-to, --shared slope).

#include <optional>
#include <string>
#include <vector>

#include "analysis/curve_comparison.h"
#include "import/dose_table.h"
#include "model/assay_model.h"

namespace milvastrin {

struct ComparisonFit {
  bool WithBottom = true;
  CurveParameterValues Held;
  // The plate's bounds of percent inhibitions, not the table's of the responses.
  bool PlateBounds = false;
};

// Every pair of series in order (A before B), or with compareTo each other
// series against that one (as B). Throws DoseTableError when no series has
// that name. Each pair is fitted within the bounds of its pooled data.
std::vector<NamedComparison> CompareSeries(const std::vector<DoseSeries>& series,
                                           const ComparisonFit& fit,
                                           const std::optional<std::string>& compareTo,
                                           bool sharedSlope);

// The compounds of a plate run: their used points, percent inhibitions
// (unclamped); a compound row not written is left out.
std::vector<DoseSeries> CompoundSeries(const std::vector<CompoundResult>& results,
                                       const std::vector<bool>& written);

}  // namespace milvastrin
