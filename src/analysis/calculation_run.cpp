/*
 * Runs the Calculate command without a window. RunCalculation sizes the results, takes one
 * bootstrap seed for the whole run (StartRun) and clears every outlier flag; the fixed design then
 * checks its rows and builds its layout, while a plate map is used as given. RunLayoutSteps
 * computes the control statistics first, then fills each enabled compound's record through
 * FillRecord and FillDoseGroup and estimates its IC50, collecting that compound's messages in its
 * own slot. A FloatingPointError thrown anywhere inside is caught at the top and becomes
 * StopError, and whatever was written before it stays.
 */
#include "analysis/calculation_run.h"

#include <cmath>
#include <optional>

#include "analysis/bootstrap.h"
#include "analysis/fixed_design.h"
#include "analysis/group_stats.h"
#include "analysis/ic50.h"
#include "model/percent_inhibition.h"
#include "numeric/float_trap.h"

namespace milvastrin {

namespace {

// Negative or NaN inhibitions become 0; the caller decides about values above 100.
Extended ClampBelow(Extended inhibition) { return inhibition >= 0 ? inhibition : 0; }

// NaN also becomes 0, because ClampBelow's test NaN >= 0 is false: for example −3 gives 0, 120
// gives 100 and 57 stays 57.
Extended ClampToPercent(Extended inhibition) {
  const Extended clamped = ClampBelow(inhibition);
  return clamped > 100 ? 100 : clamped;
}

// Every enabled row is checked, without stopping at the first failure, so one run reports every
// missing name and dose; the result is false when any check failed.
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

// dose is 1-based and picks record.Doses[dose − 1]. firstPoint is this group's first index in
// record.Points, so its wells fill firstPoint .. firstPoint + size − 1.
void FillDoseGroup(Plate& plate, const DoseGroup& group, int dose, size_t firstPoint,
                   const CalcSettings& settings, const ControlStats& controls,
                   CompoundResult& record, const AnalysisContext& context) {
  Triplet& triplet = record.Doses[static_cast<size_t>(dose - 1)];
  const MeanSD stats = ComputeDoseGroupStats(plate, group.Wells, settings, context);
  triplet.Mean = stats.Mean;
  triplet.SD = stats.SD;
  triplet.Inhibition = PercentInhibition(triplet.Mean, controls);
  triplet.Concentration = group.Concentration;
  // The clamp comes after the mean's inhibition is computed, so a value above 100 is reported
  // unclamped before it is cut to 100; negative or NaN values become 0 with no message.
  triplet.Inhibition = ClampBelow(triplet.Inhibition);
  if (triplet.Inhibition > 100) {
    ReportMessage(context, MessageKind::Warning,
                  InhibitionAbove100Text(record.Name, dose, triplet.Inhibition,
                                         DoseGroupNoun(group.Wells.size())));
    triplet.Inhibition = 100;
  }
  // An excluded well gets −1, a value no clamped inhibition can take. Unclamped is written only
  // when finite, so otherwise the point keeps its earlier value.
  triplet.WellInhibition.assign(group.Wells.size(), 0);
  for (size_t k = 0; k < group.Wells.size(); ++k) {
    const Well& well = plate.At(group.Wells[k].Row, group.Wells[k].Column);
    const size_t p = firstPoint + k;
    ResponsePoint& point = record.Points[p];
    point.Concentration = triplet.Concentration;
    const Extended unclamped = PercentInhibition(well.Absorbance, controls);
    point.Inhibition = ClampToPercent(unclamped);
    if (std::isfinite(unclamped)) point.Unclamped = unclamped;
    // A discarded well is always excluded; an outlier is excluded only when DiscardOutliers is
    // set.
    const bool excluded = well.Discarded || (well.Outlier && settings.DiscardOutliers);
    triplet.WellInhibition[k] = excluded ? -1 : point.Inhibition;
    record.PointUsed[p] = !excluded;
  }
}

// The error that ends the run when a dose word is not a number; the record is
// then untouched.
std::optional<std::string> FillRecord(Plate& plate, const CompoundLayout& compound,
                                      const CalcSettings& settings, const ControlStats& controls,
                                      CompoundResult& record, const AnalysisContext& context) {
  // This returns before any field is assigned, so the record keeps its earlier contents.
  if (compound.DoseError) return compound.DoseError;
  record.Name = compound.Name;
  // Points and PointUsed hold one entry per well over all groups: 8 groups of 3 wells give 24,
  // with group d starting at 3·(d − 1).
  size_t points = 0;
  for (const DoseGroup& group : compound.Doses) points += group.Wells.size();
  record.Doses.resize(compound.Doses.size());
  record.Points.resize(points);
  record.PointUsed.resize(points);
  size_t firstPoint = 0;
  for (size_t d = 0; d < compound.Doses.size(); ++d) {
    FillDoseGroup(plate, compound.Doses[d], static_cast<int>(d + 1), firstPoint, settings, controls,
                  record, context);
    firstPoint += compound.Doses[d].Wells.size();
  }

  // Zeroes the fit results before the estimate, so any field this estimate does not write reads 0
  // rather than a value from an earlier run.
  record.Imax = 0;
  record.Bottom = 0;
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
  record.IC50 =
      EstimateIC50(record, settings.Method, settings.XScale, settings.YScale, settings.UpperPercent,
                   settings.LowerPercent, context, settings.Model, settings.Hill4Held);
  return std::nullopt;
}

// Steps from the control statistics on; returns the error that ends the run
// early, if any.
std::optional<std::string> RunLayoutSteps(Plate& plate, const CalcSettings& settings,
                                          const PlateLayout& layout, ControlStats& controls,
                                          std::vector<CompoundResult>& results,
                                          const AnalysisContext& context, RunOutput& output,
                                          ReadingText style) {
  // The controls come before any compound, because each well's and each group's inhibition is
  // computed from them.
  controls =
      ComputeControlStats(plate, layout.CellsWells, layout.MediumWells, settings, true, context);
  output.CellsLabel = CellsLabelText(controls, style);
  output.MediumLabel = MediumLabelText(controls, style);

  for (size_t i = 0; i < layout.Compounds.size(); ++i) {
    const CompoundLayout& compound = layout.Compounds[i];
    if (!compound.Enabled) continue;
    std::vector<ReportedMessage>& messages = output.RowMessages[i];
    // This copy's ReportMessage stores each message in this slot's RowMessages and then passes it
    // on to the outer context. It captures both by reference and is used only within this
    // iteration.
    AnalysisContext compoundContext = context;
    compoundContext.ReportMessage = [&](MessageKind kind, const std::string& text) {
      messages.push_back({kind, text});
      ReportMessage(context, kind, text);
    };
    // An error returns at once: later compounds stay unfinished, and Completed, EnablePrint and
    // MethodLabel are left unset.
    if (auto error = FillRecord(plate, compound, settings, controls, results[i], compoundContext))
      return error;
    // RowFinished is set only after the texts are built, so a trap while building them leaves the
    // slot unfinished.
    output.Rows[i] = BuildRowTexts(results[i], settings, style);
    output.RowFinished[i] = true;
  }

  output.MethodLabel = MethodLabelText(settings.Method);
  output.EnablePrint = true;
  output.Completed = true;
  return std::nullopt;
}

// Each run starts with no well marked as an outlier, so an Outlier flag read in FillDoseGroup was
// not left by an earlier run.
void ClearOutliers(Plate& plate) {
  for (auto& row : plate.Wells)
    for (Well& well : row) well.Outlier = false;
}

// The seed and the progress start of a run with this many compound slots.
RunOutput StartRun(size_t slots, const AnalysisContext& context, AnalysisContext& seeded) {
  RunOutput output;
  output.Rows.assign(slots, {});
  output.RowFinished.assign(slots, false);
  output.RowMessages.assign(slots, {});
  // One seed for every bootstrap of the run, so that it can be given again.
  output.Seed = context.Seed ? *context.Seed : BootstrapClockSeed();
  // The seed goes into a copy of the context, and every step uses that copy, so all bootstraps of
  // the run see the same seed even when the caller gave none.
  seeded = context;
  seeded.Seed = output.Seed;
  if (context.ReportProgress) context.ReportProgress(0);
  if (context.SetProgressLabel) context.SetProgressLabel("");
  return output;
}

// The fixed design's checks, then its layout; nothing after a failed check.
std::optional<std::string> FixedDesignSteps(Plate& plate, const CalcSettings& settings,
                                            ControlStats& controls,
                                            std::vector<CompoundResult>& results,
                                            const AnalysisContext& context, RunOutput& output) {
  // A failed check reports its message and returns no error, so StopError stays empty and
  // Completed stays false; the message is then the only sign of the stop.
  if (settings.ControlRow < 1 || settings.ControlRow > kPlateRows) {
    ReportMessage(context, MessageKind::Error, "Specify row for control of cells and the medium!");
    return std::nullopt;
  }
  if (!RowChecksPass(plate, settings, context)) return std::nullopt;
  return RunLayoutSteps(plate, settings, FixedDesignLayout(settings), controls, results, context,
                        output, ReadingText::Absorbance);
}

}  // namespace

// Fixed design: results always holds kPlateRows records, and slot i is plate row i + 1.
RunOutput RunCalculation(Plate& plate, const CalcSettings& settings, ControlStats& controls,
                         std::vector<CompoundResult>& results, const AnalysisContext& context) {
  results.resize(kPlateRows);
  AnalysisContext seeded;
  RunOutput output = StartRun(kPlateRows, context, seeded);
  ClearOutliers(plate);
  // Only FloatingPointError is caught here; any other exception propagates to the caller.
  try {
    if (auto error = FixedDesignSteps(plate, settings, controls, results, seeded, output))
      output.StopError = std::move(*error);
  } catch (const FloatingPointError& trap) {
    output.StopError = trap.what();
  }
  return output;
}

RunOutput RunCalculation(Plate& plate, const CalcSettings& settings, const PlateLayout& layout,
                         ControlStats& controls, std::vector<CompoundResult>& results,
                         const AnalysisContext& context) {
  results.resize(layout.Compounds.size());
  AnalysisContext seeded;
  RunOutput output = StartRun(layout.Compounds.size(), context, seeded);
  ClearOutliers(plate);
  // What the map's reader noticed belongs with the results it shaped.
  for (const std::string& note : layout.Notes) ReportMessage(seeded, MessageKind::Warning, note);
  try {
    if (auto error = RunLayoutSteps(plate, settings, layout, controls, results, seeded, output,
                                    ReadingText::Any))
      output.StopError = std::move(*error);
  } catch (const FloatingPointError& trap) {
    // The controls are read before any inhibition: equal means are the
    // cause a user can act on. The fixed design keeps its trap's text.
    output.StopError = controls.CellsMean == controls.MediumMean
                           ? "the control of cells and the control of medium are equal"
                           : trap.what();
  }
  return output;
}

// In the fixed design slot i maps to row i + 1 with no range check. On a map, a slot past the
// compounds gives none, and otherwise SingleRow decides from the compound's wells.
std::optional<int> CompoundPlateRow(const AssayState& state, size_t slot) {
  if (!state.layout) return static_cast<int>(slot + 1);
  if (slot >= state.layout->Compounds.size()) return std::nullopt;
  return SingleRow(CompoundWells(state.layout->Compounds[slot]));
}

// The fixed design's row is accepted only within 1..kPlateRows. On a map, the cells and medium
// wells are merged, so a row is returned only when SingleRow finds one row for both groups
// together.
std::optional<int> ControlsPlateRow(const AssayState& state) {
  if (!state.layout) {
    const int row = state.settings.ControlRow;
    return row >= 1 && row <= kPlateRows ? std::optional<int>(row) : std::nullopt;
  }
  std::vector<WellPosition> wells = state.layout->CellsWells;
  wells.insert(wells.end(), state.layout->MediumWells.begin(), state.layout->MediumWells.end());
  return SingleRow(wells);
}

// With a plate map the layout overload runs; without one, the fixed-design overload runs with the
// row checks.
RunOutput RunCalculation(AssayState& state, const AnalysisContext& context) {
  if (state.layout)
    return RunCalculation(state.plate, state.settings, *state.layout, state.controls, state.results,
                          context);
  return RunCalculation(state.plate, state.settings, state.controls, state.results, context);
}

}  // namespace milvastrin
