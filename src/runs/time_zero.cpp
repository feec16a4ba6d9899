#include "runs/time_zero.h"

#include "analysis/fixed_design.h"
#include "model/number_format.h"

namespace milvastrin {

LoadedPlate LoadTimeZeroPlate(const RunOptions& options) {
  return ReadPlate(options.TimeZeroFile, ReadPlateText(options.TimeZeroFile), ReadingOf(options));
}

std::optional<double> TimeZeroOf(const LoadedPlate& timeZero, const RunOptions& options) {
  const CalcSettings& settings = options.Settings;
  std::optional<PlateLayout> layout = options.Layout;
  if (!layout) {
    if (settings.ControlRow < 1 || settings.ControlRow > kPlateRows) return std::nullopt;
    layout = FixedDesignLayout(settings);
  }
  Plate plate = timeZero.plate;
  const double tz = TimeZeroReading(plate, *layout, settings);
  if (!(tz > 0))
    throw InputError(timeZero.path +
                     ": the time-zero plate's control of cells is not above its control of "
                     "medium (cells - medium = " +
                     FormatGeneral(tz, 4) + "), so it holds no reading of the cells");
  return tz;
}

}  // namespace milvastrin
