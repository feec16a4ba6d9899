/*
 * Writes an analysis record as JSON text and reads such text back with strict checks, turning
 * every fault into an AnalysisFileError. The writers emit fields in a fixed order through
 * JsonWriter. The readers walk the parsed value through Field, which carries a dotted path, so
 * that each refusal names the exact field. Reading order matters: the plate map comes first
 * because its size bounds well names and plate dimensions, the plate comes before the edits
 * because an edit's "before" is matched against the plate's readings, and the map comes before the
 * results because each record is checked against the map's doses. Numbers are held as doubles in
 * the file and restored to extended precision through their shortest decimal, so the writer
 * refuses values that would not survive that round trip.
 */
#include "output/analysis_file_json.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <system_error>

#include "import/json_value.h"
#include "import/plate_layout_file.h"
#include "import/text_helpers.h"
#include "model/json_writer.h"
#include "model/machine_number.h"
#include "model/number_format.h"
#include "model/well_name.h"
#include "output/compound_fields.h"
#include "output/growth_json.h"
#include "output/hill4_json.h"
#include "output/run_json.h"
#include "output/safe_file.h"

namespace milvastrin {
namespace {

// AnalysisFileFromJson requires this exact value under "format" before it reads anything else.
constexpr const char* kFormatName = "milvastrin-analysis";
// The order must follow ImportKind: the writer indexes this table by the enum value, and the
// reader turns Choice's 1-based position back into the enum by subtracting 1.
const std::array<const char*, 3> kKindNames{"genesis", "procedure-summary", "delimited"};
// ReadOptions stores Choice minus 1, so "absolute" reads back as IC type 0 and "relative" as 1.
const std::array<const char*, 2> kICTypeNames{"absolute", "relative"};
// Choice position 1 is read as yellow and anything else as fuchsia, matching the two texts
// WriteOptions writes.
const std::array<const char*, 2> kColorNames{"yellow", "fuchsia"};
const std::array<const char*, 2> kMessageKindNames{"warning", "error"};
const std::array<const char*, 2> kBeyondNames{"highest", "lowest"};
const std::array<const char*, 2> kGRFitNames{"sigmoid", "flat"};
// The names come from CIMethodName, so the writer and the reader spell them the same way;
// ReadHill4 maps position 1 to the bootstrap.
const std::array<const char*, 2> kCIMethodNames{CIMethodName(CIMethod::Bootstrap),
                                                CIMethodName(CIMethod::WaldLogT)};

// Wells are written by name; Field::Well accepts back only the exact text WellName produces.
void WriteWells(JsonWriter& json, const char* key, const std::vector<WellPosition>& wells) {
  json.Key(key);
  json.BeginArray(true);
  for (const WellPosition& well : wells) json.String(WellName(well));
  json.EndArray();
}

// Each element is taken as Extended, so ranges of doubles and of extended values can both be
// written.
template <class Range>
void WriteNumbers(JsonWriter& json, const Range& values) {
  json.BeginArray(true);
  for (const Extended value : values) json.Number(value);
  json.EndArray();
}

template <class Range>
void WriteStrings(JsonWriter& json, const Range& texts) {
  json.BeginArray(true);
  for (const std::string& text : texts) json.String(text);
  json.EndArray();
}

// "csv" is always present: an object for delimited text and null for other kinds, and ReadSource
// refuses a non-null value for those other kinds.
void WriteSource(JsonWriter& json, const PlateSource& source) {
  json.Key("plate_file");
  json.BeginObject();
  json.Key("name");
  json.String(source.FileName);
  if (!source.AbsolutePath.empty()) {
    json.Key("path");
    json.String(source.AbsolutePath);
  }
  json.Key("kind");
  json.String(kKindNames[static_cast<size_t>(source.Kind)]);
  json.Key("csv");
  if (source.Kind == ImportKind::DelimitedText) {
    json.BeginObject(true);
    json.Key("line");
    // The 0-based first row is written 1-based, so CsvFirstRow 0 becomes "line": 1; ReadSource
    // subtracts the 1 again.
    json.Integer(source.CsvFirstRow + 1);
    json.Key("start");
    json.Integer(source.CsvStartPosition);
    json.Key("delimiter");
    json.String(std::string(1, source.CsvDelimiter));
    // The key is written only when a reference block was set; ReadSource leaves ReferenceStart
    // empty when the key is absent.
    if (source.ReferenceStart) {
      json.Key("reference_start");
      json.Integer(*source.ReferenceStart);
    }
    json.EndObject();
  } else {
    json.Null();
  }
  json.Key("sha256");
  json.String(source.Sha256);
  json.Key("modified");
  json.String(source.ModificationTime);
  json.EndObject();
}

// A reading or edit the file holds as a double: one beyond a double would be
// written null and the file could never be opened again, so it is refused.
void CheckSavable(Extended value, const std::string& what) {
  // MachineNumber gives no value for a number that no double holds, which is what makes the value
  // unsavable.
  if (!MachineNumber(value))
    throw AnalysisFileError(what +
                            " is beyond the range of a double; the analysis cannot be saved");
}

// A number written from a short decimal (a typed absorbance) comes back as
// that decimal in extended precision: the shortest text of the double is the
// decimal that was written.
Extended ShortestDecimalValue(double value) {
  // to_chars without a format writes the shortest text that reads back as the same double; strtold
  // then reads that decimal at long double precision. For example, 0.1 as a double is slightly
  // above 0.1, but its shortest text is "0.1", so the result is the extended value nearest 0.1
  // rather than the double's exact value.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  *result.ptr = '\0';
  return std::strtold(buffer, nullptr);
}

// A typed value comes back as its double's shortest decimal: one of more
// digits than a double keeps would come back as another value, and the
// saved analysis would not reproduce its own results.
void CheckTypedSavable(Extended value, const std::string& what) {
  // The range check comes first, so the MachineNumber dereference on the next line always has a
  // value.
  CheckSavable(value, what);
  // A typed value with more significant digits than a double keeps, such as
  // 0.12345678901234567891, has a shorter shortest text than itself, so it would read back as
  // another value and is refused.
  if (ShortestDecimalValue(*MachineNumber(value)) != value)
    throw AnalysisFileError(what +
                            " has more digits than a double keeps; the analysis cannot be saved");
}

void WritePlate(JsonWriter& json, const PlateAsRead& plate) {
  // All readings are checked before the "plate" key is started, so a refusal throws out of
  // AnalysisFileToJson before any text is returned.
  const size_t rows = static_cast<size_t>(plate.Rows);
  const size_t columns = static_cast<size_t>(plate.Columns);
  for (int r = 1; r <= plate.Rows; ++r)
    for (int c = 1; c <= plate.Columns; ++c)
      CheckSavable(plate.Absorbances[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)],
                   "the reading of well " + WellName({r, c}));
  json.Key("plate");
  json.BeginObject();
  json.Key("column_captions");
  // Only the first Rows and Columns entries of the fixed-size arrays are written; ReadPlate
  // demands exactly these counts back.
  WriteStrings(json, std::span(plate.ColumnCaptions).first(columns));
  json.Key("row_captions");
  WriteStrings(json, std::span(plate.RowCaptions).first(rows));
  json.Key("well_texts");
  json.BeginArray();
  for (const auto& row : std::span(plate.WellTexts).first(rows))
    WriteStrings(json, std::span(row).first(columns));
  json.EndArray();
  json.Key("absorbances");
  json.BeginArray();
  for (const auto& row : std::span(plate.Absorbances).first(rows))
    WriteNumbers(json, std::span(row).first(columns));
  json.EndArray();
  WriteWells(json, "failed_wells", plate.FailedWells);
  json.EndObject();
}

void WriteOptions(JsonWriter& json, const CalcSettings& settings) {
  json.Key("control");
  // A control row outside 1..kPlateRows, such as 0, is written as null, and ReadOptions reads null
  // back as 0.
  if (settings.ControlRow >= 1 && settings.ControlRow <= kPlateRows)
    json.String(RowName(settings.ControlRow));
  else
    json.Null();
  json.Key("compounds");
  json.BeginArray();
  // Every plate row is written, enabled or not, in order A to H; ReadOptions requires all of them
  // and refuses any other order.
  for (int row = 1; row <= kPlateRows; ++row) {
    const CompoundRow& compound = settings.CompoundRows[row - 1];
    json.BeginObject(true);
    json.Key("row");
    json.String(RowName(row));
    json.Key("enabled");
    json.Bool(compound.Enabled);
    json.Key("name");
    json.String(compound.Name);
    json.Key("doses");
    json.String(compound.Doses);
    json.EndObject();
  }
  json.EndArray();
  json.Key("options");
  json.BeginObject();
  WriteCalcOptionFields(json, settings);
  json.Key("absorbance_color");
  json.String(settings.AbsorbanceColor == AssessmentColor::Yellow ? "yellow" : "fuchsia");
  json.Key("print_absorbance_colors");
  json.Bool(settings.PrintAbsorbanceColors);
  json.Key("show_individual_values");
  json.Bool(settings.ShowIndividualValues);
  json.Key("quick_absorbance_colors");
  json.Bool(settings.QuickAbsorbanceColors);
  json.EndObject();
}

void WriteTestInfo(JsonWriter& json, const TestInfo& info) {
  json.Key("test_information");
  json.BeginObject();
  // Pairing each key with a pointer to its field keeps the writer's keys in step with those
  // ReadTestInfo reads.
  const std::pair<const char*, const std::string*> fields[] = {
      {"test_name", &info.TestName},
      {"test_date", &info.TestDate},
      {"cell_line", &info.CellLine},
      {"researcher", &info.Researcher},
      {"cell_concentration", &info.CellConcentration},
      {"wave_length", &info.WaveLength},
      {"comments", &info.Comments}};
  for (const auto& [key, value] : fields) {
    json.Key(key);
    json.String(*value);
  }
  json.EndObject();
}

// slot: the plate row (1..8) of the fixed design, the compound (from 1) of a map.
void WriteRecord(JsonWriter& json, bool map, int slot, const CompoundResult& record,
                 const RowTexts& texts, const GrowthMetrics* growth) {
  json.BeginObject();
  // Map records are keyed by their 1-based compound number and fixed-design records by their row
  // letter; ReadResults chooses which key to read by whether the file has a map.
  if (map) {
    json.Key("compound");
    json.Integer(slot);
  } else {
    json.Key("row");
    json.String(RowName(slot));
  }
  json.Key("title");
  json.String(texts.Title);
  json.Key("ic50_text");
  json.String(texts.IC50Text);
  json.Key("interval_text");
  json.String(texts.IntervalText);
  json.Key("grid");
  json.BeginArray();
  for (const auto& gridRow : texts.Grid) WriteStrings(json, gridRow);
  json.EndArray();
  json.Key("name");
  json.String(record.Name);
  json.Key("method_used");
  json.Integer(record.MethodUsed);
  json.Key("ic_type");
  json.Integer(record.ICType);
  // The same table drives ReadRecord, so a field added to kCompoundNumberFields is written and
  // read without further changes here.
  for (const CompoundNumberField& field : kCompoundNumberFields) {
    json.Key(field.Key);
    json.Number(record.*field.Member);
  }
  WriteDosesAndPoints(json, record);
  json.Key("curve_x");
  WriteNumbers(json, record.CurveX);
  json.Key("curve_y");
  WriteNumbers(json, record.CurveY);
  json.Key("curve_fitted");
  json.Bool(record.CurveFitted);
  // A three-parameter curve's own numbers, which its area is computed from
  // once the file is read again (a four-parameter one keeps its "curve").
  if (record.CurveFitted && !record.Hill4.Fitted &&
      record.MethodUsed == static_cast<int32_t>(CalcMethod::NonlinearRegression)) {
    json.Key("hill_curve");
    WriteNumbers(json, record.CurveParams);
    json.Key("curve_shift");
    json.Number(record.CurveShift);
  }
  WriteHill4Fields(json, record);
  // Growth numbers are written only for slots that have them, and ReadResults reads them only
  // where "growth" is present.
  if (growth) WriteGrowthField(json, *growth);
  json.EndObject();
}

// The object milvastrin-cli --format json prints for the run, for readers
// that know that one.
void WriteRunObject(JsonWriter& json, const AnalysisFile& file) {
  // The record is built from the file itself rather than from a live run, and WriteRunJson is
  // given the state and output rebuilt from the file, so "run" describes what reopening the file
  // shows.
  RunRecord record;
  record.File = file.Source.FileName;
  record.ImportKind = kKindNames[static_cast<size_t>(file.Source.Kind)];
  record.Discards = file.Discards;
  // The run object keeps only the typed value of each edit, not the reading it replaced.
  for (const WellEditRecord& edit : file.Edits) record.Edits.push_back({edit.Well, edit.After});
  // WriteResults calls this only after it has checked that Results is set, so these dereferences
  // always have a value.
  record.Seed = file.Results->Seed;
  record.Completed = true;
  record.ControlsComputed = true;
  record.RowsWritten = file.Results->RowShown;
  if (file.TimeZero) record.TimeZero = file.TimeZero->Source.FileName;
  if (file.Layout) record.Layout = file.LayoutName;
  record.Growth = file.Results->Growth;
  json.Key("run");
  WriteRunJson(json, record, StateFromAnalysisFile(file), RunOutputFromAnalysisFile(file),
               file.Results->Messages);
}

// The map's lines as the reader took them, so that reading the file parses
// them again by the same rules.
void WriteLayout(JsonWriter& json, const AnalysisFile& file) {
  // With no map the key is left out; the reader treats a missing or null "layout" as the fixed
  // design.
  if (!file.Layout) return;
  json.Key("layout");
  json.BeginObject();
  json.Key("name");
  json.String(file.LayoutName);
  json.Key("rows");
  json.BeginArray();
  for (const MapRow& row : file.Layout->SourceRows) {
    json.BeginObject(true);
    json.Key("line");
    json.Integer(static_cast<int64_t>(row.Line));
    static constexpr std::array<const char*, 4> kKeys{"well", "type", "name", "dose"};
    // Each line is written with exactly four texts, an empty one for any field the line lacks,
    // because ReadLayout requires all four keys.
    for (size_t k = 0; k < kKeys.size(); ++k) {
      json.Key(kKeys[k]);
      json.String(k < row.Fields.size() ? row.Fields[k] : std::string());
    }
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

void WriteResults(JsonWriter& json, const AnalysisFile& file) {
  const std::optional<SavedRun>& saved = file.Results;
  json.Key("results");
  // "results" is always present, as null when no run was saved, because the reader requires the
  // key.
  if (!saved) {
    json.Null();
    return;
  }
  json.BeginObject();
  json.Key("seed");
  json.Unsigned(saved->Seed);
  json.Key("controls");
  json.BeginObject(true);
  json.Key("cells_mean");
  json.Number(saved->Controls.CellsMean);
  json.Key("cells_sd");
  json.Number(saved->Controls.CellsSD);
  json.Key("medium_mean");
  json.Number(saved->Controls.MediumMean);
  json.Key("medium_sd");
  json.Number(saved->Controls.MediumSD);
  json.EndObject();
  json.Key("cells_label");
  json.String(saved->CellsLabel);
  json.Key("medium_label");
  json.String(saved->MediumLabel);
  json.Key("method_label");
  json.String(saved->MethodLabel);
  WriteWells(json, "outliers", saved->Outliers);
  json.Key("rows");
  json.BeginArray();
  for (size_t i = 0; i < saved->RowShown.size(); ++i) {
    // Growth may be shorter than RowShown, for example empty when no row had a time-zero plate, so
    // the index is checked before any slot is used.
    const GrowthMetrics* growth =
        i < saved->Growth.size() && saved->Growth[i] ? &*saved->Growth[i] : nullptr;
    // Only shown slots are written; the slot number passed is 1-based, giving the compound number
    // or the plate row.
    if (saved->RowShown[i])
      WriteRecord(json, file.Layout.has_value(), static_cast<int>(i + 1), saved->Records[i],
                  saved->Texts[i], growth);
  }
  json.EndArray();
  json.Key("messages");
  json.BeginArray();
  for (const ReportedMessage& message : saved->Messages) {
    json.BeginObject(true);
    json.Key("kind");
    json.String(message.Kind == MessageKind::Warning ? "warning" : "error");
    json.Key("text");
    json.String(message.Text);
    json.EndObject();
  }
  json.EndArray();
  // The run object is nested inside "results" after the messages; ReadResults keeps it as parsed
  // JSON without checking it.
  WriteRunObject(json, file);
  json.EndObject();
}

// The reader's side of the JSON values.
bool IsObject(const JsonValue& value) { return value.IsObject(); }
bool IsArray(const JsonValue& value) { return value.IsArray(); }
bool IsString(const JsonValue& value) { return value.IsString(); }
bool IsNumber(const JsonValue& value) { return value.IsNumber(); }
bool IsBool(const JsonValue& value) { return value.IsBool(); }
bool IsNull(const JsonValue& value) { return value.IsNull(); }
const JsonValue* Member(const JsonValue& object, const char* key) { return object.Find(key); }
// This counts the items of an array value; the callers check the value is an array first.
size_t ArraySize(const JsonValue& array) { return array.items.size(); }
const std::string& AsString(const JsonValue& value) { return value.text; }
bool AsBool(const JsonValue& value) { return value.boolean; }

// Every number read as extended goes through its shortest decimal, so a written 0.1 comes back as
// extended 0.1 rather than as the double's exact value.
Extended ExactNumber(const JsonValue& value) { return ShortestDecimalValue(value.number); }

std::optional<uint64_t> AsUnsigned(const JsonValue& value) {
  // Seeds above 2^53 are written exactly but a double cannot hold them all.
  const double number = value.number;
  // 18446744073709551616.0 is exactly 2^64, so the upper bound is the first value a uint64_t
  // cannot hold; negatives and fractions are refused too, and the cast below stays in range.
  if (number < 0 || number != std::floor(number) || number >= 18446744073709551616.0)
    return std::nullopt;
  return static_cast<uint64_t>(number);
}

// Parse errors are rethrown as AnalysisFileError, so callers need to catch only that one type.
JsonValue ParseOrRefuse(std::string_view text) {
  try {
    return ParseJson(text);
  } catch (const JsonParseError& e) {
    throw AnalysisFileError(std::string("not valid JSON (") + e.what() + ")");
  }
}

// where is a Field path; for example, root["results"]["rows"][2]["title"] gives the path
// "results.rows[2].title".
[[noreturn]] void Refuse(const std::string& where, const std::string& what) {
  throw AnalysisFileError("not a valid analysis file: " + where + " " + what);
}

// Walks the parsed value with the path of each field for the messages.
class Field {
 public:
  Field(const JsonValue& value, std::string path) : value_(value), path_(std::move(path)) {}

  // A non-object is refused at the parent's own path and a missing key at the child's path; from
  // the root, whose path is empty, the child path is the bare key.
  Field operator[](const char* key) const {
    if (!IsObject(value_)) Refuse(path_, "is not an object");
    const JsonValue* member = Member(value_, key);
    const std::string path = path_.empty() ? key : path_ + "." + key;
    if (member == nullptr) Refuse(path, "is missing");
    return Field(*member, path);
  }
  // The element path is built before the checks, but a non-array is reported at the array's own
  // path and only an out-of-range index at the element's path.
  Field operator[](size_t index) const {
    const std::string path = path_ + "[" + std::to_string(index) + "]";
    if (!IsArray(value_)) Refuse(path_, "is not an array");
    if (index >= ArraySize(value_)) Refuse(path, "is missing");
    return Field(value_.items[index], path);
  }
  // expected 0 accepts an array of any length; any other value must match exactly.
  size_t Size(size_t expected = 0) const {
    if (!IsArray(value_)) Refuse(path_, "is not an array");
    const size_t size = ArraySize(value_);
    if (expected != 0 && size != expected)
      Refuse(path_, "has " + std::to_string(size) + " entries, not " + std::to_string(expected));
    return size;
  }
  bool Null() const { return IsNull(value_); }
  bool Object() const { return IsObject(value_); }
  std::string Text() const {
    if (!IsString(value_)) Refuse(path_, "is not a text");
    return AsString(value_);
  }
  bool Bool() const {
    if (!IsBool(value_)) Refuse(path_, "is not true or false");
    return AsBool(value_);
  }
  Extended Number() const {
    if (!IsNumber(value_)) Refuse(path_, "is not a number");
    return ExactNumber(value_);
  }
  // The double the file holds, for what the program keeps as a double and
  // for checks against a double: Number's extended value cast back could
  // round a second time, one unit away.
  double Double() const {
    if (!IsNumber(value_)) Refuse(path_, "is not a number");
    return value_.number;
  }
  // Results may hold a value a double cannot (written null); it reads as 0,
  // and the texts saved beside it keep what was shown.
  Extended Result() const { return IsNull(value_) ? 0 : Number(); }
  // The check runs on the extended value, so 2.5, or 0 against a range of 1..50, is refused, and
  // the cast below always gets a whole number within [low, high].
  int64_t Integer(int64_t low, int64_t high) const {
    const Extended value = Number();
    if (value != std::floor(value) || value < low || value > high)
      Refuse(path_,
             "is not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int64_t>(value);
  }
  // The number check comes first, so a non-number gets the plainer message rather than the range
  // message.
  uint64_t Seed() const {
    if (!IsNumber(value_)) Refuse(path_, "is not a number");
    const std::optional<uint64_t> seed = AsUnsigned(value_);
    if (!seed) Refuse(path_, "is not a whole number from 0 to 18446744073709551615");
    return *seed;
  }
  // This returns the 1-based position of the matching name; for a text such as "blue" against
  // kColorNames the message lists "yellow, fuchsia". Refuse does not return, so no return is
  // needed after the loop.
  template <size_t N>
  int Choice(const std::array<const char*, N>& names) const {
    const std::string text = Text();
    for (size_t i = 0; i < N; ++i)
      if (text == names[i]) return static_cast<int>(i + 1);
    std::string list;
    for (const char* name : names) list += (list.empty() ? "" : ", ") + std::string(name);
    Refuse(path_, "\"" + text + "\" is not one of " + list);
  }
  // The name is parsed against the given plate size, which is the map's size when the file has a
  // map and PlateSize's default otherwise.
  WellPosition Well(PlateSize size = {}) const {
    const std::string text = Text();
    const std::optional<WellPosition> well = ParseWellName(text, size.Rows, size.Columns);
    // Only the well's own name, as written.
    if (!well || WellName(*well) != text)
      Refuse(path_, "\"" + text + "\" is not a well " + WellRange(size.Rows, size.Columns));
    return *well;
  }
  // Only a single letter A..H is accepted, giving 1..8; this is used only for fixed-design rows.
  int Row() const {
    const std::string text = Text();
    if (text.size() != 1 || text[0] < 'A' || text[0] > 'H')
      Refuse(path_, "\"" + text + "\" is not a row A..H");
    return text[0] - 'A' + 1;
  }
  const std::string& Path() const { return path_; }
  const JsonValue& Value() const { return value_; }
  // For fields that older files lack.
  bool Has(const char* key) const {
    if (!IsObject(value_)) Refuse(path_, "is not an object");
    return Member(value_, key) != nullptr;
  }

 private:
  // This holds a reference into the parsed value, so that value must outlive every Field made from
  // it, as the local in AnalysisFileFromJson does.
  const JsonValue& value_;
  std::string path_;
};

// Any number of wells is accepted, and each one must name a well within size.
std::vector<WellPosition> Wells(const Field& field, PlateSize size = {}) {
  std::vector<WellPosition> wells;
  for (size_t i = 0, n = field.Size(); i < n; ++i) wells.push_back(field[i].Well(size));
  return wells;
}

// The array must hold exactly count texts; the entries of the result past count stay empty.
template <size_t N>
std::array<std::string, N> Texts(const Field& field, size_t count = N) {
  std::array<std::string, N> texts;
  field.Size(count);
  for (size_t i = 0; i < count; ++i) texts[i] = field[i].Text();
  return texts;
}

template <size_t N>
std::array<Extended, N> Numbers(const Field& field, size_t count = N) {
  std::array<Extended, N> values{};
  field.Size(count);
  for (size_t i = 0; i < count; ++i) values[i] = field[i].Number();
  return values;
}

PlateSource ReadSource(const Field& field) {
  PlateSource source;
  source.FileName = field["name"].Text();
  if (field.Has("path")) source.AbsolutePath = field["path"].Text();
  // Subtracting 1 turns Choice's 1-based position back into ImportKind, whose order kKindNames
  // follows.
  source.Kind = static_cast<ImportKind>(field["kind"].Choice(kKindNames) - 1);
  const Field csv = field["csv"];
  if (source.Kind == ImportKind::DelimitedText) {
    // "line" is read as 1..2^30 and stored 0-based; "start" is limited to 1..50.
    source.CsvFirstRow = static_cast<int>(csv["line"].Integer(1, 1 << 30)) - 1;
    source.CsvStartPosition = static_cast<int>(csv["start"].Integer(1, 50));
    const std::string delimiter = csv["delimiter"].Text();
    if (delimiter.size() != 1) Refuse(csv.Path() + ".delimiter", "is not one character");
    source.CsvDelimiter = delimiter[0];
    if (csv.Has("reference_start"))
      source.ReferenceStart = static_cast<int>(csv["reference_start"].Integer(1, 50));
  } else if (!csv.Null()) {
    Refuse(csv.Path(), "is set for a plate-reader export");
  }
  source.Sha256 = field["sha256"].Text();
  source.ModificationTime = field["modified"].Text();
  return source;
}

// The dimensions come from the map or from the default size, not from the file, so a plate array
// of any other length is refused.
PlateAsRead ReadPlate(const Field& field, PlateSize size) {
  PlateAsRead plate;
  plate.Rows = size.Rows;
  plate.Columns = size.Columns;
  const size_t rows = static_cast<size_t>(size.Rows);
  const size_t columns = static_cast<size_t>(size.Columns);
  plate.ColumnCaptions = Texts<kMaxPlateColumns>(field["column_captions"], columns);
  plate.RowCaptions = Texts<kMaxPlateRows>(field["row_captions"], rows);
  plate.FailedWells = Wells(field["failed_wells"], size);
  const Field texts = field["well_texts"];
  const Field numbers = field["absorbances"];
  texts.Size(rows);
  numbers.Size(rows);
  for (size_t r = 0; r < rows; ++r) {
    plate.WellTexts[r] = Texts<kMaxPlateColumns>(texts[r], columns);
    numbers[r].Size(columns);
    for (size_t c = 0; c < columns; ++c) {
      // The text gives the value exactly as the plate readers convert it; the
      // stored number must be the double the writer makes of it (17 digits of
      // the extended value read back), compared as the file holds it.
      const std::optional<Extended> fromText = ParseNumber(plate.WellTexts[r][c]);
      // A text that is not a number stands for 0, like the failed wells of a delimited import.
      const Extended value = fromText ? *fromText : 0;
      const std::optional<double> written = MachineNumber(value);
      if (!written || *written != numbers[r][c].Double())
        Refuse(numbers[r][c].Path(), "does not match the well's text");
      // The stored reading is the text's extended value, not the file's double, so the reopened
      // plate holds the same readings the import produced.
      plate.Absorbances[r][c] = value;
    }
  }
  return plate;
}

void ReadOptions(const Field& root, CalcSettings& settings) {
  const Field control = root["control"];
  // A null control reads as 0; any other value must be a row letter A..H.
  settings.ControlRow = control.Null() ? 0 : control.Row();
  const Field compounds = root["compounds"];
  compounds.Size(kPlateRows);
  for (size_t i = 0; i < kPlateRows; ++i) {
    const Field row = compounds[i];
    // The entry at index 0 must name row A, index 1 row B, and so on; any other order is refused.
    if (row["row"].Row() != static_cast<int>(i + 1)) Refuse(row.Path(), "is not in row order");
    settings.CompoundRows[i] = {row["enabled"].Bool(), row["name"].Text(), row["doses"].Text()};
  }
  const Field options = root["options"];
  // Choice's 1-based position is cast without subtracting 1, so the method's enum value is its
  // position in kMethodNames; the two scales below are read the same way.
  settings.Method = static_cast<CalcMethod>(options["method"].Choice(kMethodNames));
  // Files written before the four-parameter curve have no model: theirs had no bottom.
  if (options.Has("model"))
    settings.Model =
        options["model"].Choice(kModelNames) == 2 ? CurveModel::Hill4 : CurveModel::Hill3;
  // Only files of runs with held hill4 parameters have "fix".
  if (options.Has("fix")) {
    const Field fix = options["fix"];
    for (size_t j = 0; j < kCurveParameterNames.size(); ++j)
      if (fix.Has(kCurveParameterNames[j])) {
        const Field value = fix[kCurveParameterNames[j]];
        const double v = static_cast<double>(value.Number());
        // An EC50 or slope is held above 0 only.
        if (!std::isfinite(v) || (j >= 2 && !(v > 0)))
          Refuse(value.Path(), "is not a value to hold");
        // Each held value is stored as a double at the index of its name in kCurveParameterNames;
        // names the object lacks keep their current entry.
        settings.Hill4Held[j] = v;
      }
  }
  settings.YScale = static_cast<ResponseScale>(options["y_scale"].Choice(kYScaleNames));
  settings.XScale = static_cast<DoseScale>(options["x_scale"].Choice(kXScaleNames));
  settings.ICType = options["ic50"].Choice(kICTypeNames) - 1;
  // Each option is limited to its range: upper 51..65, lower 35..49, outlier SDs 1..3, and, below,
  // digits 0..19.
  settings.UpperPercent = static_cast<int32_t>(options["upper"].Integer(51, 65));
  settings.LowerPercent = static_cast<int32_t>(options["lower"].Integer(35, 49));
  settings.OutlierSDs = static_cast<int32_t>(options["outlier_sd"].Integer(1, 3));
  settings.DiscardOutliers = options["discard_outliers"].Bool();
  // The unit text itself is stored, taken from the table at the chosen position rather than copied
  // from the file.
  settings.Units = kUnitTexts[static_cast<size_t>(options["units"].Choice(kUnitTexts) - 1)];
  settings.IC50Digits = static_cast<int32_t>(options["digits"].Integer(0, 19));
  settings.AbsorbanceColor = options["absorbance_color"].Choice(kColorNames) == 1
                                 ? AssessmentColor::Yellow
                                 : AssessmentColor::Fuchsia;
  settings.PrintAbsorbanceColors = options["print_absorbance_colors"].Bool();
  settings.ShowIndividualValues = options["show_individual_values"].Bool();
  settings.QuickAbsorbanceColors = options["quick_absorbance_colors"].Bool();
}

TestInfo ReadTestInfo(const Field& field) {
  TestInfo info;
  info.TestName = field["test_name"].Text();
  info.TestDate = field["test_date"].Text();
  info.CellLine = field["cell_line"].Text();
  info.Researcher = field["researcher"].Text();
  info.CellConcentration = field["cell_concentration"].Text();
  info.WaveLength = field["wave_length"].Text();
  info.Comments = field["comments"].Text();
  return info;
}

// A null means the IC50 lies within the doses; otherwise position 1 is read as highest and 2 as
// lowest.
IC50Beyond ReadBeyond(const Field& field) {
  if (field.Null()) return IC50Beyond::None;
  return field.Choice(kBeyondNames) == 1 ? IC50Beyond::Highest : IC50Beyond::Lowest;
}

// The four-parameter fit's extras, as the run's JSON gives them; a record
// without them (older files, other fits) has none.
Hill4Result ReadHill4(const Field& field) {
  // ReadRecord calls this only when "rss" is present, so a record it reads always counts as
  // four-parameter fitted.
  Hill4Result fit;
  fit.Fitted = true;
  fit.RSS = field["rss"].Result();
  fit.Sigma = field["sigma"].Result();
  fit.Df = static_cast<int32_t>(field["df"].Integer(0, 1 << 30));
  const Field se = field["se"];
  if (!se.Null()) {
    fit.SE = std::array<Extended, 4>{se["bottom"].Result(), se["top"].Result(), se["ec50"].Result(),
                                     se["slope"].Result()};
    // A held parameter's standard error is null.
    fit.Held = {se["bottom"].Null(), se["top"].Null(), se["ec50"].Null(), se["slope"].Null()};
  }
  fit.Beyond = ReadBeyond(field["ic50_beyond"]);
  const Field between = field["ic50_between"];
  if (!between.Null()) {
    between.Size(2);
    // size_t{0} is needed because a plain 0 also converts to const char* and would make the call
    // to operator[] ambiguous.
    fit.Between = std::array<Extended, 2>{between[size_t{0}].Result(), between[size_t{1}].Result()};
  }
  const Field failed = field["bootstrap_failed_refits"];
  // A null count leaves FailedRefits at its default.
  if (!failed.Null()) fit.FailedRefits = static_cast<int32_t>(failed.Integer(0, 1 << 30));
  // Older files name no method: their intervals came from the bootstrap.
  if (field.Has("ci_method")) {
    const Field method = field["ci_method"];
    if (!method.Null())
      fit.Interval = method.Choice(kCIMethodNames) == 1 ? CIMethod::Bootstrap : CIMethod::WaldLogT;
  } else if (fit.FailedRefits) {
    fit.Interval = CIMethod::Bootstrap;
  }
  return fit;
}

// compound: the map's compound of the record; the fixed design's row when null.
void ReadRecord(const Field& field, CompoundResult& record, RowTexts& texts,
                const CompoundLayout* compound) {
  // The counts come from the map compound when there is one, otherwise from the fixed design's
  // constants, and every array below must match them.
  const size_t doseCount = compound ? compound->Doses.size() : kDosesPerRow;
  const size_t pointCount = compound ? CompoundWells(*compound).size() : kPointsPerRow;
  record.Doses.assign(doseCount, {});
  record.Points.assign(pointCount, {});
  record.PointUsed.assign(pointCount, false);
  texts.Visible = true;
  texts.Title = field["title"].Text();
  texts.IC50Text = field["ic50_text"].Text();
  texts.IntervalText = field["interval_text"].Text();
  const Field grid = field["grid"];
  // The grid has one row per dose plus one more, and each grid row must hold exactly three texts
  // (Texts<3>'s default count).
  texts.Grid.resize(doseCount + 1);
  grid.Size(texts.Grid.size());
  for (size_t r = 0; r < texts.Grid.size(); ++r) texts.Grid[r] = Texts<3>(grid[r]);
  record.Name = field["name"].Text();
  record.MethodUsed = static_cast<int32_t>(field["method_used"].Integer(0, 3));
  record.ICType = static_cast<int32_t>(field["ic_type"].Integer(0, 1));
  for (const CompoundNumberField& number : kCompoundNumberFields)
    record.*number.Member =
        number.OptionalInFiles && !field.Has(number.Key) ? 0 : field[number.Key].Result();
  const Field doses = field["doses"];
  doses.Size(doseCount);
  for (size_t d = 0; d < doseCount; ++d) {
    Triplet& triplet = record.Doses[d];
    triplet.Concentration = doses[d]["concentration"].Result();
    triplet.Mean = doses[d]["mean"].Result();
    triplet.SD = doses[d]["sd"].Result();
    triplet.Inhibition = doses[d]["inhibition"].Result();
    const Field wells = doses[d]["well_inhibition"];
    // Under a map, each dose has as many well values as the map gives it wells.
    const size_t wellCount = compound ? compound->Doses[d].Wells.size() : kWellsPerTriplet;
    triplet.WellInhibition.assign(wellCount, 0);
    wells.Size(wellCount);
    for (size_t k = 0; k < wellCount; ++k) triplet.WellInhibition[k] = wells[k].Result();
  }
  const Field points = field["points"];
  points.Size(pointCount);
  for (size_t p = 0; p < pointCount; ++p) {
    record.Points[p].Concentration = points[p]["concentration"].Result();
    record.Points[p].Inhibition = points[p]["inhibition"].Result();
    record.PointUsed[p] = points[p]["used"].Bool();
  }
  const Field curveX = field["curve_x"];
  const Field curveY = field["curve_y"];
  // Both curve arrays must hold exactly kCurvePoints entries.
  curveX.Size(kCurvePoints);
  curveY.Size(kCurvePoints);
  for (size_t k = 0; k < kCurvePoints; ++k) {
    record.CurveX[k] = curveX[k].Result();
    record.CurveY[k] = curveY[k].Result();
  }
  // Older files lack the flag; their unfitted curves are all zeros.
  const auto nonzero = [](Extended value) { return value != 0; };
  record.CurveFitted = field.Has("curve_fitted") ? field["curve_fitted"].Bool()
                                                 : std::ranges::any_of(record.CurveX, nonzero) ||
                                                       std::ranges::any_of(record.CurveY, nonzero);
  if (field.Has("hill_curve")) {
    const Field params = field["hill_curve"];
    // hill_curve must have exactly as many entries as CurveParams; it is read before the "rss"
    // block, so a four-parameter "curve" read there replaces these values.
    params.Size(record.CurveParams.size());
    for (size_t k = 0; k < record.CurveParams.size(); ++k)
      record.CurveParams[k] = params[k].Result();
    record.CurveShift = field["curve_shift"].Result();
  }
  // "rss" marks a record of a four-parameter fit; other records keep Hill4's default.
  if (field.Has("rss")) {
    record.Hill4 = ReadHill4(field);
    // The curve's parameters, which its area and the graph's curve come from.
    if (field.Has("curve") && !field["curve"].Null()) {
      const Field curve = field["curve"];
      record.CurveParams = {curve["bottom"].Result(), curve["top"].Result(), curve["ec50"].Result(),
                            curve["slope"].Result()};
    }
  }
}

// A null value gives nullopt; otherwise the file's double is kept as it is.
std::optional<double> OptionalNumber(const Field& field) {
  if (field.Null()) return std::nullopt;
  return field.Double();
}

// A dose may be null (none), a plain number, or an object that names a side of the tested doses
// and a dose.
LevelDose ReadLevelDose(const Field& field) {
  LevelDose dose;
  if (field.Null()) return dose;
  if (!field.Object()) {
    dose.Dose = field.Double();
    return dose;
  }
  dose.Beyond =
      field["beyond"].Choice(kBeyondNames) == 1 ? BeyondDoses::Highest : BeyondDoses::Lowest;
  dose.BeyondDose = field["dose"].Double();
  return dose;
}

GrowthMetrics ReadGrowth(const Field& field) {
  GrowthMetrics growth;
  growth.Tz = field["tz"].Double();
  for (const auto& [key, values] : {std::pair{"pg", &growth.PG}, std::pair{"gr", &growth.GR}}) {
    const Field array = field[key];
    // The pg and gr arrays may have any length, and each entry may be null.
    for (size_t k = 0, n = array.Size(); k < n; ++k) values->push_back(OptionalNumber(array[k]));
  }
  for (const auto& [key, dose] : {std::pair{"gi50", &growth.GI50}, std::pair{"tgi", &growth.TGI},
                                  std::pair{"lc50", &growth.LC50}, std::pair{"gr50", &growth.GR50},
                                  std::pair{"gec50", &growth.GEC50}})
    *dose = ReadLevelDose(field[key]);
  growth.GRinf = OptionalNumber(field["grinf"]);
  growth.HGR = OptionalNumber(field["hgr"]);
  growth.GRmax = OptionalNumber(field["grmax"]);
  growth.GRAOC = OptionalNumber(field["gr_aoc"]);
  // A null gr_fit leaves GRFit at its default; otherwise the name is taken from the table.
  if (!field["gr_fit"].Null())
    growth.GRFit = kGRFitNames[static_cast<size_t>(field["gr_fit"].Choice(kGRFitNames) - 1)];
  growth.GRR2 = OptionalNumber(field["gr_r2"]);
  return growth;
}

// An edit's "before" is the well's reading as read: the plate's value, to
// the last bit, whose double the file holds (a long text's extended value is
// more than that double gives back).
WellEditRecord ReadEdit(const Field& field, const AnalysisFile& file) {
  const WellPosition well = field["well"].Well({file.Plate.Rows, file.Plate.Columns});
  const Extended asRead =
      file.Plate
          .Absorbances[static_cast<size_t>(well.Row - 1)][static_cast<size_t>(well.Column - 1)];
  const Field before = field["before"];
  const bool fromPlate = MachineNumber(asRead) == before.Double();
  // The typed value is read through Number, which restores the short decimal the writer required
  // it to have.
  return {well, fromPlate ? asRead : before.Number(), field["after"].Number()};
}

// The saved map's lines, parsed again by the map reader's rules; a fault is
// the reader's own line, under the field.
void ReadLayout(const Field& field, AnalysisFile& file) {
  file.LayoutName = field["name"].Text();
  PlateLayoutLines lines(file.LayoutName);
  const Field rows = field["rows"];
  for (size_t k = 0, n = rows.Size(); k < n; ++k) {
    const Field row = rows[k];
    // Each line number must be 1..2^30, and each row must hold all four texts, which are passed to
    // the map reader in the order well, type, name, dose.
    const size_t line = static_cast<size_t>(row["line"].Integer(1, 1 << 30));
    std::vector<std::string> fields;
    for (const char* key : {"well", "type", "name", "dose"}) fields.push_back(row[key].Text());
    try {
      // A fault in one line is reported under that row's path, and a fault found only when the map
      // is finished is reported under the layout's path.
      lines.Add(line, fields);
    } catch (const std::runtime_error& e) {
      Refuse(row.Path(), std::string("is not a map line: ") + e.what());
    }
  }
  try {
    file.Layout = lines.Finish();
  } catch (const std::runtime_error& e) {
    Refuse(field.Path(), std::string("is not a plate map: ") + e.what());
  }
}

// "layout.rows[12] (map line 14, well C5) gives" for the saved map lines of
// wells: the first, and how many more there are.
std::string MapLinesOf(const PlateLayout& layout, const std::vector<WellPosition>& wells) {
  std::string first;
  size_t count = 0;
  for (size_t k = 0; k < layout.SourceRows.size(); ++k) {
    const MapRow& row = layout.SourceRows[k];
    const std::optional<WellPosition> well =
        row.Fields.empty() ? std::nullopt
                           : ParseWellName(row.Fields[0], layout.Rows, layout.Columns);
    // Lines without a first field, lines whose first field is not a well of the map's size, and
    // wells outside the group are all skipped.
    if (!well || std::ranges::find(wells, *well) == wells.end()) continue;
    if (count++ == 0)
      first = "layout.rows[" + std::to_string(k) + "] (map line " + std::to_string(row.Line) +
              ", well " + row.Fields[0] + ")";
  }
  if (count > 1) return first + " and " + std::to_string(count - 1) + " more map lines give";
  return first + " gives";
}

// The saved results of a compound were made from its map lines: a dose
// changed there since is named as its map line, not by the size of a result
// that no longer fits.
void CheckRecordFitsMap(const Field& row, const PlateLayout& layout, size_t slot) {
  const CompoundLayout& compound = layout.Compounds[slot];
  const Field doses = row["doses"];
  const size_t savedCount = doses.Size();
  std::vector<bool> matched(savedCount, false);
  for (const DoseGroup& group : compound.Doses) {
    const std::optional<double> concentration = MachineNumber(group.Concentration);
    size_t d = 0;
    // A dose no double holds was written null.
    const auto same = [&](const Field& saved) {
      // The right side compares with an optional, which is true only when the concentration has a
      // double and that double is equal.
      return saved.Null() ? !concentration : saved.Double() == concentration;
    };
    while (d < savedCount && (matched[d] || !same(doses[d]["concentration"]))) ++d;
    const std::string dose = FormatGeneral(group.Concentration, 15);
    if (d == savedCount)
      Refuse(MapLinesOf(layout, group.Wells),
             compound.Name + " a dose of " + dose + " that its saved results do not have");
    matched[d] = true;
    const size_t savedWells = doses[d]["well_inhibition"].Size();
    if (savedWells != group.Wells.size())
      Refuse(MapLinesOf(layout, group.Wells),
             compound.Name + " " + std::to_string(group.Wells.size()) + " wells of dose " + dose +
                 ", its saved results " + std::to_string(savedWells));
  }
  // Extra saved doses are found only after every map dose has been matched, so a changed dose is
  // reported first by its map line.
  if (savedCount != compound.Doses.size())
    Refuse(doses.Path(), "has " + std::to_string(savedCount) + " doses, the map lines give " +
                             compound.Name + " " + std::to_string(compound.Doses.size()));
}

// layout: the file's plate map, whose compounds the rows are; the fixed
// design's plate rows when null.
SavedRun ReadResults(const Field& field, const PlateLayout* layout) {
  SavedRun results;
  const PlateSize size = layout ? PlateSize{layout->Rows, layout->Columns} : PlateSize{};
  const size_t slots = layout ? layout->Compounds.size() : kPlateRows;
  results.RowShown.assign(slots, false);
  results.Texts.assign(slots, {});
  results.Records.assign(slots, {});
  results.Seed = field["seed"].Seed();
  const Field controls = field["controls"];
  results.Controls = {controls["cells_mean"].Result(), controls["cells_sd"].Result(),
                      controls["medium_mean"].Result(), controls["medium_sd"].Result()};
  results.CellsLabel = field["cells_label"].Text();
  results.MediumLabel = field["medium_label"].Text();
  results.MethodLabel = field["method_label"].Text();
  results.Outliers = Wells(field["outliers"], size);
  const Field rows = field["rows"];
  for (size_t k = 0, n = rows.Size(); k < n; ++k) {
    // Under a map, the compound number 1..slots gives an index from 0; under the fixed design, row
    // A..H gives 0..7.
    const size_t i =
        layout
            ? static_cast<size_t>(rows[k]["compound"].Integer(1, static_cast<int64_t>(slots)) - 1)
            : static_cast<size_t>(rows[k]["row"].Row() - 1);
    // Each slot may appear only once; RowShown is set before the record is read, so a second entry
    // for the slot is caught.
    if (results.RowShown[i]) Refuse(rows[k].Path(), "repeats a row");
    results.RowShown[i] = true;
    // This must run before ReadRecord, whose size checks would otherwise refuse a changed map with
    // a bare count instead of naming the map lines.
    if (layout) CheckRecordFitsMap(rows[k], *layout, i);
    ReadRecord(rows[k], results.Records[i], results.Texts[i],
               layout ? &layout->Compounds[i] : nullptr);
    if (rows[k].Has("growth")) {
      // Growth is sized only once some row has growth numbers, and resizing keeps entries already
      // read; with no growth anywhere it stays empty, which WriteResults allows.
      results.Growth.resize(slots);
      results.Growth[i] = ReadGrowth(rows[k]["growth"]);
    }
  }
  const Field messages = field["messages"];
  for (size_t k = 0, n = messages.Size(); k < n; ++k) {
    const MessageKind kind = messages[k]["kind"].Choice(kMessageKindNames) == 1
                                 ? MessageKind::Warning
                                 : MessageKind::Error;
    results.Messages.push_back({kind, messages[k]["text"].Text()});
  }
  // The run object is kept as the parsed JSON for scripts; nothing here reads or checks it.
  if (field.Has("run")) results.RunObject = field["run"].Value();
  return results;
}

}  // namespace

AnalysisFile AnalysisFileFromJson(std::string_view text) {
  const JsonValue value = ParseOrRefuse(text);
  const Field root(value, "");
  // The format marker is checked directly rather than through Field, so any other JSON gets this
  // one message instead of a path error.
  if (!IsObject(value) || Member(value, "format") == nullptr ||
      !IsString(*Member(value, "format")) || AsString(*Member(value, "format")) != kFormatName)
    throw AnalysisFileError("not an analysis file (no \"format\": \"milvastrin-analysis\")");
  AnalysisFile file;
  // The version must be a whole number of at least 1; a version newer than this build knows is
  // refused before any other field is read.
  file.FormatVersion = static_cast<int>(root["format_version"].Integer(1, 1 << 30));
  if (file.FormatVersion > kAnalysisFormatVersion)
    throw AnalysisFileError("written in format version " + std::to_string(file.FormatVersion) +
                            " by a newer program; this one reads up to version " +
                            std::to_string(kAnalysisFormatVersion));
  file.ProgramVersion = root["program_version"].Text();
  // The map is read first because its size bounds the plate, the well names, the edits, the
  // discards and the results read after it.
  if (root.Has("layout") && !root["layout"].Null()) ReadLayout(root["layout"], file);
  const PlateSize size =
      file.Layout ? PlateSize{file.Layout->Rows, file.Layout->Columns} : PlateSize{};
  file.Source = ReadSource(root["plate_file"]);
  file.Plate = ReadPlate(root["plate"], size);
  const Field edits = root["edits"];
  // Edits are read after the plate because ReadEdit compares each "before" with the plate's
  // reading.
  for (size_t k = 0, n = edits.Size(); k < n; ++k) file.Edits.push_back(ReadEdit(edits[k], file));
  file.Discards = Wells(root["discards"], size);
  ReadOptions(root, file.Settings);
  file.Info = ReadTestInfo(root["test_information"]);
  // "results" is required; only a null value means no saved run.
  if (!root["results"].Null())
    file.Results = ReadResults(root["results"], file.Layout ? &*file.Layout : nullptr);
  // The time-zero plate is optional and must have the same size as the main plate.
  if (root.Has("time_zero") && !root["time_zero"].Null()) {
    const Field timeZero = root["time_zero"];
    file.TimeZero =
        TimeZeroPlate{ReadSource(timeZero["plate_file"]), ReadPlate(timeZero["plate"], size)};
  }
  return file;
}

std::string AnalysisFileToJson(const AnalysisFile& file) {
  JsonWriter json;
  json.BeginObject();
  json.Key("format");
  json.String(kFormatName);
  json.Key("format_version");
  // A file with a map is written as at least version 2; otherwise the version it holds is kept.
  // For example, a version-1 file that now has a map is written as 2.
  json.Integer(file.Layout ? std::max(file.FormatVersion, kAnalysisFormatVersion)
                           : file.FormatVersion);
  json.Key("program_version");
  json.String(file.ProgramVersion);
  WriteLayout(json, file);
  WriteSource(json, file.Source);
  WritePlate(json, file.Plate);
  json.Key("edits");
  json.BeginArray();
  for (const WellEditRecord& edit : file.Edits) {
    // "before" needs only to fit a double, since ReadEdit restores it from the plate, while the
    // typed "after" must also come back as the same decimal.
    CheckSavable(edit.Before, "the reading of well " + WellName(edit.Well));
    CheckTypedSavable(edit.After, "the value typed for well " + WellName(edit.Well));
    json.BeginObject(true);
    json.Key("well");
    json.String(WellName(edit.Well));
    json.Key("before");
    json.Number(edit.Before);
    json.Key("after");
    json.Number(edit.After);
    json.EndObject();
  }
  json.EndArray();
  WriteWells(json, "discards", file.Discards);
  WriteOptions(json, file.Settings);
  WriteTestInfo(json, file.Info);
  WriteResults(json, file);
  if (file.TimeZero) {
    json.Key("time_zero");
    json.BeginObject();
    WriteSource(json, file.TimeZero->Source);
    WritePlate(json, file.TimeZero->Plate);
    json.EndObject();
  }
  json.EndObject();
  // The text always ends with one newline.
  return json.Text() + "\n";
}

// At most kMaxAnalysisFileBytes are read; read faults and content faults alike come out as
// AnalysisFileError prefixed with the path.
AnalysisFile ReadAnalysisFile(const std::string& path) {
  std::string text;
  try {
    text = InputFile::Open(path, kMaxAnalysisFileBytes).ReadAll();
  } catch (const InputFileError& error) {
    switch (error.Fault) {
      case InputFault::TooLarge:
        throw AnalysisFileError(path + ": too large for an analysis file");
      case InputFault::Read:
        throw AnalysisFileError(path + ": cannot be read");
      default:
        throw AnalysisFileError(path + ": not a readable file");
    }
  }
  try {
    return AnalysisFileFromJson(text);
  } catch (const AnalysisFileError& e) {
    throw AnalysisFileError(path + ": " + e.what());
  }
}

void WriteAnalysisFile(const std::string& path, const AnalysisFile& file) {
  // The whole text is built, with all its savability checks, before WriteFileSafely is called, so
  // a refusal throws before the file is touched.
  WriteFileSafely(path, "analysis file", AnalysisFileToJson(file));
}

// A case-insensitive ".mva" suffix check: "plate.MVA" passes, and a path shorter than four
// characters never does.
bool IsAnalysisFileName(std::string_view path) {
  if (path.size() < 4) return false;
  const std::string_view tail = path.substr(path.size() - 4);
  return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'm' &&
         std::tolower(static_cast<unsigned char>(tail[2])) == 'v' &&
         std::tolower(static_cast<unsigned char>(tail[3])) == 'a';
}

}  // namespace milvastrin
