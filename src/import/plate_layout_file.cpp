/*
 * Parses a plate map (a CSV of well, type, name, dose) into a PlateLayout and throws
 * std::runtime_error at the first fault, with a message that names where it was found.
 * ParsePlateLayout strips a byte order mark, skips blank and '#' lines, checks the first remaining
 * line as the header and hands every later line to LayoutBuilder. LayoutBuilder checks each well
 * and groups compound wells by name and dose, and its Finish runs the whole-map checks, fixes the
 * plate size and sorts. Faults holds the current line and well, so helpers deep in the builder
 * throw located messages. PlateLayoutLines drives the same builder with fields split by another
 * reader.
 */
#include "import/plate_layout_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "import/csv_fields.h"
#include "import/plate_file.h"
#include "model/utf8.h"
#include "model/well_name.h"

namespace milvastrin {
namespace {

// Only removed from the first line; anywhere else these bytes stay part of the field.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::array<std::string_view, 4> kHeaderWords{"well", "type", "name", "dose"};

// The order must match kTypeWords: the index of the matched word is cast to this enum.
enum class WellType { Cells, Medium, Compound, Empty };
constexpr std::array<std::string_view, 4> kTypeWords{"cells", "medium", "compound", "empty"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// ASCII only; bytes outside A..Z are kept, so non-ASCII letters are not folded.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A field of the file in a message: the lines keep their bytes (for the
// name check), a message must be valid UTF-8.
std::string Shown(std::string_view field) { return EchoedText(field); }

// Messages start "<file>", "<file>, line N" or "<file>, line N, well W".
class Faults {
 public:
  explicit Faults(const std::string& file) : file_(file) {}
  // Clears the well so a message about a line whose well is not yet read does not carry the
  // previous line's well.
  void AtLine(size_t line) {
    line_ = line;
    well_.clear();
  }
  void AtWell(std::string well) { well_ = std::move(well); }
  [[noreturn]] void Line(const std::string& what) const {
    std::string where = file_ + ", line " + std::to_string(line_);
    if (!well_.empty()) where += ", well " + well_;
    throw std::runtime_error(where + ": " + what);
  }
  // Where the reader is, for a note that does not stop it.
  std::string Where() const {
    std::string where = file_ + ", line " + std::to_string(line_);
    if (!well_.empty()) where += ", well " + well_;
    return where;
  }
  [[noreturn]] void File(const std::string& what) const {
    throw std::runtime_error(file_ + ": " + what);
  }

 private:
  // A reference: the named string must outlive this object.
  const std::string& file_;
  size_t line_ = 0;
  std::string well_;
};

// The fields of one line, RFC 4180 style within the line: a field in double
// quotes may hold commas and doubled quotes; blanks around a field are
// dropped, inside quotes they are kept.
std::vector<std::string> SplitFields(std::string_view line, const Faults& faults) {
  std::vector<std::string> fields;
  // Each fault case throws through Line, which never returns, so no case falls into the next.
  switch (SplitCsvLine(line, {}, fields)) {
    case CsvFault::None:
      break;
    case CsvFault::UnterminatedQuote:
      faults.Line("unterminated quoted field");
    case CsvFault::TextAfterQuote:
      faults.Line("text after a quoted field");
  }
  return fields;
}

// Row first, then column: A2 comes before B1.
bool RowMajorBefore(const WellPosition& a, const WellPosition& b) {
  return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column;
}

void SortRowMajor(std::vector<WellPosition>& wells) {
  std::sort(wells.begin(), wells.end(), RowMajorBefore);
}

bool IsSkipped(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  // A '#' after leading blanks also marks a comment line.
  return trimmed.empty() || trimmed.front() == '#';
}

void CheckHeader(std::string_view line, const Faults& faults) {
  const std::string expected = std::string("the header must be \"") + kPlateLayoutHeader + "\"";
  std::vector<std::string> fields;
  // Any split fault in the header is reported as the header message, not as a quote fault.
  try {
    fields = SplitFields(line, faults);
  } catch (const std::runtime_error&) {
    faults.Line(expected);
  }
  if (fields.size() != kHeaderWords.size()) faults.Line(expected);
  for (size_t i = 0; i < fields.size(); ++i)
    if (Lower(fields[i]) != kHeaderWords[i]) faults.Line(expected);
}

// Builds the layout from the map's lines, one at a time.
class LayoutBuilder {
 public:
  LayoutBuilder(Faults& faults, std::optional<PlateSize> size) : faults_(faults), size_(size) {}

  // Example: a line with 3 fields gives "3 fields; a line holds 4 (...)"; a line with one field
  // gives "1 field".
  void AddLine(std::string_view line, size_t lineNumber) {
    const std::vector<std::string> fields = SplitFields(line, faults_);
    if (fields.size() != kHeaderWords.size())
      faults_.Line(std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
                   "; a line holds 4 (" + kPlateLayoutHeader + ")");
    AddFields(fields, lineNumber);
  }

  // fields: well, type, name, dose.
  void AddFields(const std::vector<std::string>& fields, size_t lineNumber) {
    Faults& faults = faults_;
    // The raw fields are recorded before any check runs.
    layout_.SourceRows.push_back({lineNumber, fields});
    const std::string& wellText = fields[0];
    const std::string& typeText = fields[1];
    const std::string name(Trim(fields[2]));
    const std::string& doseText = fields[3];

    const std::optional<WellNameParts> well = ReadWellName(wellText);
    if (!well) faults.Line("\"" + Shown(wellText) + "\" is not a well");
    // Line never returns, so well holds a value here; from here on, messages name this well.
    faults.AtWell(well->Name);
    const WellPosition position = well->Position;
    // Without a given size, every well of the largest plate is accepted.
    const PlateSize bound = size_.value_or(PlateSize{kMaxPlateRows, kMaxPlateColumns});
    if (position.Row < 1 || position.Row > bound.Rows || position.Column < 1 ||
        position.Column > bound.Columns)
      faults.Line(OutsidePlateFault(bound.Rows, bound.Columns));
    // Positions are 1-based, and the bound check above keeps the indices inside the array.
    size_t& firstLine = firstLines_[position.Row - 1][position.Column - 1];
    // Line numbers start at 1, so 0 never stands for a real line.
    if (firstLine != 0)
      faults.Line("listed twice (first on line " + std::to_string(firstLine) + ")");
    firstLine = lineNumber;
    // Every listed well counts, empty ones too: an empty well at P24 alone makes the plate 16 ×
    // 24.
    lastRow_ = std::max(lastRow_, position.Row);
    lastColumn_ = std::max(lastColumn_, position.Column);

    const auto type = std::find(kTypeWords.begin(), kTypeWords.end(), Lower(typeText));
    if (type == kTypeWords.end())
      faults.Line("unknown type \"" + Shown(typeText) + "\" (cells, medium, compound or empty)");
    // The matched word's index selects the type.
    switch (static_cast<WellType>(type - kTypeWords.begin())) {
      case WellType::Cells:
        CheckNoCompound("a cells well", name, doseText, faults);
        layout_.CellsWells.push_back(position);
        break;
      case WellType::Medium:
        CheckNoCompound("a medium well", name, doseText, faults);
        layout_.MediumWells.push_back(position);
        break;
      case WellType::Empty:
        CheckNoCompound("an empty well", name, doseText, faults);
        break;
      case WellType::Compound:
        AddCompoundWell(position, name, doseText, lineNumber, faults);
        break;
    }
  }

  // The checks run in this order and the first that fails throws: cells, medium, compound, then
  // each compound's dose count.
  PlateLayout Finish() {
    if (layout_.CellsWells.empty()) faults_.File(NoWellOfTypeFault("cells"));
    if (layout_.MediumWells.empty()) faults_.File(NoWellOfTypeFault("medium"));
    if (layout_.Compounds.empty()) faults_.File(NoWellOfTypeFault("compound"));
    for (const CompoundLayout& compound : layout_.Compounds)
      if (const auto fault = DoseCountFault(compound.Name, compound.Doses.size()))
        faults_.File(*fault);
    // A given size wins over the size derived from the highest listed row and column.
    const PlateSize size = size_.value_or(SmallestPlateHolding(lastRow_, lastColumn_));
    layout_.Rows = size.Rows;
    layout_.Columns = size.Columns;
    SortRowMajor(layout_.CellsWells);
    SortRowMajor(layout_.MediumWells);
    for (CompoundLayout& compound : layout_.Compounds) {
      // Highest dose first, e.g. 100, 10, 1.
      std::sort(
          compound.Doses.begin(), compound.Doses.end(),
          [](const DoseGroup& a, const DoseGroup& b) { return a.Concentration > b.Concentration; });
      for (DoseGroup& group : compound.Doses) SortRowMajor(group.Wells);
    }
    // layout_ is moved out, so the builder is spent after this call.
    return std::move(layout_);
  }

 private:
  static void CheckNoCompound(const char* well, const std::string& name,
                              const std::string& doseText, const Faults& faults) {
    if (const auto fault = NoCompoundFault(well, name, doseText)) faults.Line(*fault);
  }

  // The compound a line adds to. A name seen again after other compounds'
  // lines joins its compound, as a map listed in plate order needs; since a
  // block copied for a new compound and not renamed would join it too, the
  // run says so. Names that differ only in case would pass for two compounds.
  std::vector<CompoundLayout>::iterator CompoundOfLine(const std::string& name, size_t lineNumber,
                                                       const Faults& faults) {
    // A linear scan that matches names case-insensitively; a match that differs from the stored
    // name in case is refused at once.
    for (size_t i = 0; i < layout_.Compounds.size(); ++i) {
      const CompoundLayout& known = layout_.Compounds[i];
      if (!SameNameIgnoringCase(known.Name, name)) continue;
      if (known.Name != name) faults.Line(CaseClashFault(name, known.Name, firstCompoundLines_[i]));
      if (lastCompound_ != i && !noted_[i]) {
        noted_[i] = true;
        layout_.Notes.push_back(faults.Where() + ": more wells of compound \"" + name +
                                "\" (first on line " + std::to_string(firstCompoundLines_[i]) +
                                ") after other compounds' lines; they join its dose groups");
      }
      lastCompound_ = i;
      return layout_.Compounds.begin() + static_cast<std::ptrdiff_t>(i);
    }
    CompoundLayout added;
    added.Name = name;
    layout_.Compounds.push_back(std::move(added));
    firstCompoundLines_.push_back(lineNumber);
    noted_.push_back(false);
    // The new compound counts as the last one, so its own following lines add no note.
    lastCompound_ = layout_.Compounds.size() - 1;
    return std::prev(layout_.Compounds.end());
  }

  void AddCompoundWell(const WellPosition& position, const std::string& name,
                       const std::string& doseText, size_t lineNumber, const Faults& faults) {
    // Holds either the dose or the fault text to throw.
    const std::variant<Extended, std::string> read = CompoundWellDose(name, doseText);
    if (const auto* fault = std::get_if<std::string>(&read)) faults.Line(*fault);
    const Extended dose = std::get<Extended>(read);

    const auto compound = CompoundOfLine(name, lineNumber, faults);
    // Doses are matched by value, so "10" and "1e1" join one group.
    auto group = std::find_if(compound->Doses.begin(), compound->Doses.end(),
                              [&](const DoseGroup& known) { return known.Concentration == dose; });
    if (group == compound->Doses.end()) {
      // Checked only when a new dose would be added, so an existing dose's wells are never refused
      // by this limit.
      if (compound->Doses.size() >= static_cast<size_t>(kMaxDosesPerCompound))
        faults.Line(TooManyDosesFault(name));
      DoseGroup added;
      added.Concentration = dose;
      compound->Doses.push_back(std::move(added));
      group = std::prev(compound->Doses.end());
    }
    // The dose group already holds the most wells allowed, so one more is refused.
    if (group->Wells.size() >= static_cast<size_t>(kMaxWellsPerDose))
      faults.Line(TooManyWellsFault(name, doseText));
    group->Wells.push_back(position);
  }

  Faults& faults_;
  std::optional<PlateSize> size_;
  PlateLayout layout_;
  std::vector<size_t> firstCompoundLines_;  // of each compound, in its order
  std::vector<bool> noted_;                 // a compound whose lines are apart
  // Index of the compound of the latest compound line; cells, medium and empty lines leave it
  // unchanged, so they never part a compound's lines.
  size_t lastCompound_ = 0;
  // The line each well was listed on, 0 while it was not.
  std::array<std::array<size_t, kMaxPlateColumns>, kMaxPlateRows> firstLines_{};
  int lastRow_ = 0;
  int lastColumn_ = 0;
};

}  // namespace

// Line numbers in messages are 1-based. Skipped lines do not move Faults, and AtLine is called
// before the header check so header faults carry their line.
PlateLayout ParsePlateLayout(const TextLines& lines, const std::string& name,
                             std::optional<PlateSize> size) {
  Faults faults(name);
  LayoutBuilder builder(faults, size);
  bool headerSeen = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (i == 0 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
      line.remove_prefix(kByteOrderMark.size());
    if (IsSkipped(line)) continue;
    faults.AtLine(i + 1);
    if (!headerSeen) {
      CheckHeader(line, faults);
      headerSeen = true;
      continue;
    }
    builder.AddLine(line, i + 1);
  }
  // Reached when the file is empty or holds only blank and comment lines.
  if (!headerSeen) faults.File(std::string("no header \"") + kPlateLayoutHeader + "\"");
  return builder.Finish();
}

// Example: last row 9, last column 5 does not fit the small plate but fits the second, giving 16 ×
// 24.
PlateSize SmallestPlateHolding(int lastRow, int lastColumn) {
  if (lastRow <= kPlateRows && lastColumn <= kPlateColumns) return {kPlateRows, kPlateColumns};
  if (lastRow <= 16 && lastColumn <= 24) return {16, 24};
  return {kMaxPlateRows, kMaxPlateColumns};
}

// Members are built in declaration order: Fault refers to File and Layout refers to Fault, so this
// order must hold.
struct PlateLayoutLines::Builder {
  Builder(std::string file, std::optional<PlateSize> size)
      : File(std::move(file)), Fault(File), Layout(Fault, size) {}
  std::string File;
  Faults Fault;
  LayoutBuilder Layout;
};

PlateLayoutLines::PlateLayoutLines(std::string name, std::optional<PlateSize> size)
    : builder_(std::make_unique<Builder>(std::move(name), size)) {}
PlateLayoutLines::~PlateLayoutLines() = default;
// A move hands over the unique_ptr, so the Builder stays at its address and the references inside
// it stay valid.
PlateLayoutLines::PlateLayoutLines(PlateLayoutLines&&) noexcept = default;
PlateLayoutLines& PlateLayoutLines::operator=(PlateLayoutLines&&) noexcept = default;

// fields must hold at least four entries, since AddFields reads indices 0 to 3 without counting
// them. The line is set first so faults carry the caller's line number.
void PlateLayoutLines::Add(size_t lineNumber, const std::vector<std::string>& fields) {
  builder_->Fault.AtLine(lineNumber);
  builder_->Layout.AddFields(fields, lineNumber);
}

PlateLayout PlateLayoutLines::Finish() { return builder_->Layout.Finish(); }

PlateLayout ReadPlateLayoutFile(const std::string& path, std::optional<PlateSize> size) {
  // Latin-1 re-encoding would make every name valid UTF-8 and hide the bytes.
  return ParsePlateLayout(ReadPlateFileText(path, InvalidUtf8::Keep).Lines, path, size);
}

}  // namespace milvastrin
