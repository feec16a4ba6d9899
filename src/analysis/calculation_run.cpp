#include "analysis/calculation_run.h"

#include <optional>

#include "analysis/bootstrap.h"
#include "analysis/group_stats.h"
#include "analysis/ic50.h"
#include "model/dose_sequence.h"
#include "model/percent_inhibition.h"
#include "numeric/float_trap.h"

namespace milvastrin {

namespace {

// Negative or NaN inhibitions become 0; the caller decides about values above 100.
Extended ClampBelow(Extended inhibition) { return inhibition >= 0 ? inhibition : 0; }

Extended ClampToPercent(Extended inhibition) {
  const Extended clamped = ClampBelow(inhibition);
  return clamped > 100 ? 100 : clamped;
}

bool RowChecksPass(const Plate& plate, const CalcSettings& settings,
                   const AnalysisContext& context) {
  bool ok = true;
  for (size_t i = 0; i < kPlateRows; ++i) {
    const CompoundRow& row = settings.CompoundRows[i];
    if (!row.Enabled) continue;
    const std::string& letter = plate.RowLetters[i];
    if (row.Name.empty()) {
      ReportMessage(context, MessageKind::Error, "Specify compound name for row " + letter + "!");
      ok = false;
    }
    if (row.Doses.empty()) {
      ReportMessage(context, MessageKind::Error,
                    "Specify highest compound concentration for row " + letter + "!");
      ok = false;
    }
  }
  return ok;
}

void FillTriplet(Plate& plate, int row, int dose, Extended concentration,
                 const CalcSettings& settings, const ControlStats& controls, CompoundResult& record,
                 const AnalysisContext& context) {
  Triplet& triplet = record.Doses[static_cast<size_t>(dose - 1)];
  const int firstColumn = 3 * dose - 2;
  const MeanSD stats = ComputeTripletStats(plate, row, firstColumn, settings, context);
  triplet.Mean = stats.Mean;
  triplet.SD = stats.SD;
  triplet.Inhibition = PercentInhibition(triplet.Mean, controls);
  triplet.Concentration = concentration;
  triplet.Inhibition = ClampBelow(triplet.Inhibition);
  if (triplet.Inhibition > 100) {
    ReportMessage(context, MessageKind::Warning,
                  InhibitionAbove100Text(record.Name, dose, triplet.Inhibition));
    triplet.Inhibition = 100;
  }
  for (int k = 1; k <= 3; ++k) {
    const int column = firstColumn + k - 1;  // also the point number
    const Well& well = plate.At(row, column);
    ResponsePoint& point = record.Points[static_cast<size_t>(column - 1)];
    point.Concentration = triplet.Concentration;
    point.Inhibition = ClampToPercent(PercentInhibition(well.Absorbance, controls));
    const bool excluded = well.Discarded || (well.Outlier && settings.DiscardOutliers);
    triplet.WellInhibition[static_cast<size_t>(k - 1)] = excluded ? -1 : point.Inhibition;
    record.PointUsed[static_cast<size_t>(column - 1)] = !excluded;
  }
}

// The error that ends the run when a dose word is not a number; the record is
// then untouched.
std::optional<std::string> FillRecord(Plate& plate, int row, const CalcSettings& settings,
                                      const ControlStats& controls, CompoundResult& record,
                                      const AnalysisContext& context) {
  const CompoundRow& compound = settings.CompoundRows[static_cast<size_t>(row - 1)];
  const ParsedDoses doses = ParseDoseSequence(compound.Doses);
  if (doses.BadWord) return "\"" + *doses.BadWord + "\" is an invalid float";
  record.Name = compound.Name;
  for (int d = 1; d <= kDosesPerRow; ++d)
    FillTriplet(plate, row, d, doses.Doses[static_cast<size_t>(d - 1)], settings, controls, record,
                context);

  record.Imax = 0;
  record.IC50 = 0;
  record.ResponseLevel = 0;
  record.CILow = 0;
  record.CIHigh = 0;
  record.TargetY = 0;
  record.X50 = 0;
  record.CILowX = 0;
  record.CIHighX = 0;
  record.FitR2 = 0;
  record.ICType = settings.ICType;

  if (context.SetProgressLabel) context.SetProgressLabel("Estimating IC50 for " + record.Name);
  record.IC50 = EstimateIC50(record, settings.Method, settings.XScale, settings.YScale,
                             settings.UpperPercent, settings.LowerPercent, context, settings.Model);
  return std::nullopt;
}

}  // namespace

namespace {

// Steps 2 onwards; returns the error that ends the run early, if any.
std::optional<std::string> RunSteps(Plate& plate, const CalcSettings& settings,
                                    ControlStats& controls,
                                    std::array<CompoundResult, kPlateRows>& results,
                                    const AnalysisContext& context, RunOutput& output) {
  for (auto& row : plate.Wells)
    for (Well& well : row) well.Outlier = false;

  if (settings.ControlRow < 1 || settings.ControlRow > kPlateRows) {
    ReportMessage(context, MessageKind::Error, "Specify row for control of cells and the medium!");
    return std::nullopt;
  }
  if (!RowChecksPass(plate, settings, context)) return std::nullopt;

  controls = ComputeControlStats(plate, settings, true, context);
  output.CellsLabel = CellsLabelText(controls);
  output.MediumLabel = MediumLabelText(controls);

  for (int row = 1; row <= kPlateRows; ++row) {
    const auto i = static_cast<size_t>(row - 1);
    if (!settings.CompoundRows[i].Enabled) continue;
    std::vector<ReportedMessage>& messages = output.RowMessages[i];
    AnalysisContext rowContext = context;
    rowContext.ReportMessage = [&](MessageKind kind, const std::string& text) {
      messages.push_back({kind, text});
      ReportMessage(context, kind, text);
    };
    if (auto error = FillRecord(plate, row, settings, controls, results[i], rowContext))
      return error;
    output.Rows[i] = BuildRowTexts(results[i], settings);
    output.RowFinished[i] = true;
  }

  output.MethodLabel = MethodLabelText(settings.Method);
  output.EnablePrint = true;
  output.Completed = true;
  return std::nullopt;
}

}  // namespace

RunOutput RunCalculation(Plate& plate, const CalcSettings& settings, ControlStats& controls,
                         std::array<CompoundResult, kPlateRows>& results,
                         const AnalysisContext& context) {
  RunOutput output;
  // One seed for every bootstrap of the run, so that it can be given again.
  output.Seed = context.Seed ? *context.Seed : BootstrapClockSeed();
  AnalysisContext seeded = context;
  seeded.Seed = output.Seed;
  if (context.ReportProgress) context.ReportProgress(0);
  if (context.SetProgressLabel) context.SetProgressLabel("");
  try {
    if (auto error = RunSteps(plate, settings, controls, results, seeded, output))
      output.StopError = std::move(*error);
  } catch (const FloatingPointError& trap) {
    output.StopError = trap.what();
  }
  return output;
}

RunOutput RunCalculation(AssayState& state, const AnalysisContext& context) {
  return RunCalculation(state.plate, state.settings, state.controls, state.results, context);
}

}  // namespace milvastrin
