/*
 * Reads saved JSON results into SavedResults for pooling, one file at a time into the same results
 * object. ReadSavedResults parses each JSON value of the text, and ReadValue sorts out its shape
 * and hands each plate object to ReadPlate. ReadPlate counts the plate, keeps the compound entries
 * of completed plates, and fixes the units and digits from the first completed plate. Every fault
 * throws ResultsError, prefixed with the file's name through Fail.
 */
#include "import/saved_results.h"

#include <array>

#include "import/input_file.h"

namespace milvastrin {

namespace {

[[noreturn]] void Fail(const std::string& file, const std::string& what) {
  throw ResultsError(file + ": " + what);
}

// GI50, TGI, LC50 and GR50 of a compound's "growth": a number, {"beyond":
// ..., "dose": d}, or null.
std::array<PoolDose, kPooledGrowthKeys.size()> ReadPoolGrowth(const std::string& file,
                                                              const JsonValue& growth) {
  // A key given as null leaves its PoolDose as constructed.
  std::array<PoolDose, kPooledGrowthKeys.size()> doses;
  for (size_t g = 0; g < kPooledGrowthKeys.size(); ++g) {
    const JsonValue* value = growth.Find(kPooledGrowthKeys[g]);
    if (value && value->IsNumber()) {
      doses[g].Dose = value->number;
    } else if (value && value->IsObject()) {
      const JsonValue* side = value->Find("beyond");
      if (!side || !side->IsString() || (side->text != "highest" && side->text != "lowest"))
        Fail(file, std::string("a \"") + kPooledGrowthKeys[g] +
                       "\" beyond the doses without "
                       "\"beyond\": \"highest\" or \"lowest\"");
      doses[g].Beyond = true;
    } else if (!value || !value->IsNull()) {
      Fail(file, std::string("a \"growth\" without \"") + kPooledGrowthKeys[g] + "\"");
    }
  }
  return doses;
}

bool ReadPlate(const std::string& file, const JsonValue& plate, SavedResults& results) {
  if (!plate.IsObject() || !plate.Find("file"))
    Fail(file, "a plate result without \"file\": not the output of --format json or jsonl");
  const JsonValue* completed = plate.Find("completed");
  if (!completed || !completed->IsBool()) Fail(file, "a plate result without \"completed\"");
  // Counted before the completed test, so an unfinished plate still counts as read and keeps a
  // file of only unfinished plates from being refused as empty.
  ++results.PlatesRead;
  // An unfinished plate adds no entries, and its settings are never checked.
  if (!completed->boolean) return false;
  const JsonValue* settings = plate.Find("settings");
  const JsonValue* units = settings ? settings->Find("units") : nullptr;
  // Digits must be a whole number from 0 to 19: 2.5 fails the integer comparison, and 20 fails the
  // range.
  const JsonValue* digits = settings ? settings->Find("digits") : nullptr;
  // The digits of the IC50 texts, as the tool takes them (0..19).
  if (!units || !units->IsString() || !digits || !digits->IsNumber() ||
      !(digits->number >= 0 && digits->number <= 19) ||
      digits->number != static_cast<double>(static_cast<int>(digits->number)))
    Fail(file, "a plate result without its settings (units, digits)");
  // The first completed plate fixes the units and digits; later plates must match the units, but
  // their digits are not compared.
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
    if (!name || !name->IsString() || !ic50 || !(ic50->IsNumber() || ic50->IsNull()) ||
        !extrapolated || !(extrapolated->IsBool() || extrapolated->IsNull()))
      Fail(file, "a compound without \"name\", \"ic50\" or \"extrapolated\"");
    // An extrapolated of null reads as false, and an ic50 of null leaves IC50 empty.
    PoolEntry entry{name->text, std::nullopt, extrapolated->IsBool() && extrapolated->boolean,
                    std::nullopt};
    if (ic50->IsNumber()) entry.IC50 = ic50->number;
    // A missing or null growth leaves Growth empty; any other value must give every key of
    // kPooledGrowthKeys.
    if (const JsonValue* growth = compound.Find("growth"); growth && !growth->IsNull())
      entry.Growth = ReadPoolGrowth(file, *growth);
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
  // An object holding a "plates" array is a whole run; each of its items is read as a plate.
  if (const JsonValue* plates = value.Find("plates"); plates && plates->IsArray()) {
    for (const JsonValue& plate : plates->items) ReadPlate(file, plate, results);
    return;
  }
  // The pooled lines of JSON Lines: results of an earlier pooling.
  if (value.IsObject() && value.members.size() == 1 && value.Find("pooled")) return;
  // Any other value is taken as one plate, which ReadPlate refuses unless it is an object holding
  // "file".
  ReadPlate(file, value, results);
}

}  // namespace

void ReadSavedResults(const std::string& file, std::string_view text, SavedResults& results) {
  // Comparing PlatesRead before and after tells whether this file added a plate, since results may
  // already hold earlier files' plates.
  const size_t before = results.PlatesRead;
  try {
    ParseJsonSequence(text, [&](JsonValue&& value) { ReadValue(file, value, results); });
  } catch (const JsonParseError& e) {
    // A JSON syntax error becomes a ResultsError naming the file.
    Fail(file, std::string("not valid JSON: ") + e.what());
  }
  // An empty file would pass for a run of no plates.
  if (results.PlatesRead == before)
    Fail(file, "holds no plate results (the output of --format json or jsonl)");
}

std::string ReadResultsFileText(const std::string& file) {
  try {
    return InputFile::Open(file, kResultsFileLimit).ReadAll();
  } catch (const InputFileError& error) {
    // Each Fail throws, so no case falls through; only a read fault reaches the message after the
    // switch.
    switch (error.Fault) {
      case InputFault::Open:
        Fail(file, "cannot open the file: " + error.Reason);
      case InputFault::Folder:
        Fail(file, "is a folder, not a results file");
      case InputFault::NotRegular:
        Fail(file, "not a regular file (a device, a pipe or a socket)");
      case InputFault::TooLarge:
        // Integer division rounds the limit down to whole megabytes.
        Fail(file, "larger than " + std::to_string(kResultsFileLimit / (1024 * 1024)) +
                       " MB, the limit of a results file");
      case InputFault::Read:
        break;
    }
    Fail(file, "cannot read the file: " + error.Reason);
  }
}

}  // namespace milvastrin
