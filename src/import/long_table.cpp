/*
 * Reads a long plate table, one line per well, as a stream of plates. LineReader pulls bytes from
 * a ByteSource and gives lines within a per-line limit and a total limit. State reads the header
 * in the constructor, fixing the delimiter and the position of each of the six roles. It then
 * groups lines by plate: as runs of consecutive lines, or, when unsorted, by keeping every line in
 * a TableLineStore chained per plate. Next builds each group into a layout and a reading grid with
 * BuildPlate. NextLines instead hands back the raw texts, which ChunkHeaderLine and
 * AppendChunkLines write out as a chunk whose lines carry their original number in one more last
 * column, read back when ChunkOf is set.
 */
#include "import/long_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

#include "import/csv_fields.h"
#include "import/plate_layout_file.h"
#include "import/table_line_store.h"
#include "import/well_reading.h"
#include "model/utf8.h"
#include "model/well_name.h"

namespace milvastrin {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The longest line accepted, in bytes, its line end not counted.
constexpr size_t kLineLimit = 1024 * 1024;
// Bytes asked of the source per read.
constexpr size_t kChunk = 1 << 16;

// Indexes RawLine::Fields and State::indices; kColumnRoles names the roles in the same order for
// messages.
enum Column : size_t { kPlate, kWell, kValue, kType, kName, kDose, kColumnCount };
constexpr std::array<const char*, kColumnCount> kColumnRoles{"plate", "well", "value",
                                                             "type",  "name", "dose"};

// Changes ASCII letters only and leaves other bytes as they are, so column names match without
// regard to ASCII case.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Shown(std::string_view text) { return InvalidBytesAsLatin1(text); }
// A text of the file as a message quotes it.
std::string Echoed(std::string_view text) { return EchoedText(text); }

// The lines of the source, one at a time, without their line ends.
class LineReader {
 public:
  // name_ is held by reference and must outlive the reader; State declares name before lines, so
  // name is built first.
  LineReader(ByteSource source, const std::string& name, uint64_t maxBytes, size_t lineLimit)
      : source_(std::move(source)), name_(name), maxBytes_(maxBytes), lineLimit_(lineLimit) {}

  // False at the end.
  bool Next(std::string& line) {
    while (true) {
      // The bytes before scanned_ were searched already: a line that comes
      // in many small reads is searched once, not once a read.
      const std::string_view held(buffer_.data(), filled_);
      // If "abc" was searched and a read adds "d\n", the search starts at the 'd'.
      const size_t end = held.find('\n', std::max(start_, scanned_));
      if (end != std::string_view::npos) {
        // Checked before the copy, so an overlong line fails with its number.
        CheckLength(end);
        Take(line, end);
        start_ = end + 1;
        return true;
      }
      scanned_ = filled_;
      // A line with no end yet is checked too, so it cannot grow the buffer far past the limit.
      CheckLength(filled_);
      if (atEnd_) {
        // A text ending in '\n' gives no empty last line.
        if (start_ == filled_) return false;
        Take(line, filled_);
        start_ = filled_;
        return true;
      }
      Fill();
    }
  }

  size_t Number() const { return number_; }

 private:
  // The line from start_ to end (its line end not counted) within the limit.
  void CheckLength(size_t end) const {
    size_t length = end - start_;
    // A '\r' just before a found '\n' is not counted.
    if (length > 0 && end < filled_ && buffer_[end - 1] == '\r') --length;
    if (length > lineLimit_)
      throw TableError(name_ + ", line " + std::to_string(number_ + 1) + ": longer than 1 MB");
  }

