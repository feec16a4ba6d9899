/*
 * Writes one run as a single JSON object. The keys are file, import_kind, completed, error,
 * settings, method_label, control, plate_quality, compounds, outliers and messages. The settings
 * section echoes the calculation settings and the command line's seed, reference start, discards
 * and edits. Compound rows appear only for a completed run. WriteUnusableFileJson emits the same
 * keys with nulls and empty arrays. The pool command reads back "file", "completed",
 * settings.units and settings.digits, and each compound's name, ic50 and extrapolated.
 */
#include <optional>
#include <string>

#include "analysis/plate_quality.h"
#include "analysis/result_table.h"
#include "cli/json_writer.h"
#include "cli/run_report.h"

namespace milvastrin {

namespace {

// Enum values start at 1, so value v names entry v − 1.
const char* const kMethodNames[] = {"two-point", "linear", "nonlinear"};
const char* const kYScaleNames[] = {"linear", "probit", "logit", "log10"};
const char* const kXScaleNames[] = {"linear", "log10", "log5", "log2"};

template <size_t N>
const char* NameOf(const char* const (&names)[N], int32_t value) {
  // A value outside 1..N is written as an empty string rather than indexing past the table: Method
  // 2 gives "linear", and 0 or 4 gives "".
  return value >= 1 && value <= static_cast<int32_t>(N) ? names[value - 1] : "";
}

// Row 1 gives "A" and row 8 gives "H".
std::string RowLetterOf(int row) { return std::string(1, static_cast<char>('A' + row - 1)); }

void WriteSettings(JsonWriter& json, const CliOptions& options) {
  const CalcSettings& settings = options.Settings;
  json.Key("settings");
  json.BeginObject();
  json.Key("control");
  // A control row outside the plate is written as null.
  if (settings.ControlRow >= 1 && settings.ControlRow <= kPlateRows)
    json.String(RowLetterOf(settings.ControlRow));
  else
    json.Null();
  json.Key("method");
  json.String(NameOf(kMethodNames, static_cast<int32_t>(settings.Method)));
  json.Key("y_scale");
  json.String(NameOf(kYScaleNames, static_cast<int32_t>(settings.YScale)));
  json.Key("x_scale");
  json.String(NameOf(kXScaleNames, static_cast<int32_t>(settings.XScale)));
  json.Key("ic50");
  // ICType 0 is written as "absolute", and any other value as "relative".
  json.String(settings.ICType == 0 ? "absolute" : "relative");
  json.Key("upper");
  json.Integer(settings.UpperPercent);
  json.Key("lower");
  json.Integer(settings.LowerPercent);
  json.Key("outlier_sd");
  json.Integer(settings.OutlierSDs);
  json.Key("discard_outliers");
  json.Bool(settings.DiscardOutliers);
  json.Key("units");
  json.String(settings.Units);
  json.Key("digits");
  json.Integer(settings.IC50Digits);
  json.Key("seed");
  if (options.Seed)
    json.Unsigned(*options.Seed);
  else
    json.Null();
  json.Key("reference_start");
  if (options.ReferenceStart)
    json.Integer(*options.ReferenceStart);
  else
    json.Null();
  json.Key("discard");
  json.BeginArray(true);
  for (const WellPosition& well : options.Discards) json.String(WellName(well));
  json.EndArray();
  json.Key("set");
  json.BeginArray();
  for (const WellEdit& edit : options.Edits) {
    json.BeginObject(true);
    json.Key("well");
    json.String(WellName(edit.Well));
    json.Key("value");
    json.Number(edit.Value);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

void WriteControl(JsonWriter& json, const CliRun& run) {
  json.Key("control");
  // Without computed controls both this section and plate_quality are null.
  if (!run.ControlsComputed) {
    json.Null();
    return;
  }
  const ControlStats& controls = run.State.controls;
  json.BeginObject();
  json.Key("row");
  json.String(RowLetterOf(run.State.settings.ControlRow));
  json.Key("cells_mean");
  json.Number(controls.CellsMean);
  json.Key("cells_sd");
  json.Number(controls.CellsSD);
  json.Key("medium_mean");
  json.Number(controls.MediumMean);
  json.Key("medium_sd");
  json.Number(controls.MediumSD);
  json.Key("cells_label");
  json.String(CellsLabelText(controls));
  json.Key("medium_label");
  json.String(MediumLabelText(controls));
  json.EndObject();
}

template <class Value>
void WriteNumberField(JsonWriter& json, const char* key, const Value& value) {
  json.Key(key);
  json.Number(value);
}

void WritePlateQuality(JsonWriter& json, const CliRun& run) {
  json.Key("plate_quality");
  if (!run.ControlsComputed) {
    json.Null();
    return;
  }
  // Quality is computed from the run state only once the controls exist.
  const PlateQuality quality = ComputePlateQuality(run.State);
  json.BeginObject(true);
  WriteNumberField(json, "z_prime", quality.ZPrime);
  WriteNumberField(json, "cv_cells", quality.CVCells);
  WriteNumberField(json, "cv_medium", quality.CVMedium);
  json.EndObject();
}

void WriteCompound(JsonWriter& json, int row, const CompoundResult& record, const RowTexts& texts) {
  json.BeginObject();
  json.Key("row");
  json.String(RowLetterOf(row));
  json.Key("name");
  json.String(record.Name);
  json.Key("method");
  json.Integer(record.MethodUsed);
  WriteNumberField(json, "ic50", record.IC50);
  json.Key("extrapolated");
  // Extrapolated is null when the IC50 is exactly zero, and the pool command treats that null as
  // not extrapolated.
  if (record.IC50 != 0)
    json.Bool(IsExtrapolated(record));
  else
    json.Null();
  WriteNumberField(json, "ci_low", record.CILow);
  WriteNumberField(json, "ci_high", record.CIHigh);
  WriteNumberField(json, "imax", record.Imax);
  WriteNumberField(json, "r2", record.FitR2);
  WriteNumberField(json, "response_level", record.ResponseLevel);
  WriteNumberField(json, "target_y", record.TargetY);
  WriteNumberField(json, "x50", record.X50);
  WriteNumberField(json, "intercept", record.Intercept);
  WriteNumberField(json, "slope", record.Slope);
  json.Key("title");
  json.String(texts.Title);
  json.Key("ic50_text");
  json.String(texts.IC50Text);
  json.Key("interval_text");
  json.String(texts.IntervalText);
  json.Key("grid");
  json.BeginArray();
  for (const auto& gridRow : texts.Grid) {
    json.BeginArray(true);
    for (const std::string& cell : gridRow) json.String(cell);
    json.EndArray();
  }
  json.EndArray();
  json.Key("doses");
  json.BeginArray();
  for (const Triplet& triplet : record.Doses) {
    json.BeginObject(true);
    WriteNumberField(json, "concentration", triplet.Concentration);
    WriteNumberField(json, "mean", triplet.Mean);
    WriteNumberField(json, "sd", triplet.SD);
    WriteNumberField(json, "inhibition", triplet.Inhibition);
    json.Key("well_inhibition");
    json.BeginArray();
    for (const Extended value : triplet.WellInhibition) json.Number(value);
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.Key("points");
  json.BeginArray();
  // All kPointsPerRow points are written, each with whether the fit used it.
  for (size_t p = 0; p < kPointsPerRow; ++p) {
    json.BeginObject(true);
    WriteNumberField(json, "concentration", record.Points[p].Concentration);
    WriteNumberField(json, "inhibition", record.Points[p].Inhibition);
    json.Key("used");
    json.Bool(record.PointUsed[p]);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace

void WriteRunJson(JsonWriter& json, const CliOptions& options, const CliRun& run) {
  json.BeginObject();
  json.Key("file");
  // The path as given, so a plate read from standard input is named "-".
  json.String(options.PlateFile);
  json.Key("import_kind");
  json.String(ImportKindName(run.Kind));
  json.Key("completed");
  json.Bool(run.Completed());
  json.Key("error");
  if (run.Error)
    json.String(*run.Error);
  else
    json.Null();
  WriteSettings(json, options);
  json.Key("method_label");
  // The method label appears only for a completed run.
  if (run.Completed())
    json.String(run.Output.MethodLabel);
  else
    json.Null();
  WriteControl(json, run);
  WritePlateQuality(json, run);
  json.Key("compounds");
  json.BeginArray();
  if (run.Completed()) {
    // Only visible rows are written, which are the same rows PoolPlates pools from a run.
    for (int row = 1; row <= kPlateRows; ++row) {
      const size_t i = static_cast<size_t>(row - 1);
      if (run.Output.Rows[i].Visible)
        WriteCompound(json, row, run.State.results[i], run.Output.Rows[i]);
    }
  }
  json.EndArray();
  json.Key("outliers");
  json.BeginArray(true);
  // Outliers are listed from the plate even when the run did not complete.
  for (const WellPosition& well : OutlierWells(run.State.plate)) json.String(WellName(well));
  json.EndArray();
  json.Key("messages");
  json.BeginArray();
  for (const ReportedMessage& message : run.Messages) {
    json.BeginObject(true);
    json.Key("kind");
    json.String(MessageKindName(message.Kind));
    json.Key("text");
    json.String(message.Text);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

void WriteUnusableFileJson(JsonWriter& json, const CliOptions& options, const std::string& error) {
  json.BeginObject();
  json.Key("file");
  json.String(options.PlateFile);
  json.Key("import_kind");
  json.Null();
  json.Key("completed");
  json.Bool(false);
  json.Key("error");
  json.String(error);
  WriteSettings(json, options);
  // These keys keep the same shape as WriteRunJson, so a reader finds "completed" false and skips
  // the file, as ReadPlate does.
  for (const char* key : {"method_label", "control", "plate_quality"}) {
    json.Key(key);
    json.Null();
  }
  for (const char* key : {"compounds", "outliers", "messages"}) {
    json.Key(key);
    json.BeginArray(true);
    json.EndArray();
  }
  json.EndObject();
}

std::string RunToJson(const CliOptions& options, const CliRun& run) {
  JsonWriter json;
  // A fresh writer per call makes the text exactly one JSON object.
  WriteRunJson(json, options, run);
  return json.Text();
}

}  // namespace milvastrin
