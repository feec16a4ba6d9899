/*
 * Writes a compound's curve area and its time-zero growth numbers into a JsonWriter, and also
 * renders the growth numbers as (name, text) pairs. WriteCurveAreaFields gets its numbers from
 * ComputeCurveArea, using a nodes object that the caller carries from one compound to the next.
 * WriteGrowthField writes, in a fixed order, tz, the pg and gr arrays, the five level doses
 * through WriteLevelDose, and then the GR fit numbers. GrowthFieldTexts walks the same fields with
 * one key per dose, so two runs can be compared field by field.
 */
#include "output/growth_json.h"

#include "analysis/curve_area.h"

namespace milvastrin {

namespace {

// Turns an optional double into an optional Extended, so an absent value stays absent when it
// reaches JsonWriter::Number.
std::optional<Extended> AsExtended(const std::optional<double>& value) {
  return value ? std::optional<Extended>(*value) : std::nullopt;
}

// Writes the key and then the value, which is written as absent when the optional is empty.
void NumberField(JsonWriter& json, const char* key, const std::optional<double>& value) {
  json.Key(key);
  json.Number(AsExtended(value));
}

}  // namespace

void WriteCurveAreaFields(JsonWriter& json, const CompoundResult& record,
                          const CalcSettings& settings, CurveAreaNodes& nodes) {
  const CurveArea area = ComputeCurveArea(record, settings, nodes);
  NumberField(json, "auc", area.Value);
  json.Key("auc_from");
  json.String(area.Observed ? "observed" : "fit");
}

// A defined Dose takes precedence, and Beyond is read only when Dose is empty. For example, Beyond
// = Highest with BeyondDose 100 writes {"beyond": "highest", "dose": 100}.
void WriteLevelDose(JsonWriter& json, const LevelDose& dose) {
  if (dose.Dose) {
    json.Number(static_cast<Extended>(*dose.Dose));
  } else if (dose.Beyond) {
    json.BeginObject(true);
    json.Key("beyond");
    json.String(*dose.Beyond == BeyondDoses::Highest ? "highest" : "lowest");
    json.Key("dose");
    json.Number(static_cast<Extended>(dose.BeyondDose));
    json.EndObject();
  } else {
    json.Null();
  }
}

void WriteGrowthField(JsonWriter& json, const GrowthMetrics& growth) {
  json.Key("growth");
  json.BeginObject();
  NumberField(json, "tz", growth.Tz);
  // Iterates over pointers to the two vectors, so both arrays are written by the same code without
  // copying them.
  for (const auto& [key, values] : {std::pair{"pg", &growth.PG}, std::pair{"gr", &growth.GR}}) {
    json.Key(key);
    json.BeginArray(true);
    for (const std::optional<double>& value : *values) json.Number(AsExtended(value));
    json.EndArray();
  }
  // The five level doses are written in the fixed order gi50, tgi, lc50, gr50, gec50.
  for (const auto& [key, dose] : {std::pair{"gi50", &growth.GI50}, std::pair{"tgi", &growth.TGI},
                                  std::pair{"lc50", &growth.LC50}, std::pair{"gr50", &growth.GR50},
                                  std::pair{"gec50", &growth.GEC50}}) {
    json.Key(key);
    WriteLevelDose(json, *dose);
  }
  NumberField(json, "grinf", growth.GRinf);
  NumberField(json, "hgr", growth.HGR);
  NumberField(json, "grmax", growth.GRmax);
  NumberField(json, "gr_aoc", growth.GRAOC);
  json.Key("gr_fit");
  // An empty fit name is written as null rather than as an empty string.
  if (growth.GRFit.empty())
    json.Null();
  else
    json.String(growth.GRFit);
  NumberField(json, "gr_r2", growth.GRR2);
  json.EndObject();
}

std::vector<std::pair<std::string, std::string>> GrowthFieldTexts(const GrowthMetrics& growth) {
  const auto number = [](const std::optional<double>& value) {
    return value ? JsonNumber(*value) : std::string("null");
  };
  // Mirrors WriteLevelDose as a single text: a level beyond the highest dose at 100 gives ">100",
  // and beyond the lowest gives "<100".
  const auto level = [&](const LevelDose& dose) {
    if (dose.Dose) return JsonNumber(*dose.Dose);
    if (!dose.Beyond) return std::string("null");
    return (*dose.Beyond == BeyondDoses::Highest ? ">" : "<") + JsonNumber(dose.BeyondDose);
  };
  // tz comes first, then one "pg N" entry and one "gr N" entry per dose, counted from 1. For
  // example, three doses give "pg 1" to "pg 3".
  std::vector<std::pair<std::string, std::string>> fields{{"tz", number(growth.Tz)}};
  for (size_t d = 0; d < growth.PG.size(); ++d)
    fields.emplace_back("pg " + std::to_string(d + 1), number(growth.PG[d]));
  for (size_t d = 0; d < growth.GR.size(); ++d)
    fields.emplace_back("gr " + std::to_string(d + 1), number(growth.GR[d]));
  fields.emplace_back("gi50", level(growth.GI50));
  fields.emplace_back("tgi", level(growth.TGI));
  fields.emplace_back("lc50", level(growth.LC50));
  fields.emplace_back("gr50", level(growth.GR50));
  fields.emplace_back("gec50", level(growth.GEC50));
  fields.emplace_back("grinf", number(growth.GRinf));
  fields.emplace_back("hgr", number(growth.HGR));
  fields.emplace_back("grmax", number(growth.GRmax));
  fields.emplace_back("gr_aoc", number(growth.GRAOC));
  // The fit name is taken as it stands, so an empty name stays an empty string here, while the
  // JSON writes null.
  fields.emplace_back("gr_fit", growth.GRFit);
  fields.emplace_back("gr_r2", number(growth.GRR2));
  return fields;
}

}  // namespace milvastrin
