/*
 * Reads saved run results back and pools them. RunPoolCommand loads each file whole and hands its
 * text to ReadSavedResults. That function parses a sequence of JSON values, and ReadValue sorts
 * each one into an array of plates, a {"plates": [...]} wrapper, an earlier pooled line, or a
 * single plate. ReadPlate checks a plate and, if it completed, appends its compounds to the shared
 * SavedResults; the first completed plate fixes the units and digits. The collected plates then go
 * through PlatePool in file order and out through PooledOutput.
 */
#include "cli/pool_command.h"

#include <fstream>
#include <sstream>

#include "cli/run_report.h"

namespace milvastrin {

namespace {

// Never returns: every caller relies on it to stop the read with the file's name prefixed to the
// message.
[[noreturn]] void Fail(const std::string& file, const std::string& what) {
  throw ResultsError(file + ": " + what);
}

// Returns whether the plate was added to results.
bool ReadPlate(const std::string& file, const JsonValue& plate, SavedResults& results) {
  if (!plate.IsObject() || !plate.Find("file"))
    Fail(file, "a plate result without \"file\": not the output of --format json or jsonl");
  const JsonValue* completed = plate.Find("completed");
  if (!completed || !completed->IsBool()) Fail(file, "a plate result without \"completed\"");
  // A plate that did not complete is skipped before its settings and compounds are looked at, so
  // it only needs "file" and "completed".
  if (!completed->boolean) return false;
  const JsonValue* settings = plate.Find("settings");
  const JsonValue* units = settings ? settings->Find("units") : nullptr;
  const JsonValue* digits = settings ? settings->Find("digits") : nullptr;
  if (!units || !units->IsString() || !digits || !digits->IsNumber())
    Fail(file, "a plate result without its settings (units, digits)");
  // Empty units mean no plate has been taken yet. That plate sets units and digits, and later
  // plates must match its units while their digits are not compared: "µM" then "nM" is refused.
  if (results.Units.empty()) {
    results.Units = units->text;
    results.Digits = static_cast<int>(digits->number);
  } else if (units->text != results.Units) {
    Fail(file, "IC50s in " + units->text + " and in " + results.Units + " cannot be pooled");
  }
  const JsonValue* compounds = plate.Find("compounds");
  if (!compounds || !compounds->IsArray()) Fail(file, "a plate result without \"compounds\"");
  std::vector<PoolEntry> entries;
  for (const JsonValue& compound : compounds->items) {
    const JsonValue* name = compound.Find("name");
    const JsonValue* ic50 = compound.Find("ic50");
    const JsonValue* extrapolated = compound.Find("extrapolated");
    // A null ic50 is a compound without an IC50, and a null extrapolated counts as not
    // extrapolated in the entry below.
    if (!name || !name->IsString() || !ic50 || !(ic50->IsNumber() || ic50->IsNull()) ||
        !extrapolated || !(extrapolated->IsBool() || extrapolated->IsNull()))
      Fail(file, "a compound without \"name\", \"ic50\" or \"extrapolated\"");
    PoolEntry entry{name->text, std::nullopt, extrapolated->IsBool() && extrapolated->boolean};
    if (ic50->IsNumber()) entry.IC50 = ic50->number;
    entries.push_back(std::move(entry));
  }
  results.Plates.push_back(std::move(entries));
  return true;
}

void ReadValue(const std::string& file, const JsonValue& value, SavedResults& results) {
  if (value.IsArray()) {
    for (const JsonValue& plate : value.items) ReadPlate(file, plate, results);
    return;
  }
  if (const JsonValue* plates = value.Find("plates"); plates && plates->IsArray()) {
    for (const JsonValue& plate : plates->items) ReadPlate(file, plate, results);
    return;
  }
  // The pooled lines of JSON Lines: results of an earlier pooling.
  if (value.IsObject() && value.members.size() == 1 && value.Find("pooled")) return;
  // Anything else is taken as one plate, and ReadPlate refuses it unless it is an object with
  // "file".
  ReadPlate(file, value, results);
}

}  // namespace

void ReadSavedResults(const std::string& file, std::string_view text, SavedResults& results) {
  try {
    // ResultsError thrown inside the callback passes through. Only JSON syntax errors are
    // rewritten with the file name.
    ParseJsonSequence(text, [&](JsonValue&& value) { ReadValue(file, value, results); });
  } catch (const JsonParseError& e) {
    Fail(file, std::string("not valid JSON: ") + e.what());
  }
}

int RunPoolCommand(const CliOptions& options, std::string& output) {
  SavedResults results;
  for (const std::string& file : options.ResultFiles) {
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail(file, "cannot open the file");
    std::ostringstream bytes;
    // The whole file is read into memory, and bad() after the copy catches a read that failed
    // midway.
    bytes << in.rdbuf();
    if (in.bad()) Fail(file, "cannot read the file");
    ReadSavedResults(file, bytes.str(), results);
  }
  PlatePool pool(options.PoolIncludeExtrapolated);
  for (const std::vector<PoolEntry>& plate : results.Plates) pool.AddPlate(plate);
  // With no completed plate anywhere, the units fall back to those of the options.
  output = PooledOutput(options.Format, pool.Pooled(),
                        results.Units.empty() ? options.Settings.Units : results.Units,
                        results.Digits, !options.NoHeader);
  return 0;
}

}  // namespace milvastrin
