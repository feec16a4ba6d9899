#pragma once
// The fields of one line of a delimited file, RFC 4180 style within the line:
// a field in double quotes may hold delimiters and doubled quotes; blanks
// around an unquoted field are dropped, inside quotes they are kept. The
// readers of maps, long tables and dose tables share it.

#include <string>
#include <string_view>
#include <vector>

namespace milvastrin {

struct CsvDialect {
  char Delimiter = ',';
  // Trimmed around unquoted fields and skipped before a quote (the delimiter
  // never counts as a blank).
  std::string_view Blanks = " \t";
  // What follows a closing quote up to the delimiter: false, blanks only (a
  // fault otherwise); true, anything, kept in the field as it stands, and a
  // quote while the field is still blank opens a quoted part again.
  bool TextAfterQuote = false;
};

enum class CsvFault { None, UnterminatedQuote, TextAfterQuote };

// Splits line into fields (at least one). On a fault, fields holds those
// before it.
CsvFault SplitCsvLine(std::string_view line, const CsvDialect& dialect,
                      std::vector<std::string>& fields);

}  // namespace milvastrin