  void Take(std::string& line, size_t end) {
    line.assign(buffer_.data() + start_, end - start_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only the first line can start with the mark.
    if (number_ == 0 && std::string_view(line).starts_with(kByteOrderMark))
      line.erase(0, kByteOrderMark.size());
    ++number_;
  }

  void Fill() {
    // The line begun stays, moved to the front; the buffer grows only for a
    // line longer than it.
    if (start_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + start_, filled_ - start_);
      filled_ -= start_;
      // scanned_ moves back with the data; min keeps it from wrapping below zero.
      scanned_ -= std::min(scanned_, start_);
      start_ = 0;
    }
    // The first fill makes 65536 bytes of room; after that, whenever room falls below one read,
    // the buffer at least doubles.
    if (buffer_.size() - filled_ < kChunk)
      buffer_.resize(std::max(2 * buffer_.size(), filled_ + kChunk));
    const size_t got = source_(buffer_.data() + filled_, kChunk);
    filled_ += got;
    total_ += got;
    // total_ counts every byte of the source, so this limit applies to the whole table.
    if (total_ > maxBytes_)
      throw TableError(name_ + ": larger than the table size limit of " +
                       std::to_string(maxBytes_) + " bytes (--max-table-size)");
    // A read of 0 bytes marks the end of the source.
    if (got == 0) atEnd_ = true;
  }

