#pragma once
// The results of a run as a table, one line per compound: the columns of the
// command-line tool's CSV and of the window's "Copy results". Cells are plain
// text; a value the window does not show (an unavailable IC50, limits of no
// interval, the fit statistics of the two-point method, Imax of the linear
// regression) or one a double cannot hold is an empty cell.

#include <span>
#include <string>
#include <vector>

#include "analysis/analysis_context.h"
#include "analysis/calculation_run.h"
#include "analysis/plate_quality.h"
#include "model/assay_model.h"

namespace milvastrin {

// file, row, name, method, ic50, ci_low, ci_high, imax, r2, response_level,
// units, extrapolated, z_prime, messages.
std::vector<std::string> ResultTableHeader();

// The compound of plate row (1..16; 0 when its wells span rows) after a
// completed run under settings.
// messages are those of its triplets and IC50 estimate.
std::vector<std::string> ResultTableCells(const std::string& file, int row,
                                          const CompoundResult& record,
                                          const CalcSettings& settings, const PlateQuality& quality,
                                          std::span<const ReportedMessage> messages);

// The messages of a compound of a completed run, given every message of the
// run in order: the control messages, which concern every compound, then
// those of its own triplets and IC50 (rowIndex 0..7).
std::vector<ReportedMessage> CompoundMessages(std::span<const ReportedMessage> runMessages,
                                              const RunOutput& output, size_t rowIndex);

// The dose rows of the result grid as columns: dose_1, mean_1, sd_1,
// inhibition_1, ... up to the given number of doses, so that compounds of
// several sizes share one table. A record with fewer doses leaves the rest of
// its cells empty; one with more has them cut off.
std::vector<std::string> TripletTableHeader(int doses = kDosesPerRow);
std::vector<std::string> TripletTableCells(const CompoundResult& record, int doses = kDosesPerRow);

// An available IC50 outside the doses of its row: reported, but not
// bracketed by data.
bool IsExtrapolated(const CompoundResult& record);

// "two-point", "linear", "nonlinear"; empty for no method.
const char* MethodName(int32_t method);

// 17 significant digits, "." always; empty when a double cannot hold it
// (MachineNumberText).
std::string TableNumber(Extended value);

// "warning: ... | error: ...".
std::string JoinedMessages(std::span<const ReportedMessage> messages);

// One line of comma-separated cells, quoted as RFC 4180 asks (CR LF ended).
std::string CsvLine(const std::vector<std::string>& cells);

// One line of tab-separated cells for a spreadsheet paste; tabs and line
// ends inside a cell become spaces.
std::string TabSeparatedLine(const std::vector<std::string>& cells);

}  // namespace milvastrin
