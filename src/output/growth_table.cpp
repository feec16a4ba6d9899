/*
 * Formats a compound's curve area and growth numbers as table cells and as its report text lines.
 * Table cells come from TableNumber, with an empty cell for an absent value. The text lines use
 * four significant digits and spell an absent value as "undefined". GrowthHeader and GrowthCells
 * must keep the same column order: twelve named columns, then pg_1..pg_doses, then gr_1..gr_doses.
 */
#include "output/growth_table.h"

#include "analysis/curve_area.h"
#include "analysis/result_table.h"
#include "model/number_format.h"

namespace milvastrin {

namespace {

// An absent value becomes an empty cell.
std::string Cell(const std::optional<double>& value) {
  return value ? TableNumber(*value) : std::string();
}

std::string ShortNumber(double value) { return FormatGeneral(value, 4); }

}  // namespace

std::vector<std::string> CurveAreaHeader() { return {"auc", "auc_from"}; }

std::vector<std::string> CurveAreaCells(const CompoundResult& record,
                                        const CalcSettings& settings) {
  // Uses a fresh CurveAreaNodes, so nothing from earlier compounds feeds this compound's area.
  CurveAreaNodes nodes;
  return CurveAreaCells(record, settings, nodes);
}

std::vector<std::string> CurveAreaCells(const CompoundResult& record, const CalcSettings& settings,
                                        CurveAreaNodes& nodes) {
  const CurveArea area = ComputeCurveArea(record, settings, nodes);
  // Returns two cells in the order of CurveAreaHeader.
  return {Cell(area.Value), area.Observed ? "observed" : "fit"};
}

std::vector<std::string> GrowthHeader(int doses) {
  std::vector<std::string> header{"tz",    "gi50", "tgi",   "lc50",   "gr50",   "gec50",
                                  "grinf", "hgr",  "grmax", "gr_aoc", "gr_fit", "gr_r2"};
  // For example, doses = 2 appends pg_1, pg_2, gr_1 and gr_2 after the twelve named columns.
  for (const char* prefix : {"pg_", "gr_"})
    for (int d = 1; d <= doses; ++d) header.push_back(prefix + std::to_string(d));
  return header;
}

std::vector<std::string> GrowthCells(const GrowthMetrics* growth, int doses) {
  // The width is taken from the header so both paths agree. A null growth gives that many empty
  // cells.
  const size_t count = GrowthHeader(doses).size();
  if (!growth) return std::vector<std::string>(count);
  std::vector<std::string> cells{Cell(growth->Tz),
                                 LevelDoseCell(growth->GI50),
                                 LevelDoseCell(growth->TGI),
                                 LevelDoseCell(growth->LC50),
                                 LevelDoseCell(growth->GR50),
                                 LevelDoseCell(growth->GEC50),
                                 Cell(growth->GRinf),
                                 Cell(growth->HGR),
                                 Cell(growth->GRmax),
                                 Cell(growth->GRAOC),
                                 growth->GRFit,
                                 Cell(growth->GRR2)};
  // Pads with empty cells when a vector is shorter than doses and drops entries past doses, so the
  // row always has the header's length.
  for (const auto* values : {&growth->PG, &growth->GR})
    for (size_t d = 0; d < static_cast<size_t>(doses); ++d)
      cells.push_back(d < values->size() ? Cell((*values)[d]) : std::string());
  return cells;
}

// Dose takes precedence over Beyond. There is no space after the sign here, unlike LevelDoseText.
std::string LevelDoseCell(const LevelDose& dose) {
  if (dose.Dose) return TableNumber(*dose.Dose);
  if (!dose.Beyond) return "";
  return (*dose.Beyond == BeyondDoses::Highest ? ">" : "<") + TableNumber(dose.BeyondDose);
}

// Makes the same choice as LevelDoseCell, but with a space after the sign and the units appended,
// as in "> 100 ug/ml".
std::string LevelDoseText(const LevelDose& dose, const std::string& units) {
  if (dose.Dose) return ShortNumber(*dose.Dose) + " " + units;
  if (!dose.Beyond) return "undefined";
  return (*dose.Beyond == BeyondDoses::Highest ? "> " : "< ") + ShortNumber(dose.BeyondDose) + " " +
         units;
}

std::string GrowthLevelsLine(const GrowthMetrics& growth, const std::string& units) {
  return "GI50: " + LevelDoseText(growth.GI50, units) +
         "   TGI: " + LevelDoseText(growth.TGI, units) +
         "   LC50: " + LevelDoseText(growth.LC50, units);
}

std::string GrowthRateLine(const GrowthMetrics& growth, const std::string& units) {
  // GRmax and GR_AOC are not doses, so they get two decimals and no units.
  const auto value = [](const std::optional<double>& v) {
    return v ? FormatFixed(*v, 2) : std::string("undefined");
  };
  return "GR50: " + LevelDoseText(growth.GR50, units) + "   GRmax: " + value(growth.GRmax) +
         "   GR_AOC: " + value(growth.GRAOC);
}

}  // namespace milvastrin
