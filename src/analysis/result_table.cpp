/*
 * Builds the per-compound rows of the results table and writes them as CSV or tab-separated lines.
 * ResultTableCells turns one CompoundResult, the run settings and the plate quality into cells in
 * ResultTableHeader's order, using TableNumber for numbers and JoinedMessages for the messages
 * cell. CompoundMessages picks one compound's messages out of the whole run's list before they are
 * joined. TripletTableHeader and TripletTableCells add four columns per dose. CsvLine and
 * TabSeparatedLine serialise any cell vector, so the header and every row should go through the
 * same one.
 */
#include "analysis/result_table.h"

#include <algorithm>

#include "model/machine_number.h"
#include "model/plate_layout.h"

namespace milvastrin {

namespace {

// Takes int32_t because CompoundResult stores MethodUsed that way; true only for the two
// regression methods, false for two-point and any other value.
bool IsRegression(int32_t method) {
  return method == static_cast<int32_t>(CalcMethod::LinearRegression) ||
         method == static_cast<int32_t>(CalcMethod::NonlinearRegression);
}

// Limits of 0 mean that no interval was estimated.
std::string LimitCell(Extended limit) { return limit == 0 ? std::string() : TableNumber(limit); }

}  // namespace

std::vector<std::string> ResultTableHeader() {
  return {"file", "row", "name",           "method", "ic50",         "ci_low",  "ci_high",
          "imax", "r2",  "response_level", "units",  "extrapolated", "z_prime", "messages"};
}

// The row cell is empty outside 1..kMaxPlateRows, e.g. 0 for a compound spanning rows. The
// interval cells and r2 are filled only for regression, and imax only for nonlinear regression.
// z_prime is empty when quality.ZPrime holds no value. response_level and units are always
// written.
std::vector<std::string> ResultTableCells(const std::string& file, int row,
                                          const CompoundResult& record,
                                          const CalcSettings& settings, const PlateQuality& quality,
                                          std::span<const ReportedMessage> messages) {
  // An IC50 of exactly 0 marks "unavailable"; it blanks both the ic50 and the extrapolated cells.
  const bool available = record.IC50 != 0;
  const bool regression = IsRegression(record.MethodUsed);
  // The order here must match ResultTableHeader one for one; a new column needs both changed.
  return {file,
          row >= 1 && row <= kMaxPlateRows ? PlateRowName(row) : std::string(),
          record.Name,
          MethodName(record.MethodUsed),
          available ? TableNumber(record.IC50) : std::string(),
          regression ? LimitCell(record.CILow) : std::string(),
          regression ? LimitCell(record.CIHigh) : std::string(),
          record.MethodUsed == static_cast<int32_t>(CalcMethod::NonlinearRegression)
              ? TableNumber(record.Imax)
              : std::string(),
          regression ? TableNumber(record.FitR2) : std::string(),
          TableNumber(record.ResponseLevel),
          settings.Units,
          available ? (IsExtrapolated(record) ? "true" : "false") : std::string(),
          quality.ZPrime ? TableNumber(*quality.ZPrime) : std::string(),
          JoinedMessages(messages)};
}

// Assumes runMessages is the control messages followed by every row's messages. With 10 run
// messages and 7 row messages in total, the first 3 are taken as control messages, and this row's
// own messages are appended to them.
std::vector<ReportedMessage> CompoundMessages(std::span<const ReportedMessage> runMessages,
                                              const RunOutput& output, size_t rowIndex) {
  size_t rowMessages = 0;
  for (const std::vector<ReportedMessage>& messages : output.RowMessages)
    rowMessages += messages.size();
  // The control messages are the ones before any row's.
  const size_t controlMessages = runMessages.size() - std::min(rowMessages, runMessages.size());
  std::vector<ReportedMessage> messages(
      runMessages.begin(), runMessages.begin() + static_cast<std::ptrdiff_t>(controlMessages));
  // at() throws std::out_of_range for a rowIndex with no entry in RowMessages.
  const std::vector<ReportedMessage>& own = output.RowMessages.at(rowIndex);
  messages.insert(messages.end(), own.begin(), own.end());
  return messages;
}

// For doses 2 this gives dose_1, mean_1, sd_1, inhibition_1, dose_2, mean_2, sd_2, inhibition_2;
// zero or negative doses give an empty header.
std::vector<std::string> TripletTableHeader(int doses) {
  std::vector<std::string> header;
  for (int d = 1; d <= doses; ++d)
    for (const char* column : {"dose_", "mean_", "sd_", "inhibition_"})
      header.push_back(column + std::to_string(d));
  return header;
}

std::vector<std::string> TripletTableCells(const CompoundResult& record, int doses) {
  constexpr size_t kColumns = 4;
  // A negative dose count is clamped to 0, which yields no cells.
  const size_t count = static_cast<size_t>(std::max(doses, 0));
  std::vector<std::string> cells;
  cells.reserve(count * kColumns);
  // Doses beyond count are never read; with count 4 and a record of 3 doses, 12 cells are filled
  // here.
  for (size_t d = 0; d < std::min(count, record.Doses.size()); ++d) {
    const Triplet& triplet = record.Doses[d];
    for (const Extended value :
         {triplet.Concentration, triplet.Mean, triplet.SD, triplet.Inhibition})
      cells.push_back(TableNumber(value));
  }
  // Pads the missing doses with empty strings, so every record yields count × 4 cells and lines up
  // with TripletTableHeader.
  cells.resize(count * kColumns);
  return cells;
}

bool IsExtrapolated(const CompoundResult& record) {
  if (record.IC50 == 0) return false;
  // The lowest and highest concentrations are found by value, so the order of record.Doses does
  // not matter.
  const auto [lowest, highest] = std::minmax_element(
      record.Doses.begin(), record.Doses.end(),
      [](const Triplet& a, const Triplet& b) { return a.Concentration < b.Concentration; });
  // Strict comparisons: an IC50 equal to the lowest or highest dose is not extrapolated.
  return record.IC50 < lowest->Concentration || record.IC50 > highest->Concentration;
}

const char* MethodName(int32_t method) {
  switch (method) {
    case static_cast<int32_t>(CalcMethod::TwoPoint):
      return "two-point";
    case static_cast<int32_t>(CalcMethod::LinearRegression):
      return "linear";
    case static_cast<int32_t>(CalcMethod::NonlinearRegression):
      return "nonlinear";
    default:
      // Covers 0 and any value that is not a known method.
      return "";
  }
}

// Empty whenever MachineNumberText yields no value.
std::string TableNumber(Extended value) { return MachineNumberText(value).value_or(""); }

std::string JoinedMessages(std::span<const ReportedMessage> messages) {
  std::string text;
  for (const ReportedMessage& message : messages) {
    if (!text.empty()) text += " | ";
    // Any kind other than Warning is labelled "error:"; a warning "a" then an error "b" give
    // "warning: a | error: b".
    text += message.Kind == MessageKind::Warning ? "warning: " : "error: ";
    text += message.Text;
  }
  return text;
}

std::string CsvLine(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ',';
    const std::string& cell = cells[i];
    // Only cells holding a comma, quote, CR or LF are quoted; inner quotes are doubled, so a"b,c
    // becomes "a""b,c".
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
      line += cell;
      continue;
    }
    line += '"';
    for (const char c : cell) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  // An empty cell vector still gives the bare "\r\n".
  return line + "\r\n";
}

std::string TabSeparatedLine(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += '\t';
    // The cell is copied so that blanking tabs and line ends leaves the caller's vector unchanged.
    std::string cell = cells[i];
    std::replace_if(
        cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    line += cell;
  }
  return line + "\n";
}

}  // namespace milvastrin
