/*
 * Reads the time-zero plate the way the run's options read the plate, then takes its reading Tz
 * from the controls of the run's layout.
 */
#include "runs/time_zero.h"

#include "analysis/fixed_design.h"

namespace milvastrin {

LoadedPlate LoadTimeZeroPlate(const RunOptions& options) {
  return ReadPlate(options.TimeZeroFile, ReadPlateText(options.TimeZeroFile), ReadingOf(options));
}

std::optional<double> TimeZeroOf(const LoadedPlate& timeZero, const RunOptions& options) {
  const CalcSettings& settings = options.Settings;
  std::optional<PlateLayout> layout = options.Layout;
  if (!layout) {
    // Without a plate map, the fixed design needs a control row from 1 to kPlateRows; otherwise
    // there is no layout to read.
    if (settings.ControlRow < 1 || settings.ControlRow > kPlateRows) return std::nullopt;
    layout = FixedDesignLayout(settings);
  }
  Plate plate = timeZero.plate;
  const std::optional<double> tz = TimeZeroReading(plate, *layout, settings);
  // TimeZeroReading gives nothing here, and that is an input error of the time-zero file.
  if (!tz)
    throw InputError(timeZero.path +
                     ": the time-zero plate's control of cells is not above its control of "
                     "medium, so it gives no reading of the cells when the drug was added");
  return tz;
}

}  // namespace milvastrin
