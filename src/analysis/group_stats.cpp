/*
 * Computes the mean and SD of groups of well absorbances, flags outliers in them and reports
 * failed groups as error messages. GroupStats is the shared core: it gathers the non-discarded
 * wells that lie on the plate, computes a first mean and SD, marks wells outside mean ±
 * OutlierSDs·SD as outliers and, when the settings ask for it, recomputes without them. The
 * control and dose-group entry points wrap it and turn its outcome into messages, and the text
 * helpers name a group in those messages.
 */
#include "analysis/group_stats.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/fixed_design.h"
#include "numeric/float_trap.h"

namespace milvastrin {

// Example: values 2 and 4 give S = 6, Q = 20, mean 3, N·mean² = 18 and radicand (20 − 18)/1 = 2,
// so the SD is about 1.414. An empty span returns a mean and SD of 0.
MeanSD MeanAndSD(std::span<const Extended> values) {
  if (values.empty()) return {};
  Extended s = 0;
  Extended q = 0;
  for (const Extended x : values) {
    s += x;
    q += x * x;
  }
  // A sum past the range would turn the radicand into NaN and the SD into a
  // silent 0.
  CheckedFinite(s);
  CheckedFinite(q);
  const auto n = static_cast<Extended>(values.size());
  const Extended mean = s / n;
  // One value has no spread, and returning here also avoids dividing by N − 1 = 0.
  if (values.size() == 1) return {mean, 0};
  const Extended squaredMean = CheckedFinite(n * (mean * mean));
  // Nearly equal values can leave Q − N·mean² a rounding step below zero.
  const Extended radicand = (q - squaredMean) / (n - 1);
  return {mean, radicand > 0 ? std::sqrt(radicand) : 0};
}

namespace {

// Ok also covers a group whose outliers were flagged but kept because DiscardOutliers is off.
enum class GroupOutcome { Ok, AllDiscarded, TooManyOutliers };

// For TooManyOutliers, Stats holds the first-pass figures; for AllDiscarded, it holds zeros.
struct GroupResult {
  MeanSD Stats;
  GroupOutcome Outcome = GroupOutcome::Ok;
};

// Rows and columns are 1-based. Every plate.At call below is guarded by this check, so wells
// beyond the largest plate size are skipped.
bool OnPlate(const WellPosition& well) {
  return well.Row >= 1 && well.Row <= kMaxPlateRows && well.Column >= 1 &&
         well.Column <= kMaxPlateColumns;
}

// One outlier test and at most one recomputation: flagged wells are not
// tested again against the new mean.
GroupResult GroupStats(Plate& plate, std::span<const WellPosition> wells,
                       const CalcSettings& settings) {
  // Discarded wells never enter the statistics. The vector is reused for the second pass.
  std::vector<Extended> values;
  values.reserve(wells.size());
  for (const WellPosition& position : wells) {
    if (!OnPlate(position)) continue;
    const Well& well = plate.At(position.Row, position.Column);
    if (!well.Discarded) values.push_back(well.Absorbance);
  }
  if (values.empty()) return {{}, GroupOutcome::AllDiscarded};

  // Example: with OutlierSDs 2, mean 1.0 and SD 0.1, the band is 0.8..1.2, so a well reading 1.25
  // is flagged.
  const MeanSD first = MeanAndSD(values);
  const auto k = static_cast<Extended>(settings.OutlierSDs);
  const Extended low = first.Mean - (k * first.SD);
  const Extended high = first.Mean + (k * first.SD);
  // An SD of 0 means equal values whose mean may still be off by a rounding
  // step; such values are not outliers of one another.
  if (first.SD > 0) {
    for (const WellPosition& position : wells) {
      if (!OnPlate(position)) continue;
      Well& well = plate.At(position.Row, position.Column);
      // Flags are only set here and never cleared. They are set even when outliers are kept, so
      // callers see them on the plate either way.
      if (!well.Discarded && (well.Absorbance < low || well.Absorbance > high)) well.Outlier = true;
    }
  }
  // When outliers are kept, the first-pass mean and SD are the result.
  if (!settings.DiscardOutliers) return {first, GroupOutcome::Ok};

  values.clear();
  for (const WellPosition& position : wells) {
    if (!OnPlate(position)) continue;
    const Well& well = plate.At(position.Row, position.Column);
    // Excludes every well whose Outlier flag is set, including flags that were set before this
    // call.
    if (!well.Discarded && !well.Outlier) values.push_back(well.Absorbance);
  }
  // If no well is left, the first-pass statistics are returned with the flagged wells still
  // counted in them.
  if (values.empty()) return {first, GroupOutcome::TooManyOutliers};
  return {MeanAndSD(values), GroupOutcome::Ok};
}

// Appended to the discarded-all messages of both the controls and the dose groups.
constexpr const char* kDiscardedTail =
    ". Unable to calculate proper mean and SD of absorbances (were set to zero). Please check "
    "your discarded values.";

// Ok produces no message.
void ReportControlOutcome(GroupOutcome outcome, const std::string& control,
                          const AnalysisContext& context) {
  if (outcome == GroupOutcome::AllDiscarded) {
    ReportMessage(context, MessageKind::Error,
                  "You have manually discarded all values in the " + control + kDiscardedTail);
  } else if (outcome == GroupOutcome::TooManyOutliers) {
    ReportMessage(context, MessageKind::Error,
                  "Too many outliers in " + control + ". They were not discarded.");
  }
}

}  // namespace

// Cells and medium are computed independently, so one failed group does not stop the other; an
// all-discarded group contributes zeros.
ControlStats ComputeControlStats(Plate& plate, std::span<const WellPosition> cellsWells,
                                 std::span<const WellPosition> mediumWells,
                                 const CalcSettings& settings, bool showMessages,
                                 const AnalysisContext& context) {
  const GroupResult cells = GroupStats(plate, cellsWells, settings);
  if (showMessages) ReportControlOutcome(cells.Outcome, "control of cells", context);
  const GroupResult medium = GroupStats(plate, mediumWells, settings);
  if (showMessages) ReportControlOutcome(medium.Outcome, "control of medium", context);
  return {cells.Stats.Mean, cells.Stats.SD, medium.Stats.Mean, medium.Stats.SD};
}

ControlStats ComputeControlStats(Plate& plate, const CalcSettings& settings, bool showMessages,
                                 const AnalysisContext& context) {
  const int row = settings.ControlRow;
  // A control row outside the plate gives all-zero control statistics, no message and no flagged
  // well.
  if (row < 1 || row > kPlateRows) return {};
  return ComputeControlStats(plate, FixedCellsWells(row), FixedMediumWells(row), settings,
                             showMessages, context);
}

std::string DoseGroupNoun(size_t wellCount) {
  // Only an exact count of kWellsPerTriplet is called a triplet.
  return wellCount == kWellsPerTriplet ? "triplet" : "group";
}

std::string DoseGroupText(const Plate& plate, std::span<const WellPosition> wells) {
  // A row outside the largest plate is printed as its number instead of a letter.
  const auto rowLetter = [&](int row) {
    return row >= 1 && row <= kMaxPlateRows ? plate.RowLetters[static_cast<size_t>(row - 1)]
                                            : std::to_string(row);
  };
  // An empty span counts as one row here, but the check below sends it to the Wells branch, which
  // then lists nothing.
  const bool oneRow = std::all_of(wells.begin(), wells.end(), [&](const WellPosition& well) {
    return well.Row == wells.front().Row;
  });
  std::string text = "the " + DoseGroupNoun(wells.size()) + " [";
  if (oneRow && !wells.empty()) {
    text += "Row: " + rowLetter(wells.front().Row) + " Columns: ";
    for (size_t i = 0; i < wells.size(); ++i)
      text += (i ? "," : "") + std::to_string(wells[i].Column);
  } else {
    text += "Wells: ";
    for (size_t i = 0; i < wells.size(); ++i)
      text += (i ? "," : "") + rowLetter(wells[i].Row) + std::to_string(wells[i].Column);
  }
  return text + "]";
}

// Unlike the control messages, dose-group messages are always reported. The returned figures are
// those of GroupStats, which are zero for an all-discarded group.
MeanSD ComputeDoseGroupStats(Plate& plate, std::span<const WellPosition> wells,
                             const CalcSettings& settings, const AnalysisContext& context) {
  const GroupResult result = GroupStats(plate, wells, settings);
  if (result.Outcome == GroupOutcome::AllDiscarded) {
    ReportMessage(context, MessageKind::Error,
                  "You have manually discarded all values in " + DoseGroupText(plate, wells) +
                      kDiscardedTail);
  } else if (result.Outcome == GroupOutcome::TooManyOutliers) {
    ReportMessage(
        context, MessageKind::Error,
        "Too many outliers in " + DoseGroupText(plate, wells) + ". They were not discarded.");
  }
  return result.Stats;
}

}  // namespace milvastrin
