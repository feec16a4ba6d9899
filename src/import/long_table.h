#pragma once
// Reading a long ("tidy") table: one line per well reading of many plates,
//
//   plate,well,value,type,name,dose
//   P-0001,A1,23093,cells,,
//   P-0001,B7,11210,compound,Cisplatin,10
//
// read in one pass, one plate at a time. Each plate's lines are a plate map
// (the map's rules and messages, see plate_layout_file.h) plus its readings.
//
// The header is the first line that is not blank; its delimiter (comma,
// semicolon or tab, whichever it holds most of) is the file's. Column names
// are case-insensitive and trimmed; other columns are ignored. A UTF-8 byte
// order mark, LF or CR LF line ends, blanks around fields and quoted fields
// (RFC 4180, within one line) are accepted; blank lines are skipped.
//
// Faults of the file end the read (TableError), F being the table's name, N a
// line (from 1):
//   F: no header line
//   F, line N: no column "C" (the plate column)
//   F, line N: column "C" appears twice
//   F, line N: unterminated quoted field           (also: text after a quoted field)
//   F, line N: 3 fields; the header has 6
//   F, line N: no plate
//   F, line N: well "17" is a position; --plate-size 96, 384 or 1536 says the plate
//   F, line N: plate "P" comes back after other plates (its lines from line M);
//              a plate's lines must be together, or give --unsorted
//   F, line N: longer than 1 MB
//   F: larger than the table size limit of S bytes (--max-table-size)
// Faults of one plate's lines are that plate's (TablePlate::Error, the read
// goes on), named "F, plate "P"" and then as a map names them: a well twice,
// a compound line without a name or a positive dose, no cells or medium well,
// a group of more than 8 wells, a compound of one dose, a well outside the
// plate, and a reading that is not a number:
//   F, plate "P", line N, well W: value "x" is not a number

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "import/plate_import.h"
#include "model/assay_model.h"
#include "model/plate_layout.h"

namespace milvastrin {

// A fault of the table as a whole: one line naming it.
class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The names of the six columns in the file.
struct TableColumns {
  std::string Plate = "plate";
  std::string Well = "well";
  std::string Value = "value";
  std::string Type = "type";
  std::string Name = "name";
  std::string Dose = "dose";
};

// A file's own type word and the map's type it stands for; '*' in Pattern
// matches any run of characters.
struct TypeRule {
  std::string Type;  // cells, medium, compound or empty
  std::string Pattern;
};

struct LongTableOptions {
  TableColumns Columns;
  // Empty: the type column holds the map's words. Else the first rule whose
  // pattern matches gives the type, and a line no rule matches is skipped.
  std::vector<TypeRule> TypeRules;
  // --plate-size; without it wells are names and the plate follows the
  // highest well, as for a map.
  std::optional<PlateSize> Size;
  // A plate's lines may be spread over the file (the whole file is then held).
  bool Unsorted = false;
  // Bytes read at most.
  uint64_t MaxBytes = 4ULL * 1024 * 1024 * 1024;
  // Not empty: the table is a chunk of this table written by SplitTable. Its
  // last column (kChunkLineColumn) holds each line's number in that table;
  // messages and records name that table and its lines.
  std::string ChunkOf;
};

// The column a chunk of a table adds for the lines' numbers in the table.
inline constexpr const char* kChunkLineColumn = "milvastrin_line";

// Whether text matches pattern, '*' matching any run of characters.
bool MatchesTypePattern(std::string_view pattern, std::string_view text);

// The plate of a well count: 96, 384 or 1536; nullopt for any other.
std::optional<PlateSize> PlateSizeOfWells(int wells);

// One plate of the table, in the order of its first line.
struct TablePlate {
  std::string Id;  // as written; bytes that are not UTF-8 as Latin-1 letters
  size_t FirstLine = 0;
  // The plate's map and readings (Rows × Columns of the map), unless Error.
  PlateLayout Layout;
  Plate Readings;
  std::optional<std::string> Error;
};

// One plate's lines as the file holds them (without line ends), for
// splitting a table into files of whole plates.
struct TablePlateLines {
  std::string Id;
  struct Line {
    size_t Number = 0;
    std::string Text;
  };
  std::vector<Line> Lines;
};

// A chunk of a table as SplitTable writes it: the header, then each line
// with its number in the table as one more field.
std::string ChunkHeaderLine(const std::string& header, char delimiter);
void AppendChunkLines(const TablePlateLines& plate, char delimiter, std::string& chunk);

// Gives up to size bytes into buffer, 0 at the end; throws TableError when the
// source cannot be read.
using ByteSource = std::function<size_t(char* buffer, size_t size)>;

class LongTableReader {
 public:
  // Reads the header. name: what messages call the table. Throws TableError.
  LongTableReader(ByteSource source, std::string name, LongTableOptions options);
  ~LongTableReader();
  LongTableReader(LongTableReader&&) noexcept;
  LongTableReader& operator=(LongTableReader&&) noexcept;

  // The next plate; nullopt after the last. Throws TableError.
  std::optional<TablePlate> Next();

  // The next plate's lines unread, checked as Next checks the file; nullopt
  // after the last. Throws TableError.
  std::optional<TablePlateLines> NextLines();
  // The header line (without a byte order mark) and its delimiter.
  const std::string& HeaderText() const;
  char Delimiter() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace milvastrin
