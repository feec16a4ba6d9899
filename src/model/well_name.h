#pragma once
// Well names: "B3", "b03", "AF48". Every front end reads them here, so a name
// means the same well in a plate map, a table, --discard and --set.

#include <optional>
#include <string>
#include <string_view>

#include "model/assay_model.h"

namespace milvastrin {

// "B3", "AF48": the row's letters and the column without leading zeros.
std::string WellName(const WellPosition& well);

// "A1..H12": the wells of a plate of rows × columns.
std::string WellRange(int rows, int columns);

struct WellNameParts {
  WellPosition Position;
  std::string Name;  // as WellName gives it, however the text spelled it
};

// One or two row letters in either case and a column number, leading zeros
// allowed; nullopt when the text is not of that form. Positions past every
// plate are returned too (a column of four or more digits as 1000), for the
// caller to refuse by name.
std::optional<WellNameParts> ReadWellName(std::string_view text);

// The well the text names on a plate of rows × columns; nullopt when the
// text is no well name or the well lies off that plate.
std::optional<WellPosition> ParseWellName(std::string_view text, int rows, int columns);

}  // namespace milvastrin
