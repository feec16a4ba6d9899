/*
 * Turns a well's text into a reading: ParseNumber gives the number and MachineNumber decides
 * whether a double holds it.
 */
#include "import/well_reading.h"

#include "import/text_helpers.h"
#include "model/machine_number.h"
#include "model/plate_layout.h"

namespace milvastrin {

bool IsDoubleReading(Extended value) { return MachineNumber(value).has_value(); }

WellReading ReadWell(std::string_view text) {
  const std::optional<Extended> value = ParseNumber(text);
  if (!value) return {};
  // A number that no double holds is flagged, so WellReadingMessage can tell it from text that is
  // no number.
  if (!IsDoubleReading(*value)) return {std::nullopt, true};
  return {value, false};
}

std::string WellLabel(const WellPosition& well) {
  return PlateRowName(well.Row) + std::to_string(well.Column);
}

std::string WellReadingMessage(const WellPosition& well, const std::string& text,
                               const WellReading& reading) {
  return "well " + WellLabel(well) + ": \"" + text + "\"" +
         (reading.BeyondDouble ? " is beyond the range of a double" : " is an invalid float");
}

}  // namespace milvastrin
