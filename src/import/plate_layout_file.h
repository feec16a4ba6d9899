#pragma once
// Reading a plate map: a CSV file that says what each well of a 96-, 384- or
// 1536-well plate holds.
//
//   well,type,name,dose
//   A1,cells,,
//   H12,medium,,
//   B3,compound,"Cisplatin, batch 2",100
//
// The header is the first line that is neither blank nor a comment; its words
// are case-insensitive. A UTF-8 byte order mark, CR LF or LF line ends, blanks
// around fields and quoted fields (RFC 4180, within one line) are accepted.
// Blank lines and lines starting with '#' (after blanks) are skipped. A well is
// one or two row letters A..Z, AA..AF and a column 1..48 (letters in either
// case, leading zeros allowed); a type is cells, medium, compound or empty (in either case).
// Wells not listed are empty. A compound is known by its trimmed name: all its
// lines form it wherever they stand (a note in PlateLayout::Notes says when
// they stand apart), and two names that differ only in the case of A..Z are
// refused. Its wells of
// numerically equal doses ("10", "1e1") form one dose group.
//
// Every fault is one line, F being the file's name, N the line (from 1), W the
// well (as "B3"), T a field as written (trimmed), X a compound's name:
//   F: no header "well,type,name,dose"
//   F, line N: the header must be "well,type,name,dose"
//   F, line N: unterminated quoted field
//   F, line N: text after a quoted field
//   F, line N: 3 fields; a line holds 4 (well,type,name,dose)
//   F, line N: "T" is not a well
//   F, line N, well W: outside A1..AF48
//   F, line N, well W: listed twice (first on line M)
//   F, line N, well W: unknown type "T" (cells, medium, compound or empty)
//   F, line N, well W: a compound well needs a name
//   F, line N, well W: the name is not valid UTF-8
//   F, line N, well W: a compound well needs a dose
//   F, line N, well W: dose "T" is not a positive finite number
//   F, line N, well W: a cells well takes no name   (a medium well, an empty well)
//   F, line N, well W: a cells well takes no dose   (a medium well, an empty well)
//   F, line N, well W: "X" has more than 8 wells at dose T
//   F, line N, well W: "X" has more than 24 doses
//   F, line N, well W: "X" differs from "Y" (line M) only in case
//   F: no well of type cells                            (also medium, compound)
//   F: "X" has 1 dose; a compound needs 2 to 24
// A dose must be a number a double holds. The name is checked on the file's
// own bytes; a field quoted in a message shows a byte that is not UTF-8 as
// its Latin-1 letter. The first fault in the file is reported; the checks of
// the whole map come after every line was read, in the order listed.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/plate_import.h"
#include "import/plate_map_rules.h"
#include "import/text_lines.h"
#include "model/plate_layout.h"

namespace milvastrin {

inline constexpr const char* kPlateLayoutHeader = "well,type,name,dose";

// lines: every line of the file; name: what messages call the file. The plate
// is the smallest of 8 × 12, 16 × 24 and 32 × 48 that holds every listed well
// (empty ones too; see SmallestPlateHolding). Controls and each dose's wells in row-major order,
// compounds in the order of their first line, doses highest first. Throws std::runtime_error with
// the fault's one-line message. With size the plate has that size and a well
// beyond it is refused ("outside A1..H12").
PlateLayout ParsePlateLayout(const TextLines& lines, const std::string& name,
                             std::optional<PlateSize> size = std::nullopt);

// 8 × 12 when the row and column lie within H12, 16 × 24 within P24, else
// 32 × 48.
PlateSize SmallestPlateHolding(int lastRow, int lastColumn);

// A map given line by line by another reader (a long table's lines of one
// plate): the same rules and messages as ParsePlateLayout, name being what
// messages call the map. With size the plate has that size and a well beyond
// it is refused ("outside A1..H12"); without, it follows the highest well.
class PlateLayoutLines {
 public:
  explicit PlateLayoutLines(std::string name, std::optional<PlateSize> size = std::nullopt);
  ~PlateLayoutLines();
  PlateLayoutLines(PlateLayoutLines&&) noexcept;
  PlateLayoutLines& operator=(PlateLayoutLines&&) noexcept;

  // fields: well, type, name, dose as written. Throws std::runtime_error.
  void Add(size_t lineNumber, const std::vector<std::string>& fields);
  // The map's whole checks; throws std::runtime_error.
  PlateLayout Finish();

 private:
  struct Builder;
  std::unique_ptr<Builder> builder_;
};

// The file at path, read as a plate file is (the same size limit and checks,
// the same messages), then parsed; messages name the file by path.
PlateLayout ReadPlateLayoutFile(const std::string& path,
                                std::optional<PlateSize> size = std::nullopt);

}  // namespace milvastrin
