/*
 * Splits one line into fields under a CsvDialect. SplitCsvLine goes field by field. After leading
 * blanks, a quote hands over to ReadQuoted; otherwise the field runs to the next delimiter and is
 * trimmed. The position then steps past the delimiter, so a trailing delimiter yields a final
 * empty field.
 */
#include "import/csv_fields.h"

#include <algorithm>

namespace milvastrin {

namespace {

bool IsBlank(char c, const CsvDialect& dialect) {
  // The delimiter is never a blank, even when it also appears in Blanks; a tab-delimited line
  // therefore keeps its empty fields.
  return c != dialect.Delimiter && dialect.Blanks.find(c) != std::string_view::npos;
}

std::string_view Trimmed(std::string_view text, const CsvDialect& dialect) {
  while (!text.empty() && IsBlank(text.front(), dialect)) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back(), dialect)) text.remove_suffix(1);
  return text;
}

// From the opening quote at pos: the quoted text into field, pos past the
// closing quote; false when the line ends first.
bool ReadQuoted(std::string_view line, size_t& pos, std::string& field) {
  // Steps over the opening quote.
  ++pos;
  while (pos < line.size()) {
    const size_t quote = line.find('"', pos);
    if (quote == std::string_view::npos) break;
    field.append(line.substr(pos, quote - pos));
    // A doubled quote yields one quote and reading continues, so "a""b" reads a"b.
    if (quote + 1 < line.size() && line[quote + 1] == '"') {
      field.push_back('"');
      pos = quote + 2;
      continue;
    }
    pos = quote + 1;
    return true;
  }
  // Leaving pos at the end tells the caller that no closing quote was found.
  pos = line.size();
  return false;
}

}  // namespace

CsvFault SplitCsvLine(std::string_view line, const CsvDialect& dialect,
                      std::vector<std::string>& fields) {
  fields.clear();
  size_t pos = 0;
  while (true) {
    // start is taken before the blanks so that an unquoted field is trimmed as a whole below.
    const size_t start = pos;
    while (pos < line.size() && IsBlank(line[pos], dialect)) ++pos;
    if (pos < line.size() && line[pos] == '"') {
      std::string field;
      if (!ReadQuoted(line, pos, field)) return CsvFault::UnterminatedQuote;
      if (dialect.TextAfterQuote) {
        while (pos < line.size() && line[pos] != dialect.Delimiter) {
          // A quote while the collected text is still blank discards that text and reads a new
          // quoted part: "" "x" yields x.
          if (line[pos] == '"' && Trimmed(field, dialect).empty()) {
            field.clear();
            if (!ReadQuoted(line, pos, field)) return CsvFault::UnterminatedQuote;
          } else {
            field.push_back(line[pos++]);
          }
        }
      } else {
        while (pos < line.size() && IsBlank(line[pos], dialect)) ++pos;
        if (pos < line.size() && line[pos] != dialect.Delimiter) return CsvFault::TextAfterQuote;
      }
      fields.push_back(std::move(field));
    } else {
      // npos is clamped to the line's size, so the last field runs to the end.
      const size_t end = std::min(line.find(dialect.Delimiter, pos), line.size());
      fields.emplace_back(Trimmed(line.substr(start, end - start), dialect));
      pos = end;
    }
    // The line ended with this field. After a delimiter, the loop runs again: "a," gives "a" and
    // "", and an empty line gives one empty field.
    if (pos >= line.size()) return CsvFault::None;
    ++pos;
  }
}

}  // namespace milvastrin
