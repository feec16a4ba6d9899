/*
 * RunToText renders one plate run as plain text: the file and its kind, the control, medium and
 * plate-quality lines once the row checks passed, then for each written compound its IC50,
 * interval, a three-column grid and any growth lines. Comparisons, outlier wells, messages and the
 * reason the run stopped follow. The grid's columns are aligned by display width, counted in UTF-8
 * code points, so multibyte signs do not push columns out of line.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "analysis/plate_quality.h"
#include "analysis/result_table.h"
#include "model/number_format.h"
#include "output/comparison_output.h"
#include "output/growth_table.h"
#include "runs/output_formats.h"

namespace milvastrin {

namespace {

// Code points, not bytes: "±" is one column.
size_t DisplayWidth(const std::string& text) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx); "±5" is three bytes but
  // width 2.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
  }));
}

std::string PadRight(const std::string& text, size_t width) {
  const size_t shown = DisplayWidth(text);
  // Text already as wide as the column, or wider, is returned whole, never cut.
  return shown >= width ? text : text + std::string(width - shown, ' ');
}

std::string PadLeft(const std::string& text, size_t width) {
  const size_t shown = DisplayWidth(text);
  return shown >= width ? text : std::string(width - shown, ' ') + text;
}

std::string GridText(const std::vector<std::array<std::string, 3>>& grid) {
  // Each column is as wide as its widest cell; the first two are left-aligned, the third
  // right-aligned, with three spaces before and between them.
  std::array<size_t, 3> widths{};
  for (const auto& row : grid)
    for (size_t c = 0; c < 3; ++c) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  std::string text;
  for (const auto& row : grid)
    text += "   " + PadRight(row[0], widths[0]) + "   " + PadRight(row[1], widths[1]) + "   " +
            PadLeft(row[2], widths[2]) + "\n";
  return text;
}

}  // namespace

std::string RunToText(const RunOptions& options, const PlateRun& run) {
  std::string text = "File: " + options.PlateFile + " (" +
                     (options.TablePlate ? "table" : ImportKindName(run.Source.kind)) + ")\n";
  if (options.TablePlate) text += "Plate: " + *options.TablePlate + "\n";
  // The control and quality lines exist only once the run got past the row checks.
  if (run.ControlsComputed) {
    if (const std::optional<int> control = ControlsPlateRow(run.State))
      text += "Control row: " + RowName(*control) + "\n";
    text += CellsLabelText(run.State.controls, ReadingTextOf(run.State)) + "\n";
    text += MediumLabelText(run.State.controls, ReadingTextOf(run.State)) + "\n";
    text += PlateQualityText(ComputePlateQuality(run.State)) + "\n";
    if (run.TimeZero && run.Tz)
      text += "Time zero: " + run.TimeZero->path + ", Tz " + FormatFixed(*run.Tz, 3) + "\n";
  }
  if (run.ControlsComputed) {
    text += MethodLabelText(run.State.settings.Method) + "\n";
    if (run.Seed) text += "Seed: " + std::to_string(*run.Seed) + "\n";
    // RowsWritten is indexed by compound slot, and the same index picks the output row, result and
    // growth.
    for (size_t i = 0; i < run.RowsWritten.size(); ++i) {
      if (!run.RowsWritten[i]) continue;
      const RowTexts& row = run.Output.Rows[i];
      const std::optional<int> plateRow = CompoundPlateRow(run.State, i);
      // A compound across rows goes by its place in the plate map.
      const std::string label = plateRow ? RowName(*plateRow) : std::to_string(i + 1);
      text += "\n" + label + ": " + row.Title + "\n";
      const bool extrapolated = IsExtrapolated(run.State.results[i]);
      text += "   " + row.IC50Text + (extrapolated ? " (extrapolated)" : "") + "\n";
      if (!row.IntervalText.empty()) text += "   " + row.IntervalText + "\n";
      text += GridText(row.Grid);
      // Growth is empty without a time-zero plate, so its size is checked first.
      if (i < run.Growth.size() && run.Growth[i]) {
        const std::string& units = run.State.settings.Units;
        text += "   " + GrowthLevelsLine(*run.Growth[i], units) + "\n";
        text += "   " + GrowthRateLine(*run.Growth[i], units) + "\n";
      }
    }
  }

  if (run.Comparisons) text += ComparisonText(*run.Comparisons, options.SharedSlope);

  const std::vector<WellPosition> outliers = OutlierWells(run.State.plate);
  std::string names;
  for (const WellPosition& well : outliers) names += (names.empty() ? "" : ", ") + WellName(well);
  text += "\nOutliers: " + (names.empty() ? std::string("none") : names) + "\n";

  if (run.Messages.empty()) {
    text += "Messages: none\n";
  } else {
    text += "Messages:\n";
    for (const ReportedMessage& message : run.Messages)
      text += std::string("  ") + MessageKindName(message.Kind) + ": " + message.Text + "\n";
  }
  // An error prints its text; a run neither completed nor errored stopped at the row checks; a
  // completed run adds nothing.
  if (run.Error)
    text += "\nCalculation stopped: " + *run.Error + "\n";
  else if (!run.Completed())
    text += "\nCalculation stopped at the row checks.\n";
  return text;
}

}  // namespace milvastrin
