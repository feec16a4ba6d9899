#pragma once
// A compound's dilution series laid over a selection of wells: one dose per
// column of the selection (replicates down each column) or per row
// (replicates along each row), the highest dose in the leftmost column or the
// top row.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "import/plate_map_draft.h"
#include "model/assay_model.h"
#include "model/extended.h"

namespace milvastrin {

enum class Replicates { AlongRows, AlongColumns };

// The doses the selection needs: its distinct columns with replicates along
// columns, its distinct rows with replicates along rows.
size_t SeriesLength(std::span<const WellPosition> wells, Replicates replicates);

// "2", "3", "10", "sqrt(10)", "√10" (blanks allowed); nullopt unless above 1
// and finite.
std::optional<Extended> ParseDilutionFactor(std::string_view text);

// count doses from highest (as typed), each the one before divided by factor,
// every one as its 15 significant digits read back, so a saved map writes it
// as typed by hand. Or the fault of the first dose a map could not hold.
std::variant<std::vector<Extended>, std::string> DilutionDoses(std::string_view highest,
                                                               Extended factor, size_t count);

// Doses typed as a list, separated by blanks, ';' or ','. Or the fault of the
// first one that is not a dose.
std::variant<std::vector<Extended>, std::string> DoseList(std::string_view text);

// Each well's dose; a single dose goes to every well. Throws
// std::runtime_error when the doses are not as many as the selection needs.
std::vector<CompoundDose> FillSeries(std::span<const WellPosition> wells, Replicates replicates,
                                     std::span<const Extended> doses);

}  // namespace milvastrin
