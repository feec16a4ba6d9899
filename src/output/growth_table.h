#pragma once
// The area under the curve and the growth numbers as table cells (the tool's
// CSV, copied tables) and as the text lines of a compound.

#include <string>
#include <vector>

#include "analysis/curve_area.h"
#include "analysis/growth_metrics.h"
#include "model/assay_model.h"

namespace milvastrin {

// auc, auc_from.
std::vector<std::string> CurveAreaHeader();
std::vector<std::string> CurveAreaCells(const CompoundResult& record, const CalcSettings& settings);
// The same, with the nodes of the run's earlier compounds (see ComputeCurveArea).
std::vector<std::string> CurveAreaCells(const CompoundResult& record, const CalcSettings& settings,
                                        CurveAreaNodes& nodes);

// tz, gi50, tgi, lc50, gr50, gec50, grinf, hgr, grmax, gr_aoc, gr_fit, gr_r2,
// then pg_1..pg_doses and gr_1..gr_doses.
std::vector<std::string> GrowthHeader(int doses);
// Empty cells for a compound without growth numbers (growth null).
std::vector<std::string> GrowthCells(const GrowthMetrics* growth, int doses);

// "123.4", ">100" or "<0.1" (17 significant digits), empty when undefined.
std::string LevelDoseCell(const LevelDose& dose);

// "GI50: 1.25 ug/ml   TGI: 8.4 ug/ml   LC50: > 100 ug/ml" and
// "GR50: 1.02 ug/ml   GRmax: -0.41   GR_AOC: 0.52".
std::string GrowthLevelsLine(const GrowthMetrics& growth, const std::string& units);
std::string GrowthRateLine(const GrowthMetrics& growth, const std::string& units);
// "> 100 ug/ml", "< 0.1 ug/ml", "1.25 ug/ml" (4 significant digits);
// "undefined".
std::string LevelDoseText(const LevelDose& dose, const std::string& units);

}  // namespace milvastrin
