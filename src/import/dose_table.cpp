#include "import/dose_table.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "import/csv_fields.h"
#include "import/text_helpers.h"

namespace milvastrin {

namespace {

[[noreturn]] void Fail(size_t line, const std::string& what) {
  throw DoseTableError("line " + std::to_string(line) + ": " + what);
}

std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// A quoted field keeps what follows its closing quote.
std::vector<std::string> Fields(std::string_view line, size_t number) {
  std::vector<std::string> fields;
  if (SplitCsvLine(line, {.Blanks = " \t\r", .TextAfterQuote = true}, fields) != CsvFault::None)
    Fail(number, "a quoted field is not closed");
  return fields;
}

std::optional<size_t> ColumnOf(const std::vector<std::string>& header, const std::string& name) {
  const auto at = std::find(header.begin(), header.end(), name);
  if (at == header.end()) return std::nullopt;
  return static_cast<size_t>(at - header.begin());
}

double Number(const std::string& text, size_t line, const std::string& column) {
  const std::optional<Extended> value = ParseNumber(text);
  if (!value || !std::isfinite(static_cast<double>(*value)))
    Fail(line, column + " \"" + text + "\" is not a number");
  return static_cast<double>(*value);
}

}  // namespace

std::vector<DoseSeries> ReadDoseTable(std::string_view text, const DoseTableColumns& columns) {
  std::vector<DoseSeries> series;
  std::vector<std::string> header;
  size_t doseColumn = 0, responseColumn = 0;
  std::optional<size_t> nameColumn;
  size_t number = 0;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    const std::string trimmed = Trimmed(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    std::vector<std::string> fields = Fields(line, number);
    if (header.empty()) {
      header = std::move(fields);
      const std::optional<size_t> dose = ColumnOf(header, columns.Dose);
      const std::optional<size_t> response = ColumnOf(header, columns.Response);
      if (!dose) Fail(number, "no column \"" + columns.Dose + "\" in the header");
      if (!response) Fail(number, "no column \"" + columns.Response + "\" in the header");
      doseColumn = *dose;
      responseColumn = *response;
      nameColumn = ColumnOf(header, columns.Name);
      continue;
    }
    if (fields.size() != header.size())
      Fail(number, std::to_string(fields.size()) + " fields where the header has " +
                       std::to_string(header.size()));
    const double dose = Number(fields[doseColumn], number, columns.Dose);
    if (dose < 0) Fail(number, "a dose below 0");
    const double response = Number(fields[responseColumn], number, columns.Response);
    const std::string name = nameColumn ? fields[*nameColumn] : std::string();
    auto at = std::find_if(series.begin(), series.end(),
                           [&](const DoseSeries& s) { return s.Name == name; });
    if (at == series.end()) {
      series.push_back({name, {}, {}});
      at = std::prev(series.end());
    }
    at->Doses.push_back(dose);
    at->Responses.push_back(response);
  }
  if (header.empty()) throw DoseTableError("no header line (dose,response[,name])");
  if (series.empty()) throw DoseTableError("no data lines after the header");
  return series;
}

}  // namespace milvastrin