  ByteSource source_;
  const std::string& name_;
  uint64_t maxBytes_;
  size_t lineLimit_;
  std::string buffer_;  // bytes read up to filled_, room after
  size_t filled_ = 0;
  size_t start_ = 0;
  size_t scanned_ = 0;
  size_t number_ = 0;
  uint64_t total_ = 0;
  bool atEnd_ = false;
};

// RFC 4180 fields within one line; blanks around a field are dropped.
std::vector<std::string> SplitFields(std::string_view line, char delimiter,
                                     const std::string& where) {
  std::vector<std::string> fields;
  // Only the delimiter differs from the default options; each fault becomes a TableError naming
  // the line.
  switch (SplitCsvLine(line, {.Delimiter = delimiter}, fields)) {
    case CsvFault::None:
      break;
    case CsvFault::UnterminatedQuote:
      throw TableError(where + ": unterminated quoted field");
    case CsvFault::TextAfterQuote:
      throw TableError(where + ": text after a quoted field");
  }
  return fields;
}

// The delimiter the header holds most of outside quotes; comma on a tie.
char DetectDelimiter(std::string_view header) {
  size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (const char c : header) {
    // A doubled quote inside a quoted field toggles twice and leaves the state unchanged.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  // "a;b;c,d" has 2 semicolons to 1 comma and gives ';'; with 1 of each it gives ','.
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

bool IsPositionText(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Where part first occurs in text (Knuth-Morris-Pratt: linear in both).
size_t FindLinear(std::string_view text, std::string_view part) {
  // border[i] is the length of the longest proper prefix of part[0..i] that is also its suffix;
  // for "abab" the values are 0, 0, 1, 2. Callers pass a non-empty part.
  std::vector<size_t> border(part.size(), 0);
  for (size_t i = 1, k = 0; i < part.size(); ++i) {
    while (k > 0 && part[i] != part[k]) k = border[k - 1];
    if (part[i] == part[k]) ++k;
    border[i] = k;
  }
  for (size_t i = 0, k = 0; i < text.size(); ++i) {
    while (k > 0 && text[i] != part[k]) k = border[k - 1];
    if (text[i] == part[k]) ++k;
    // k reaching part's size means a whole match ends at i, and its start is returned.
    if (k == part.size()) return i + 1 - k;
  }
  return std::string_view::npos;
}

struct RawLine {
  // The table's line number; for a chunk, the number its last field gives.
  size_t Line = 0;
  std::array<std::string, kColumnCount> Fields;
  std::string Text;  // kept for splitting only
};

using RawPlate = std::pair<std::string, std::vector<RawLine>>;

// The number of a chunk's line in its table: digits only, from 1.
std::optional<size_t> ChunkLineNumber(std::string_view text) {
  // At most 18 digits, so the number cannot overflow size_t; 0 is refused because lines count from
  // 1.
  if (!IsPositionText(text) || text.size() > 18) return std::nullopt;
  size_t number = 0;
  for (const char c : text) number = number * 10 + static_cast<size_t>(c - '0');
  if (number == 0) return std::nullopt;
  return number;
}

const char* TypeOfRule(const std::vector<TypeRule>& rules, std::string_view text) {
  // The first rule that matches wins; nullptr when none does.
  for (const TypeRule& rule : rules)
    if (MatchesTypePattern(rule.Pattern, text)) return rule.Type.c_str();
  return nullptr;
}

std::string PlateName(const std::string& table, const std::string& id) {
  return table + ", plate \"" + Echoed(id) + "\"";
}

// One plate's lines as its map and readings; a broken map rule is the
// plate's error.
TablePlate BuildPlate(std::string id, std::vector<RawLine> lines, const std::string& table,
                      const LongTableOptions& options, char delimiter) {
  TablePlate plate;
  // 0 for a plate with no lines.
  plate.FirstLine = lines.empty() ? 0 : lines.front().Line;
  const std::string name = PlateName(table, id);
  plate.Id = Shown(id);
  // Any runtime_error here, from the map or a reading, becomes this plate's Error with an empty
  // layout; the caller still gets the plate.
  try {
    PlateLayoutLines map(name, options.Size);
    struct Reading {
      WellPosition Well;
      Extended Value;
    };
    std::vector<Reading> readings;
    readings.reserve(lines.size());
    for (RawLine& line : lines) {
      const std::string where = name + ", line " + std::to_string(line.Line);
      std::string type = line.Fields[kType];
      // With type rules, a line whose type matches no rule is left out entirely, and a matched
      // type is replaced by its rule's type.
      if (!options.TypeRules.empty()) {
        const char* mapped = TypeOfRule(options.TypeRules, type);
        if (mapped == nullptr) continue;
        type = mapped;
      }
      std::string well = line.Fields[kWell];
      if (IsPositionText(well)) {
        // Checked when the line was read.
        const PlateSize size = *options.Size;
        const int wells = size.Rows * size.Columns;
        // Leading zeros are the position's ("000017" is 17).
        const std::string_view digits =
            std::string_view(well).substr(std::min(well.find_first_not_of('0'), well.size()));
        // More than five digits are set past the plate, so stoi cannot overflow and the range
        // check fails. On a 96-well plate, position 17 is row 2, column 5.
        const int position = digits.size() > 5 ? wells + 1
                             : digits.empty()  ? 0
                                               : std::stoi(std::string(digits));
        if (position < 1 || position > wells)
          throw std::runtime_error(where + ": position " + Echoed(well) + " is outside 1.." +
                                   std::to_string(wells));
        well = PlateRowName((position - 1) / size.Columns + 1) +
               std::to_string((position - 1) % size.Columns + 1);
      }
      const std::string lowerType = Lower(type);
      // Type names compare without regard to ASCII case; only compound wells pass their name and
      // dose to the map.
      const bool compound = lowerType == "compound";
      map.Add(line.Line, {well, type, compound ? line.Fields[kName] : std::string(),
                          compound ? line.Fields[kDose] : std::string()});
      // An empty well stays in the map but gets no reading.
      if (lowerType == "empty") continue;
      // Accepted by the map, so the well is on the plate.
      const WellPosition position = ReadWellName(well)->Position;
      std::string valueText = line.Fields[kValue];
      // With ';' or a tab between fields, a decimal comma is read as a point: "1,5" is 1.5.
      if (delimiter != ',') std::replace(valueText.begin(), valueText.end(), ',', '.');
      const WellReading value = ReadWell(valueText);
      if (!value.Value)
        throw std::runtime_error(where + ", well " + WellLabel(position) + ": value \"" +
                                 Echoed(line.Fields[kValue]) + "\" is not a number");
      readings.push_back({position, *value.Value});
    }
    // Finish comes after every line is added, so it sees the whole plate.
    plate.Layout = map.Finish();
    // A table in plate order always interleaves its compounds' lines: no
    // sign of a copied block, as it is in a hand-written map.
    plate.Layout.Notes.clear();
    // The grid takes the layout's size before readings are written into it.
    plate.Readings.Rows = plate.Layout.Rows;
    plate.Readings.Columns = plate.Layout.Columns;
    plate.Readings.LoadedFileName = table;
    for (const Reading& reading : readings)
      plate.Readings.At(reading.Well.Row, reading.Well.Column).Absorbance = reading.Value;
  } catch (const std::runtime_error& e) {
    plate.Error = e.what();
    plate.Layout = {};
  }
  return plate;
}

}  // namespace

bool MatchesTypePattern(std::string_view pattern, std::string_view text) {
  // The parts between stars in order: the first at the start, the last at
  // the end, each other one where it is first found after the one before.
  // Taking the first place never loses a match, and each search is linear,
  // so a line costs time in proportion to the pattern and the text.
  const size_t firstStar = pattern.find('*');
  // Without a star, the pattern must equal the text exactly, case included.
  if (firstStar == std::string_view::npos) return pattern == text;
  const size_t lastStar = pattern.rfind('*');
  const std::string_view head = pattern.substr(0, firstStar);
  const std::string_view tail = pattern.substr(lastStar + 1);
  // Head and tail may not overlap: "ab*ba" does not match "aba".
  if (text.size() < head.size() + tail.size() || !text.starts_with(head) || !text.ends_with(tail))
    return false;
  std::string_view rest = text.substr(head.size(), text.size() - head.size() - tail.size());
  // middle keeps the last star, so each part ends at a star and find never gives npos; consecutive
  // stars give empty parts, which are skipped. "a*b*c" against "axbyc" searches for "b" in "xby".
  std::string_view middle = pattern.substr(firstStar + 1, lastStar - firstStar);
  while (!middle.empty()) {
    const size_t star = middle.find('*');
    const std::string_view part = middle.substr(0, star);
    middle.remove_prefix(star + 1);
    if (part.empty()) continue;
    const size_t at = FindLinear(rest, part);
    if (at == std::string_view::npos) return false;
    rest.remove_prefix(at + part.size());
  }
  return true;
}

// Only 96, 384 and 1536 wells name a size.
std::optional<PlateSize> PlateSizeOfWells(int wells) {
  switch (wells) {
    case 96:
      return PlateSize{8, 12};
    case 384:
      return PlateSize{16, 24};
    case 1536:
      return PlateSize{32, 48};
    default:
      return std::nullopt;
  }
}

struct LongTableReader::State {
  State(ByteSource source, std::string tableName, LongTableOptions tableOptions)
      : name(std::move(tableName)),
        options(std::move(tableOptions)),
        // A chunk's lines carry their number as one more field; the limit
        // is met within a read of kChunk bytes, so a chunk takes every line
        // its table gave.
        lines(std::move(source), name, options.MaxBytes,
              !options.ChunkOf.empty() ? kLineLimit + kChunk + 32 : kLineLimit) {}

  // The next line that is not blank, split; false at the end.
  bool NextLine(RawLine& into) {
    while (lines.Next(text)) {
      // A line of only spaces and tabs is skipped, but its number is still counted.
      if (std::all_of(text.begin(), text.end(), IsBlank)) continue;
      Parse(text, lines.Number(), into);
      return true;
    }
    return false;
  }

  // Line number's text split into into, checked as a line of the table.
  void Parse(std::string_view line, size_t number, RawLine& into) {
    into.Line = number;
    const std::string where = name + ", line " + std::to_string(into.Line);
    std::vector<std::string> fields = SplitFields(line, delimiter, where);
    // Fewer fields than the header is an error; extra fields are dropped.
    if (fields.size() < fieldCount)
      throw TableError(where + ": " + std::to_string(fields.size()) +
                       (fields.size() == 1 ? " field" : " fields") + "; the header has " +
                       std::to_string(fieldCount));
    if (!options.ChunkOf.empty()) {
      const std::optional<size_t> chunkLine = ChunkLineNumber(fields.back());
      if (!chunkLine) throw TableError(where + ": no line number in the last field of a chunk");
      // Later messages and the plate use the original table's line number; where, made above,
      // still names the chunk's own line.
      into.Line = *chunkLine;
    }
    // Kept only once NextLines has asked for texts.
    if (keepText) into.Text = line;
    for (size_t c = 0; c < kColumnCount; ++c) into.Fields[c] = std::move(fields[indices[c]]);
    if (into.Fields[kPlate].empty()) throw TableError(where + ": no plate");
    // A numeric well needs a plate size to become a row and column.
    if (!options.Size && IsPositionText(into.Fields[kWell]))
      throw TableError(where + ": well \"" + Echoed(into.Fields[kWell]) +
                       "\" is a position; --plate-size 96, 384 or 1536 says the plate");
  }

  void ReadHeader() {
    while (lines.Next(text))
      if (!std::all_of(text.begin(), text.end(), IsBlank)) break;
    // With no non-blank line, text is empty or blank, so this catches both an empty table and one
    // of only blank lines.
    if (std::all_of(text.begin(), text.end(), IsBlank)) throw TableError(name + ": no header line");
    headerText = text;
    // Found from the header alone and used for every line after it.
    delimiter = DetectDelimiter(text);
    const std::string where = name + ", line " + std::to_string(lines.Number());
    const std::vector<std::string> header = SplitFields(text, delimiter, where);
    fieldCount = header.size();
    if (!options.ChunkOf.empty() && header.back() != kChunkLineColumn)
      throw TableError(where + ": not a chunk of a table (no last column \"" +
                       std::string(kChunkLineColumn) + "\")");
    const std::array<const std::string*, kColumnCount> wanted{
        &options.Columns.Plate, &options.Columns.Well, &options.Columns.Value,
        &options.Columns.Type,  &options.Columns.Name, &options.Columns.Dose};
    // Each role's name must appear exactly once, matched without regard to ASCII case.
    for (size_t c = 0; c < kColumnCount; ++c) {
      const std::string key = Lower(*wanted[c]);
      const auto found = [&](const std::string& field) { return Lower(field) == key; };
      const auto first = std::find_if(header.begin(), header.end(), found);
      // A renamed column names its role in messages: with Value set to "OD", the message is no
      // column "OD" (the value column).
      const std::string role = key == kColumnRoles[c]
                                   ? std::string()
                                   : std::string(" (the ") + kColumnRoles[c] + " column)";
      if (first == header.end())
        throw TableError(where + ": no column \"" + Echoed(*wanted[c]) + "\"" + role);
      if (std::find_if(first + 1, header.end(), found) != header.end())
        throw TableError(where + ": column \"" + Echoed(*wanted[c]) + "\" appears twice");
      indices[c] = static_cast<size_t>(first - header.begin());
    }
  }

  std::optional<RawPlate> NextSorted() {
    // pending holds the line that ended the previous group, which is the first line of this plate.
    if (!pending && !NextLine(raw)) return std::nullopt;
    if (!pending) pending = std::move(raw);
    std::string id = pending->Fields[kPlate];
    // Plates A, A, B, A fail at the last line, citing A's first line.
    if (const auto seen = firstLines.find(id); seen != firstLines.end())
      throw TableError(name + ", line " + std::to_string(pending->Line) + ": plate \"" +
                       Echoed(id) + "\" comes back after other plates (its lines from line " +
                       std::to_string(seen->second) +
                       "); a plate's lines must be together, or give --unsorted");
    firstLines.emplace(id, pending->Line);
    std::vector<RawLine> group{std::move(*pending)};
    pending.reset();
    // The group ends at the first line of another plate, which is kept in pending.
    while (NextLine(raw)) {
      if (raw.Fields[kPlate] != id) {
        pending = std::move(raw);
        break;
      }
      group.push_back(std::move(raw));
    }
    return RawPlate(std::move(id), std::move(group));
  }

  std::optional<RawPlate> NextUnsorted() {
    // The first call reads the whole table, chaining each plate's lines in the store from its
    // Last; later calls only walk the chains.
    if (!grouped) {
      grouped = true;
      std::unordered_map<std::string, size_t> index;
      while (lines.Next(text)) {
        if (std::all_of(text.begin(), text.end(), IsBlank)) continue;
        // Each line is parsed now, for its plate and its checks, and again when its plate is
        // returned.
        Parse(text, lines.Number(), raw);
        const auto [at, added] = index.try_emplace(raw.Fields[kPlate], unsorted.size());
        const uint64_t address = store.Add(lines.Number(), text);
        if (added) {
          unsorted.push_back({raw.Fields[kPlate], address, address});
        } else {
          store.Link(unsorted[at->second].Last, address);
          unsorted[at->second].Last = address;
        }
      }
    }
    if (nextGroup == unsorted.size()) return std::nullopt;
    UnsortedPlate& plate = unsorted[nextGroup++];
    std::vector<RawLine> group;
    // The chain runs in table order until a record has no Next.
    for (std::optional<uint64_t> at = plate.First; at;) {
      const TableLineStore::Record record = store.At(*at);
      Parse(record.Text, record.Number, group.emplace_back());
      at = record.Next;
    }
    return RawPlate(std::move(plate.Id), std::move(group));
  }

  // Chosen on each call from options.Unsorted.
  std::optional<RawPlate> NextRaw() { return options.Unsorted ? NextUnsorted() : NextSorted(); }

  std::string name;
  LongTableOptions options;
  LineReader lines;
  std::string text;
  std::string headerText;
  bool keepText = false;
  char delimiter = ',';
  size_t fieldCount = 0;
  std::array<size_t, kColumnCount> indices{};
  RawLine raw;
  std::optional<RawLine> pending;
  // Every plate's first line number, kept to catch a plate that comes back.
  std::unordered_map<std::string, size_t> firstLines;
  bool grouped = false;
  // An unsorted table's lines until its end, and its plates in the order
  // of their first lines.
  TableLineStore store;
  struct UnsortedPlate {
    std::string Id;
    uint64_t First = 0;
    uint64_t Last = 0;
  };
  std::vector<UnsortedPlate> unsorted;
  size_t nextGroup = 0;
};

LongTableReader::LongTableReader(ByteSource source, std::string name, LongTableOptions options)
    : state_(std::make_unique<State>(std::move(source), std::move(name), std::move(options))) {
  // The header is read at once, so header errors come from construction, and HeaderText and
  // Delimiter are ready before the first plate.
  state_->ReadHeader();
}

// Defined here, where State is complete, as the unique_ptr to it requires.
LongTableReader::~LongTableReader() = default;
LongTableReader::LongTableReader(LongTableReader&&) noexcept = default;
LongTableReader& LongTableReader::operator=(LongTableReader&&) noexcept = default;

std::optional<TablePlate> LongTableReader::Next() {
  std::optional<RawPlate> raw = state_->NextRaw();
  if (!raw) return std::nullopt;
  return BuildPlate(std::move(raw->first), std::move(raw->second), state_->name, state_->options,
                    state_->delimiter);
}

std::optional<TablePlateLines> LongTableReader::NextLines() {
  // Set before reading, so lines parsed from here on keep their texts.
  state_->keepText = true;
  std::optional<RawPlate> raw = state_->NextRaw();
  if (!raw) return std::nullopt;
  TablePlateLines plate;
  plate.Id = std::move(raw->first);
  plate.Lines.reserve(raw->second.size());
  // Each line keeps the table's line number, the one a chunk writes.
  for (RawLine& line : raw->second) plate.Lines.push_back({line.Line, std::move(line.Text)});
  return plate;
}

std::string ChunkHeaderLine(const std::string& header, char delimiter) {
  // A byte order mark is dropped from the file's first line only: one that
  // the header kept (after blank lines) stays in the chunk's.
  const std::string_view mark = header.starts_with(kByteOrderMark) ? kByteOrderMark : "";
  // A kept mark is given twice: the reader strips one from the chunk's first line, which leaves
  // the header as it was. The new last column is kChunkLineColumn.
  return std::string(mark) + header + delimiter + kChunkLineColumn + "\n";
}

// Each line is written as its text, the delimiter and its original number, the extra last field
// that Parse reads back.
void AppendChunkLines(const TablePlateLines& plate, char delimiter, std::string& chunk) {
  for (const TablePlateLines::Line& line : plate.Lines) {
    chunk += line.Text;
    chunk += delimiter;
    chunk += std::to_string(line.Number);
    chunk += '\n';
  }
}

const std::string& LongTableReader::HeaderText() const { return state_->headerText; }

char LongTableReader::Delimiter() const { return state_->delimiter; }

}  // namespace milvastrin
