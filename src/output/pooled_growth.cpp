/*
 * Converts one plate's growth numbers into pool entries, and formats the pooled results of a
 * compound. PoolGrowth fills GI50, TGI, LC50 and GR50 in that order into an array sized by
 * kPooledGrowthKeys, so that order must match the keys. compound.Growth holds one pooled entry per
 * key. It is rendered as text lines, as a JSON object keyed by each entry's Key, or as seven table
 * cells per key that line up with PooledGrowthHeader.
 */
#include "output/pooled_growth.h"

#include <cctype>

#include "analysis/result_table.h"
#include "model/number_format.h"

namespace milvastrin {

namespace {

// Keeps only whether the level lay beyond the doses, not the direction or BeyondDose.
PoolDose ToPoolDose(const LevelDose& dose) { return {dose.Dose, dose.Beyond.has_value()}; }

// Casts through unsigned char before toupper, so a negative char stays in range; "gi50" becomes
// "GI50".
std::string Upper(const char* key) {
  std::string text = key;
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Cell(const std::optional<Extended>& value) {
  return value ? TableNumber(*value) : std::string();
}

}  // namespace

// GEC50 is not passed to the pool.
std::array<PoolDose, kPooledGrowthKeys.size()> PoolGrowth(const GrowthMetrics& growth) {
  return {ToPoolDose(growth.GI50), ToPoolDose(growth.TGI), ToPoolDose(growth.LC50),
          ToPoolDose(growth.GR50)};
}

std::string PooledGrowthText(const PooledCompound& compound, const std::string& units) {
  std::string text;
  for (const PooledGrowth& growth : compound.Growth) {
    // For example, Value 1.25 with K = 3 gives "   GI50: 1.25 ug/ml from 3 plates", and K = 1
    // gives the singular "plate".
    text += "   " + Upper(growth.Key) + ": " +
            (growth.Value ? FormatGeneral(*growth.Value, 4) + " " + units
                          : std::string("unavailable")) +
            " from " + std::to_string(growth.K) + (growth.K == 1 ? " plate" : " plates");
    // The beyond and undefined counts are appended only when they are nonzero.
    if (growth.Beyond > 0) text += ", " + std::to_string(growth.Beyond) + " beyond the doses";
    if (growth.Undefined > 0) text += ", " + std::to_string(growth.Undefined) + " undefined";
    // The interval is shown only when both bounds are present.
    if (growth.CILow && growth.CIHigh)
      text +=
          "; 95% CI: " + FormatGeneral(*growth.CILow, 4) + ", " + FormatGeneral(*growth.CIHigh, 4);
    text += "\n";
  }
  return text;
}

void WritePooledGrowth(JsonWriter& json, const PooledCompound& compound) {
  json.Key("growth");
  json.BeginObject(true);
  for (const PooledGrowth& growth : compound.Growth) {
    json.Key(growth.Key);
    json.BeginObject(true);
    json.Key("k");
    json.Integer(growth.K);
    json.Key("beyond");
    json.Integer(growth.Beyond);
    json.Key("undefined");
    json.Integer(growth.Undefined);
    json.Key("value");
    json.Number(growth.Value);
    json.Key("ci_low");
    json.Number(growth.CILow);
    json.Key("ci_high");
    json.Number(growth.CIHigh);
    json.Key("sd_log10");
    json.Number(growth.SDLog10);
    json.EndObject();
  }
  json.EndObject();
}

std::vector<std::string> PooledGrowthHeader() {
  std::vector<std::string> header;
  // Each key is copied to a std::string so that key + suffix concatenates. The empty suffix names
  // the value column itself.
  for (const std::string key : kPooledGrowthKeys)
    for (const char* suffix :
         {"", "_k", "_beyond", "_undefined", "_ci_low", "_ci_high", "_sd_log10"})
      header.push_back(key + suffix);
  return header;
}

std::vector<std::string> PooledGrowthCells(const PooledCompound& compound) {
  std::vector<std::string> cells;
  // A compound without pooled growth gets a row of empty cells as wide as the header.
  if (compound.Growth.empty()) return std::vector<std::string>(PooledGrowthHeader().size());
  for (const PooledGrowth& growth : compound.Growth) {
    // The order must follow the header's suffixes: value, k, beyond, undefined, ci_low, ci_high,
    // sd_log10.
    for (const std::string& cell : {Cell(growth.Value), std::to_string(growth.K),
                                    std::to_string(growth.Beyond), std::to_string(growth.Undefined),
                                    Cell(growth.CILow), Cell(growth.CIHigh), Cell(growth.SDLog10)})
      cells.push_back(cell);
  }
  return cells;
}

}  // namespace milvastrin
