#pragma once
// A dose-response table: CSV lines of a dose and a response, with an optional
// name column that splits them into one series per name, in order of first
// appearance.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace milvastrin {

struct DoseTableColumns {
  std::string Dose = "dose";
  std::string Response = "response";
  std::string Name = "name";  // optional in the table
};

struct DoseSeries {
  std::string Name;  // empty without a name column
  std::vector<double> Doses;
  std::vector<double> Responses;
};

struct DoseTableError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The header names the columns (comma-separated, fields optionally in double
// quotes); blank lines and lines starting with '#' are skipped. Doses must be
// numbers ≥ 0, responses finite numbers. Throws DoseTableError saying which
// line is wrong.
std::vector<DoseSeries> ReadDoseTable(std::string_view text, const DoseTableColumns& columns = {});

// The bytes of a table file, a regular file of at most kDoseTableLimit bytes.
// Throws DoseTableError saying what is wrong with the file.
std::string ReadDoseTableFile(const std::string& path);

}  // namespace milvastrin
