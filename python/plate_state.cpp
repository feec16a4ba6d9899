/*
 * Turns a loaded plate into a flat list of texts and back. The list holds, in order, a tag, the
 * file's path texts, the import kind, name, size, three optional import texts and the reading
 * settings, then one absorbance per well. StateReader consumes the texts strictly in the order
 * PlateStateTexts writes them. Any missing, malformed, out-of-range or extra text throws
 * std::invalid_argument. Both sides must therefore change together.
 */
#include "python/plate_state.h"

#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace milvastrin {

namespace {

// A list whose first text is anything else is rejected.
constexpr const char* kStateTag = "milvastrin-plate-1";

// Printing with max_digits10 digits makes strtold read back the same Extended value.
std::string Exact(Extended value) {
  std::ostringstream text;
  text.precision(std::numeric_limits<Extended>::max_digits10);
  text << value;
  return text.str();
}

// A leading "1" marks a present text and "0" an absent one, so "ABC" becomes "1ABC", and a present
// empty text ("1") stays distinct from an absent one ("0").
std::string Optional(const std::optional<std::string>& text) { return text ? "1" + *text : "0"; }

// Reads the texts in the order PlateStateTexts wrote them.
class StateReader {
 public:
  explicit StateReader(const std::vector<std::string>& texts) : texts_(texts) {}
  const std::string& Next() {
    if (next_ >= texts_.size()) throw std::invalid_argument("not a plate's state");
    return texts_[next_++];
  }
  // The whole text must be a base-10 integer within [low, high]; "", "7x" and, for Number(1, 50),
  // "51" all throw.
  int Number(int low, int high) {
    const std::string& text = Next();
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high)
      throw std::invalid_argument("not a plate's state");
    return static_cast<int>(value);
  }
  // Trailing characters make the text invalid, as with Number.
  Extended Value() {
    const std::string& text = Next();
    char* end = nullptr;
    const Extended value = std::strtold(text.c_str(), &end);
    if (text.empty() || *end != '\0') throw std::invalid_argument("not a plate's state");
    return value;
  }
  std::optional<std::string> OptionalText() {
    const std::string& text = Next();
    if (text.empty() || (text[0] != '0' && text[0] != '1'))
      throw std::invalid_argument("not a plate's state");
    return text[0] == '1' ? std::optional<std::string>(text.substr(1)) : std::nullopt;
  }
  bool AtEnd() const { return next_ == texts_.size(); }

 private:
  // Held by reference, so the reader must not outlive the vector it was given.
  const std::vector<std::string>& texts_;
  size_t next_ = 0;
};

}  // namespace

std::vector<std::string> PlateStateTexts(const LoadedPlate& loaded) {
  const Plate& plate = loaded.plate;
  std::vector<std::string> texts{kStateTag,
                                 loaded.path,
                                 loaded.absolutePath,
                                 loaded.sha256,
                                 loaded.modificationTime,
                                 std::to_string(static_cast<int>(loaded.kind)),
                                 plate.LoadedFileName,
                                 std::to_string(plate.Rows),
                                 std::to_string(plate.Columns),
                                 Optional(loaded.import.TestName),
                                 Optional(loaded.import.WaveLength),
                                 Optional(loaded.import.Comments),
                                 std::to_string(loaded.reading.CsvLine),
                                 std::to_string(loaded.reading.CsvStart),
                                 std::string(1, loaded.reading.CsvDelimiter),
                                 loaded.reading.ReferenceStart
                                     ? std::to_string(*loaded.reading.ReferenceStart)
                                     : std::string("0")};
  // Wells follow the 16 header texts row by row from (1, 1), so an 8×12 plate gives 112 texts in
  // all.
  for (int r = 1; r <= plate.Rows; ++r)
    for (int c = 1; c <= plate.Columns; ++c) texts.push_back(Exact(plate.At(r, c).Absorbance));
  return texts;
}

LoadedPlate PlateFromStateTexts(const std::vector<std::string>& texts) {
  StateReader reader(texts);
  if (reader.Next() != kStateTag) throw std::invalid_argument("not a plate's state");
  LoadedPlate loaded;
  loaded.path = reader.Next();
  loaded.absolutePath = reader.Next();
  loaded.sha256 = reader.Next();
  loaded.modificationTime = reader.Next();
  // Only kinds 0 to 2 are accepted before the cast.
  loaded.kind = static_cast<ImportKind>(reader.Number(0, 2));
  loaded.import.Kind = loaded.kind;
  loaded.import.HasPlate = true;
  Plate& plate = loaded.plate;
  plate.LoadedFileName = reader.Next();
  // These bounds also keep the well loop and the import arrays within the plate's limits.
  plate.Rows = reader.Number(1, kMaxPlateRows);
  plate.Columns = reader.Number(1, kMaxPlateColumns);
  loaded.import.Rows = plate.Rows;
  loaded.import.Columns = plate.Columns;
  loaded.import.TestName = reader.OptionalText();
  loaded.import.WaveLength = reader.OptionalText();
  loaded.import.Comments = reader.OptionalText();
  loaded.reading.CsvLine = reader.Number(1, std::numeric_limits<int>::max());
  // An absent reference start was written as "0", which restores it as unset.
  loaded.reading.CsvStart = reader.Number(1, 50);
  const std::string& delimiter = reader.Next();
  if (delimiter.size() != 1) throw std::invalid_argument("not a plate's state");
  loaded.reading.CsvDelimiter = delimiter[0];
  if (const int start = reader.Number(0, 50); start > 0) loaded.reading.ReferenceStart = start;
  loaded.reading.Size = {plate.Rows, plate.Columns};
  for (int r = 1; r <= plate.Rows; ++r)
    for (int c = 1; c <= plate.Columns; ++c) {
      const Extended value = reader.Value();
      plate.At(r, c).Absorbance = value;
      // The import arrays are zero-based while At is one-based. The well texts are rebuilt from
      // the numbers rather than taken from the file's own text.
      loaded.import.Absorbances[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)] = value;
      loaded.import.WellTexts[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)] =
          Exact(value);
    }
  // Texts left over after the last well mean the list was not written for this size.
  if (!reader.AtEnd()) throw std::invalid_argument("not a plate's state");
  return loaded;
}

}  // namespace milvastrin
