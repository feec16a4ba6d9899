/*
 * Writes one plate's run as a JSON object through the JsonWriter, key by key in a fixed order.
 * WriteRunJson writes the file and how the run ended, then calls WriteSettings (which uses
 * WriteCalcOptionFields), WriteControl, WritePlateQuality and one WriteCompound per written row,
 * and ends with the comparisons, outlier wells and messages. WriteUnusableFileJson writes the main
 * keys with nulls and empty arrays, so a reader finds the same shape. The control and
 * plate-quality blocks depend on RunRecord::ControlsComputed, and one CurveAreaNodes is shared by
 * every compound of a run.
 */
#include "output/run_json.h"

#include "analysis/dose_curve_fit.h"
#include "analysis/plate_quality.h"
#include "analysis/result_table.h"
#include "model/plate_layout.h"
#include "output/comparison_output.h"
#include "output/compound_fields.h"
#include "output/growth_json.h"
#include "output/hill4_json.h"

namespace milvastrin {

namespace {

// Maps a 1-based option value to its word, so value 2 with kMethodNames gives names[1], "linear";
// 0 or anything above N gives an empty string instead of indexing outside the array.
template <size_t N>
const char* NameOf(const std::array<const char*, N>& names, int32_t value) {
  return value >= 1 && value <= static_cast<int32_t>(N) ? names[static_cast<size_t>(value - 1)]
                                                        : "";
}

// A compound without a plate row gets JSON null, not an empty name.
void WriteRow(JsonWriter& json, std::optional<int> row) {
  if (row)
    json.String(RowName(*row));
  else
    json.Null();
}

void WriteSettings(JsonWriter& json, const RunRecord& record, const CalcSettings& settings) {
  json.Key("settings");
  json.BeginObject();
  json.Key("control");
  // Only rows 1 to kPlateRows have a name; any other ControlRow, 0 for example, is written as
  // null.
  if (settings.ControlRow >= 1 && settings.ControlRow <= kPlateRows)
    json.String(RowName(settings.ControlRow));
  else
    json.Null();
  json.Key("layout");
  if (record.Layout)
    json.String(*record.Layout);
  else
    json.Null();
  // Unlike layout and seed, time_zero is left out entirely, not written as null, when there is no
  // time-zero plate.
  if (record.TimeZero) {
    json.Key("time_zero");
    json.String(*record.TimeZero);
  }
  WriteCalcOptionFields(json, settings);
  json.Key("seed");
  if (record.Seed)
    json.Unsigned(*record.Seed);
  else
    json.Null();
  json.Key("reference_start");
  if (record.ReferenceStart)
    json.Integer(*record.ReferenceStart);
  else
    json.Null();
  json.Key("discard");
  json.BeginArray(true);
  for (const WellPosition& well : record.Discards) json.String(WellName(well));
  json.EndArray();
  json.Key("set");
  json.BeginArray();
  // Each hand edit becomes a {"well", "value"} object, in the order the record holds them.
  for (const WellValue& edit : record.Edits) {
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

void WriteControl(JsonWriter& json, const RunRecord& record, const AssayState& state) {
  json.Key("control");
  // Before the run passed the row checks the controls hold nothing meaningful, so the key is null
  // and the object is skipped.
  if (!record.ControlsComputed) {
    json.Null();
    return;
  }
  const ControlStats& controls = state.controls;
  json.BeginObject();
  json.Key("row");
  WriteRow(json, ControlsPlateRow(state));
  json.Key("cells_mean");
  json.Number(controls.CellsMean);
  json.Key("cells_sd");
  json.Number(controls.CellsSD);
  json.Key("medium_mean");
  json.Number(controls.MediumMean);
  json.Key("medium_sd");
  json.Number(controls.MediumSD);
  json.Key("cells_label");
  json.String(CellsLabelText(controls, ReadingTextOf(state)));
  json.Key("medium_label");
  json.String(MediumLabelText(controls, ReadingTextOf(state)));
  json.EndObject();
}

// Takes plain values and also the std::optional<Extended> built in WriteCompound, so
// JsonWriter::Number must accept both.
template <class Value>
void WriteNumberField(JsonWriter& json, const char* key, const Value& value) {
  json.Key(key);
  json.Number(value);
}

void WritePlateQuality(JsonWriter& json, const RunRecord& record, const AssayState& state) {
  json.Key("plate_quality");
  if (!record.ControlsComputed) {
    json.Null();
    return;
  }
  // Computed from the state on every call; nothing is stored.
  const PlateQuality quality = ComputePlateQuality(state);
  json.BeginObject(true);
  WriteNumberField(json, "z_prime", quality.ZPrime);
  WriteNumberField(json, "cv_cells", quality.CVCells);
  WriteNumberField(json, "cv_medium", quality.CVMedium);
  json.EndObject();
}

void WriteCompound(JsonWriter& json, std::optional<int> row, const CompoundResult& record,
                   const RowTexts& texts, const CalcSettings& settings, const GrowthMetrics* growth,
                   CurveAreaNodes& areaNodes) {
  json.BeginObject();
  json.Key("row");
  WriteRow(json, row);
  json.Key("name");
  json.String(record.Name);
  json.Key("method");
  json.String(MethodName(record.MethodUsed));
  // Each table entry pairs a key with a member pointer; NotInRunJson fields get no key at all,
  // while fields hidden for this record keep their key and receive an empty optional.
  for (const CompoundNumberField& field : kCompoundNumberFields) {
    if (field.Shown == ShownWhen::NotInRunJson) continue;
    const Extended value = record.*field.Member;
    WriteNumberField(
        json, field.Key,
        IsShownInRunJson(field, record) ? std::optional<Extended>(value) : std::nullopt);
    // extrapolated comes right after the IC50 key; with an IC50 of exactly 0 it is null instead of
    // a bool.
    if (field.Member == &CompoundResult::IC50) {
      json.Key("extrapolated");
      if (record.IC50 != 0)
        json.Bool(IsExtrapolated(record));
      else
        json.Null();
    }
  }
  WriteHill4Fields(json, record);
  // areaNodes is passed by reference, so every compound of the run works on the same object.
  WriteCurveAreaFields(json, record, settings, areaNodes);
  // The growth key appears only for slots with growth numbers.
  if (growth) WriteGrowthField(json, *growth);
  json.Key("title");
  json.String(texts.Title);
  json.Key("ic50_text");
  json.String(texts.IC50Text);
  json.Key("interval_text");
  json.String(texts.IntervalText);
  json.Key("grid");
  json.BeginArray();
  // One inner array of strings per grid row.
  for (const auto& gridRow : texts.Grid) {
    json.BeginArray(true);
    for (const std::string& cell : gridRow) json.String(cell);
    json.EndArray();
  }
  json.EndArray();
  WriteDosesAndPoints(json, record);
  json.EndObject();
}

}  // namespace

// Writes doses first, then points, inside the compound object that the caller has open.
void WriteDosesAndPoints(JsonWriter& json, const CompoundResult& record) {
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
  // Points and PointUsed share the index p, so PointUsed must be at least as long as Points.
  for (size_t p = 0; p < record.Points.size(); ++p) {
    json.BeginObject(true);
    WriteNumberField(json, "concentration", record.Points[p].Concentration);
    WriteNumberField(json, "inhibition", record.Points[p].Inhibition);
    json.Key("used");
    json.Bool(record.PointUsed[p]);
    json.EndObject();
  }
  json.EndArray();
}

void WriteCalcOptionFields(JsonWriter& json, const CalcSettings& settings) {
  json.Key("method");
  // Cast to int and looked up through NameOf, so an unknown method writes an empty string; for
  // model, anything other than Hill4 is written as "hill3".
  json.String(NameOf(kMethodNames, static_cast<int32_t>(settings.Method)));
  json.Key("model");
  json.String(settings.Model == CurveModel::Hill4 ? kModelNames[1] : kModelNames[0]);
  // Written only when given, so that the files of every other run stay as they were.
  if (std::any_of(settings.Hill4Held.begin(), settings.Hill4Held.end(),
                  [](const std::optional<double>& v) { return v.has_value(); })) {
    json.Key("fix");
    json.BeginObject(true);
    // Keys follow kCurveParameterNames in order and only held parameters appear; Hill4Held needs
    // at least as many entries as there are names.
    for (size_t j = 0; j < kCurveParameterNames.size(); ++j)
      if (settings.Hill4Held[j]) {
        json.Key(kCurveParameterNames[j]);
        json.Number(static_cast<Extended>(*settings.Hill4Held[j]));
      }
    json.EndObject();
  }
  json.Key("y_scale");
  json.String(NameOf(kYScaleNames, static_cast<int32_t>(settings.YScale)));
  json.Key("x_scale");
  json.String(NameOf(kXScaleNames, static_cast<int32_t>(settings.XScale)));
  json.Key("ic50");
  // ICType 0 is absolute; any other value is written as relative.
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
}

namespace {

// A run stopped by the row checks told why in its error messages only: a
// reader checking "error" for the reason of every stopped run gets it too.
std::string RowCheckStop(std::span<const ReportedMessage> messages) {
  // The first error message gives the reason and warnings are passed over; with no error at all
  // the bare phrase stands.
  for (const ReportedMessage& message : messages)
    if (message.Kind == MessageKind::Error) return "stopped at the row checks: " + message.Text;
  return "stopped at the row checks";
}

}  // namespace

void WriteRunJson(JsonWriter& json, const RunRecord& record, const AssayState& state,
                  const RunOutput& output, std::span<const ReportedMessage> messages) {
  json.BeginObject();
  json.Key("file");
  json.String(record.File);
  if (record.Plate) {
    json.Key("plate");
    json.String(*record.Plate);
  }
  json.Key("import_kind");
  json.String(record.ImportKind);
  json.Key("completed");
  json.Bool(record.Completed);
  json.Key("error");
  // An explicit Error wins; otherwise an incomplete run is reported as stopped at the row checks,
  // and a completed run gets null.
  if (record.Error)
    json.String(*record.Error);
  else if (!record.Completed)
    json.String(RowCheckStop(messages));
  else
    json.Null();
  WriteSettings(json, record, state.settings);
  json.Key("method_label");
  // method_label is null for any run that did not complete.
  if (record.Completed)
    json.String(output.MethodLabel);
  else
    json.Null();
  WriteControl(json, record, state);
  WritePlateQuality(json, record, state);
  json.Key("compounds");
  json.BeginArray();
  CurveAreaNodes areaNodes;
  // Bounded by both sizes, so RowsWritten and results of different lengths never read past either;
  // i is the compound slot, which CompoundPlateRow maps to a plate row.
  for (size_t i = 0; i < record.RowsWritten.size() && i < state.results.size(); ++i) {
    if (!record.RowsWritten[i]) continue;
    // A stopped run built no texts; those of its finished rows are the same.
    const GrowthMetrics* growth =
        i < record.Growth.size() && record.Growth[i] ? &*record.Growth[i] : nullptr;
    // The window's texts are used when output has a visible row at i; otherwise they are rebuilt
    // from the result, settings and reading text.
    WriteCompound(json, CompoundPlateRow(state, i), state.results[i],
                  i < output.Rows.size() && output.Rows[i].Visible
                      ? output.Rows[i]
                      : BuildRowTexts(state.results[i], state.settings, ReadingTextOf(state)),
                  state.settings, growth, areaNodes);
  }
  json.EndArray();
  // The comparisons key is absent unless comparisons were made.
  if (record.Comparisons) WriteComparisonsJson(json, *record.Comparisons);
  json.Key("outliers");
  json.BeginArray(true);
  // Scans 1-based rows, then the columns within each row, so outliers are listed row by row.
  for (int r = 1; r <= state.plate.Rows; ++r)
    for (int c = 1; c <= state.plate.Columns; ++c)
      if (state.plate.At(r, c).Outlier) json.String(WellName({r, c}));
  json.EndArray();
  json.Key("messages");
  json.BeginArray();
  for (const ReportedMessage& message : messages) {
    json.BeginObject(true);
    json.Key("kind");
    // Any kind other than Warning is written as "error".
    json.String(message.Kind == MessageKind::Warning ? "warning" : "error");
    json.Key("text");
    json.String(message.Text);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

// import_kind is null and completed is false whatever the record says; settings still come from
// the record.
void WriteUnusableFileJson(JsonWriter& json, const RunRecord& record, const CalcSettings& settings,
                           const std::string& error) {
  json.BeginObject();
  json.Key("file");
  json.String(record.File);
  if (record.Plate) {
    json.Key("plate");
    json.String(*record.Plate);
  }
  json.Key("import_kind");
  json.Null();
  json.Key("completed");
  json.Bool(false);
  json.Key("error");
  json.String(error);
  WriteSettings(json, record, settings);
  // Same keys and order as WriteRunJson, so readers need not branch on the shape.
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

// Row names come from PlateRowName; this wrapper only gives them the name this output uses.
std::string RowName(int row) { return PlateRowName(row); }

}  // namespace milvastrin
