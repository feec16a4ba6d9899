/*
 * Turns each map rule into its message text, or into nullopt or a value when the input passes, for
 * both the file reader and the map editor; callers put the place before it. Names are passed
 * through EchoedText inside quotes, and the limits come from the header's constants.
 */
#include "import/plate_map_rules.h"

#include <algorithm>
#include <utility>

#include "model/machine_number.h"
#include "model/number_format.h"
#include "model/plate_layout.h"
#include "model/utf8.h"

namespace milvastrin {
namespace {

// Only ASCII capitals fold; every other byte, including each byte of a multi-byte UTF-8 character,
// compares as it is.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Quoted(std::string_view text) { return "\"" + EchoedText(text) + "\""; }

}  // namespace

std::optional<std::string> CompoundNameFault(std::string_view name) {
  if (name.empty()) return std::string("a compound well needs a name");
  if (!IsValidUtf8(name)) return std::string("the name is not valid UTF-8");
  return std::nullopt;
}

std::variant<Extended, std::string> CompoundWellDose(std::string_view name,
                                                     std::string_view doseText) {
  // The name is checked first, so a well with neither a name nor a dose reports the missing name.
  if (auto fault = CompoundNameFault(name)) return *std::move(fault);
  return MapDose(doseText);
}

std::variant<Extended, std::string> MapDose(std::string_view doseText) {
  if (doseText.empty()) return std::string("a compound well needs a dose");
  const std::optional<Extended> dose = ParseDecimal(doseText);
  // A dose no double holds would reach the outputs as null.
  if (!dose || !(*dose > 0) || !MachineNumber(*dose))
    return "dose " + Quoted(doseText) + " is not a positive finite number";
  return *dose;
}

std::string OutsidePlateFault(int rows, int columns) {
  return "outside A1.." + PlateRowName(rows) + std::to_string(columns);
}

std::optional<std::string> NoCompoundFault(std::string_view well, std::string_view name,
                                           std::string_view doseText) {
  // When both a name and a dose are given, the name is reported.
  if (!name.empty()) return std::string(well) + " takes no name";
  if (!doseText.empty()) return std::string(well) + " takes no dose";
  return std::nullopt;
}

std::string TooManyWellsFault(std::string_view name, std::string_view doseText) {
  return Quoted(name) + " has more than " + std::to_string(kMaxWellsPerDose) + " wells at dose " +
         EchoedText(doseText);
}

std::string TooManyDosesFault(std::string_view name) {
  return Quoted(name) + " has more than " + std::to_string(kMaxDosesPerCompound) + " doses";
}

std::string CaseClashFault(std::string_view name, std::string_view known,
                           std::optional<size_t> line) {
  std::string text = Quoted(name) + " differs from " + Quoted(known);
  if (line) text += " (line " + std::to_string(*line) + ")";
  return text + " only in case";
}

std::string NoWellOfTypeFault(std::string_view type) {
  return "no well of type " + std::string(type);
}

std::optional<std::string> DoseCountFault(std::string_view name, size_t doses) {
  if (doses >= static_cast<size_t>(kMinDosesPerCompound) &&
      doses <= static_cast<size_t>(kMaxDosesPerCompound))
    return std::nullopt;
  // For a compound named X with one dose, this gives the quoted X, then "has 1 dose; a compound
  // needs 2 to 24".
  return Quoted(name) + " has " + std::to_string(doses) + (doses == 1 ? " dose" : " doses") +
         "; a compound needs " + std::to_string(kMinDosesPerCompound) + " to " +
         std::to_string(kMaxDosesPerCompound);
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // The four-iterator std::equal returns false when the lengths differ, so "ab" and "abc" never
  // match.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace milvastrin
