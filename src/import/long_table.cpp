#include "import/long_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

#include "import/csv_fields.h"
#include "import/plate_layout_file.h"
#include "import/well_reading.h"
#include "model/utf8.h"
#include "model/well_name.h"

namespace milvastrin {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kLineLimit = 1024 * 1024;
constexpr size_t kChunk = 1 << 16;

enum Column : size_t { kPlate, kWell, kValue, kType, kName, kDose, kColumnCount };
constexpr std::array<const char*, kColumnCount> kColumnRoles{"plate", "well", "value",
                                                             "type",  "name", "dose"};

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Shown(std::string_view text) { return InvalidBytesAsLatin1(text); }

// The lines of the source, one at a time, without their line ends.
class LineReader {
 public:
  LineReader(ByteSource source, const std::string& name, uint64_t maxBytes, size_t lineLimit)
      : source_(std::move(source)), name_(name), maxBytes_(maxBytes), lineLimit_(lineLimit) {}

  // False at the end.
  bool Next(std::string& line) {
    while (true) {
      const size_t end = buffer_.find('\n', start_);
      if (end != std::string::npos) {
        Take(line, end);
        start_ = end + 1;
        return true;
      }
      if (buffer_.size() - start_ > lineLimit_)
        throw TableError(name_ + ", line " + std::to_string(number_ + 1) + ": longer than 1 MB");
      if (atEnd_) {
        if (start_ == buffer_.size()) return false;
        Take(line, buffer_.size());
        start_ = buffer_.size();
        return true;
      }
      Fill();
    }
  }

  size_t Number() const { return number_; }

 private:
  void Take(std::string& line, size_t end) {
    line.assign(buffer_, start_, end - start_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number_ == 0 && std::string_view(line).starts_with(kByteOrderMark))
      line.erase(0, kByteOrderMark.size());
    ++number_;
  }

  void Fill() {
    buffer_.erase(0, start_);
    start_ = 0;
    const size_t had = buffer_.size();
    buffer_.resize(had + kChunk);
    const size_t got = source_(buffer_.data() + had, kChunk);
    buffer_.resize(had + got);
    total_ += got;
    if (total_ > maxBytes_)
      throw TableError(name_ + ": larger than the table size limit of " +
                       std::to_string(maxBytes_) + " bytes (--max-table-size)");
    if (got == 0) atEnd_ = true;
  }

