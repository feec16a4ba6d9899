#pragma once
// A well's text as a reading: a number that a double holds, since every
// output and the analysis file carry readings as doubles.

#include <optional>
#include <string>
#include <string_view>

#include "model/assay_model.h"
#include "model/extended.h"

namespace milvastrin {

struct WellReading {
  std::optional<Extended> Value;  // none when the text is no reading
  bool BeyondDouble = false;      // a number, but no double holds it
};

// ParseNumber's number, kept only when it is 0 or a finite double of full
// precision (as MachineNumber accepts it): 1e400 or 1e-310 is refused.
WellReading ReadWell(std::string_view text);

// A value computed from readings (a difference) under the same rule.
bool IsDoubleReading(Extended value);

// "B3".
std::string WellLabel(const WellPosition& well);

// "well B3: \"x\" is an invalid float" or
// "well B3: \"1e400\" is beyond the range of a double".
std::string WellReadingMessage(const WellPosition& well, const std::string& text,
                               const WellReading& reading);

}  // namespace milvastrin
