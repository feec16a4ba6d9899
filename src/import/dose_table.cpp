/*
 * Turns dose-response CSV text into named series, and reads such a table's file. ReadDoseTable
 * walks the text line by line and takes the first line that is neither blank nor a '#' comment as
 * the header, finding the dose, response and optional name columns in it. It then checks and
 * parses each later line and appends its dose and response to the series of its name. A map from
 * name to index into the result keeps the series in order of first appearance. Every failure is a
 * DoseTableError, with a line number when a line is at fault, and ReadDoseTableFile rewords each
 * InputFileError fault of the read in its own terms.
 */
#include "import/dose_table.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "import/csv_fields.h"
#include "import/input_file.h"
#include "import/text_helpers.h"
#include "model/machine_number.h"
#include "model/utf8.h"

namespace milvastrin {

namespace {

// Line numbers count every line, blank and comment ones included, so they match the file's own
// numbering.
[[noreturn]] void Fail(size_t line, const std::string& what) {
  throw DoseTableError("line " + std::to_string(line) + ": " + what);
}

// Used only to tell blank and comment lines apart; fields are split from the untrimmed line, so "
// # note" is skipped as a comment.
std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// A quoted field keeps what follows its closing quote.
std::vector<std::string> Fields(std::string_view line, size_t number) {
  std::vector<std::string> fields;
  // The line is split untrimmed, so '\r' from a CRLF line end is listed among the blanks.
  if (SplitCsvLine(line, {.Blanks = " \t\r", .TextAfterQuote = true}, fields) != CsvFault::None)
    Fail(number, "a quoted field is not closed");
  return fields;
}

// Exact, case-sensitive match; when a name appears twice, the first column wins.
std::optional<size_t> ColumnOf(const std::vector<std::string>& header, const std::string& name) {
  const auto at = std::find(header.begin(), header.end(), name);
  if (at == header.end()) return std::nullopt;
  return static_cast<size_t>(at - header.begin());
}

double Number(const std::string& text, size_t line, const std::string& column) {
  const std::optional<Extended> value = ParseNumber(text);
  // An infinite value is refused, as is text that ParseNumber cannot read.
  if (!value || !std::isfinite(static_cast<double>(*value)))
    Fail(line, EchoedText(column) + " \"" + EchoedText(text) + "\" is not a number");
  return DecimalDouble(*value);
}

}  // namespace

std::vector<DoseSeries> ReadDoseTable(std::string_view text, const DoseTableColumns& columns) {
  std::vector<DoseSeries> series;
  // A table of many short series is read in one pass, not one search each.
  std::unordered_map<std::string, size_t> seriesOfName;
  std::vector<std::string> header;
  size_t doseColumn = 0, responseColumn = 0;
  std::optional<size_t> nameColumn;
  size_t number = 0;
  // Without this, the first header name would keep the mark and fail to match, e.g. "dose".
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without '\n' is still read; a final '\n' leaves the text empty and adds no line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    const std::string trimmed = Trimmed(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    std::vector<std::string> fields = Fields(line, number);
    if (header.empty()) {
      header = std::move(fields);
      const std::optional<size_t> dose = ColumnOf(header, columns.Dose);
      const std::optional<size_t> response = ColumnOf(header, columns.Response);
      if (!dose) Fail(number, "no column \"" + EchoedText(columns.Dose) + "\" in the header");
      if (!response)
        Fail(number, "no column \"" + EchoedText(columns.Response) + "\" in the header");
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
    // A new name gets the next index: names a, b, a send the third line to series 0.
    const auto [at, added] = seriesOfName.try_emplace(name, series.size());
    if (added) series.push_back({name, {}, {}});
    series[at->second].Doses.push_back(dose);
    series[at->second].Responses.push_back(response);
  }
  // Empty text, or text of only comments, ends here; a header with no data lines gets the next
  // message.
  if (header.empty()) throw DoseTableError("no header line (dose,response[,name])");
  if (series.empty()) throw DoseTableError("no data lines after the header");
  return series;
}

std::string ReadDoseTableFile(const std::string& path) {
  try {
    return InputFile::Open(path, kDoseTableLimit).ReadAll();
  } catch (const InputFileError& error) {
    // Read, and any fault the cases do not return on, fall through to the message with the
    // system's reason.
    switch (error.Fault) {
      case InputFault::Open:
        throw DoseTableError("cannot open the file: " + error.Reason);
      case InputFault::Folder:
        throw DoseTableError("is a folder, not a table");
      case InputFault::NotRegular:
        throw DoseTableError("not a regular file (a device, a pipe or a socket)");
      case InputFault::TooLarge:
        // With a limit of 256 * 1024 * 1024 bytes this says 256 MB.
        throw DoseTableError("larger than " + std::to_string(kDoseTableLimit / (1024 * 1024)) +
                             " MB, the limit of a dose table");
      case InputFault::Read:
        break;
    }
    throw DoseTableError("cannot read the file: " + error.Reason);
  }
}

}  // namespace milvastrin