  ByteSource source_;
  const std::string& name_;
  uint64_t maxBytes_;
  size_t lineLimit_;
  std::string buffer_;
  size_t start_ = 0;
  size_t number_ = 0;
  uint64_t total_ = 0;
  bool atEnd_ = false;
};

// RFC 4180 fields within one line; blanks around a field are dropped.
std::vector<std::string> SplitFields(std::string_view line, char delimiter,
                                     const std::string& where) {
  std::vector<std::string> fields;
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
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

bool IsPositionText(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct RawLine {
  size_t Line = 0;
  std::array<std::string, kColumnCount> Fields;
  std::string Text;  // kept for splitting only
};

using RawPlate = std::pair<std::string, std::vector<RawLine>>;

// The number of a chunk's line in its table: digits only, from 1.
std::optional<size_t> ChunkLineNumber(std::string_view text) {
  if (!IsPositionText(text) || text.size() > 18) return std::nullopt;
  size_t number = 0;
  for (const char c : text) number = number * 10 + static_cast<size_t>(c - '0');
  if (number == 0) return std::nullopt;
  return number;
}

const char* TypeOfRule(const std::vector<TypeRule>& rules, std::string_view text) {
  for (const TypeRule& rule : rules)
    if (MatchesTypePattern(rule.Pattern, text)) return rule.Type.c_str();
  return nullptr;
}

std::string PlateName(const std::string& table, const std::string& id) {
  return table + ", plate \"" + Shown(id) + "\"";
}

// One plate's lines as its map and readings; a broken map rule is the
// plate's error.
TablePlate BuildPlate(std::string id, std::vector<RawLine> lines, const std::string& table,
                      const LongTableOptions& options, char delimiter) {
  TablePlate plate;
  plate.FirstLine = lines.empty() ? 0 : lines.front().Line;
  const std::string name = PlateName(table, id);
  plate.Id = Shown(id);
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
        const int position = well.size() > 5 ? wells + 1 : std::stoi(well);
        if (position < 1 || position > wells)
          throw std::runtime_error(where + ": position " + Shown(well) + " is outside 1.." +
                                   std::to_string(wells));
        well = PlateRowName((position - 1) / size.Columns + 1) +
               std::to_string((position - 1) % size.Columns + 1);
      }
      const std::string lowerType = Lower(type);
      const bool compound = lowerType == "compound";
      map.Add(line.Line, {well, type, compound ? line.Fields[kName] : std::string(),
                          compound ? line.Fields[kDose] : std::string()});
      if (lowerType == "empty") continue;
      // Accepted by the map, so the well is on the plate.
      const WellPosition position = ReadWellName(well)->Position;
      std::string valueText = line.Fields[kValue];
      if (delimiter != ',') std::replace(valueText.begin(), valueText.end(), ',', '.');
      const WellReading value = ReadWell(valueText);
      if (!value.Value)
        throw std::runtime_error(where + ", well " + WellLabel(position) + ": value \"" +
                                 Shown(line.Fields[kValue]) + "\" is not a number");
      readings.push_back({position, *value.Value});
    }
    plate.Layout = map.Finish();
    // A table in plate order always interleaves its compounds' lines: no
    // sign of a copied block, as it is in a hand-written map.
    plate.Layout.Notes.clear();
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
  // Greedy matching with one remembered star: linear in practice, never
  // exponential.
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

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
      if (std::all_of(text.begin(), text.end(), IsBlank)) continue;
      into.Line = lines.Number();
      const std::string where = name + ", line " + std::to_string(into.Line);
      std::vector<std::string> fields = SplitFields(text, delimiter, where);
      if (fields.size() < fieldCount)
        throw TableError(where + ": " + std::to_string(fields.size()) +
                         (fields.size() == 1 ? " field" : " fields") + "; the header has " +
                         std::to_string(fieldCount));
      if (!options.ChunkOf.empty()) {
        const std::optional<size_t> number = ChunkLineNumber(fields.back());
        if (!number) throw TableError(where + ": no line number in the last field of a chunk");
        into.Line = *number;
      }
      if (keepText) into.Text = text;
      for (size_t c = 0; c < kColumnCount; ++c) into.Fields[c] = std::move(fields[indices[c]]);
      if (into.Fields[kPlate].empty()) throw TableError(where + ": no plate");
      if (!options.Size && IsPositionText(into.Fields[kWell]))
        throw TableError(where + ": well \"" + into.Fields[kWell] +
                         "\" is a position; --plate-size 96, 384 or 1536 says the plate");
      return true;
    }
    return false;
  }

  void ReadHeader() {
    while (lines.Next(text))
      if (!std::all_of(text.begin(), text.end(), IsBlank)) break;
    if (std::all_of(text.begin(), text.end(), IsBlank)) throw TableError(name + ": no header line");
    headerText = text;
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
    for (size_t c = 0; c < kColumnCount; ++c) {
      const std::string key = Lower(*wanted[c]);
      const auto found = [&](const std::string& field) { return Lower(field) == key; };
      const auto first = std::find_if(header.begin(), header.end(), found);
      const std::string role = key == kColumnRoles[c]
                                   ? std::string()
                                   : std::string(" (the ") + kColumnRoles[c] + " column)";
      if (first == header.end())
        throw TableError(where + ": no column \"" + Shown(*wanted[c]) + "\"" + role);
      if (std::find_if(first + 1, header.end(), found) != header.end())
        throw TableError(where + ": column \"" + Shown(*wanted[c]) + "\" appears twice");
      indices[c] = static_cast<size_t>(first - header.begin());
    }
  }

  std::optional<RawPlate> NextSorted() {
    if (!pending && !NextLine(raw)) return std::nullopt;
    if (!pending) pending = std::move(raw);
    std::string id = pending->Fields[kPlate];
    if (const auto seen = firstLines.find(id); seen != firstLines.end())
      throw TableError(name + ", line " + std::to_string(pending->Line) + ": plate \"" + Shown(id) +
                       "\" comes back after other plates (its lines from line " +
                       std::to_string(seen->second) +
                       "); a plate's lines must be together, or give --unsorted");
    firstLines.emplace(id, pending->Line);
    std::vector<RawLine> group{std::move(*pending)};
    pending.reset();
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
    if (!grouped) {
      grouped = true;
      std::unordered_map<std::string, size_t> index;
      while (NextLine(raw)) {
        const auto [at, added] = index.emplace(raw.Fields[kPlate], groups.size());
        if (added) groups.emplace_back(raw.Fields[kPlate], std::vector<RawLine>{});
        groups[at->second].second.push_back(std::move(raw));
      }
    }
    if (nextGroup == groups.size()) return std::nullopt;
    return std::move(groups[nextGroup++]);
  }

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
  std::unordered_map<std::string, size_t> firstLines;
  bool grouped = false;
  std::vector<RawPlate> groups;
  size_t nextGroup = 0;
};

LongTableReader::LongTableReader(ByteSource source, std::string name, LongTableOptions options)
    : state_(std::make_unique<State>(std::move(source), std::move(name), std::move(options))) {
  state_->ReadHeader();
}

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
  state_->keepText = true;
  std::optional<RawPlate> raw = state_->NextRaw();
  if (!raw) return std::nullopt;
  TablePlateLines plate;
  plate.Id = std::move(raw->first);
  plate.Lines.reserve(raw->second.size());
  for (RawLine& line : raw->second) plate.Lines.push_back({line.Line, std::move(line.Text)});
  return plate;
}

std::string ChunkHeaderLine(const std::string& header, char delimiter) {
  // A byte order mark is dropped from the file's first line only: one that
  // the header kept (after blank lines) stays in the chunk's.
  const std::string_view mark = header.starts_with(kByteOrderMark) ? kByteOrderMark : "";
  return std::string(mark) + header + delimiter + kChunkLineColumn + "\n";
}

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
