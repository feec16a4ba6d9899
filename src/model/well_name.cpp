/*
 * Converts between well positions and names. WellName joins PlateRowName with the column number.
 * ReadWellName turns letters and digits into a position and its canonical name, and ParseWellName
 * adds the plate's bounds.
 */
#include "model/well_name.h"

#include "model/plate_layout.h"

namespace milvastrin {

std::string WellName(const WellPosition& well) {
  return PlateRowName(well.Row) + std::to_string(well.Column);
}

std::string WellRange(int rows, int columns) { return "A1.." + WellName({rows, columns}); }

std::optional<WellNameParts> ReadWellName(std::string_view text) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  size_t letters = 0;
  while (letters < text.size() && letters < 3 && isLetter(text[letters])) ++letters;
  // The loop stops at three so that a third letter is seen and refused, as are text with no
  // letters and letters with no digits after them.
  if (letters == 0 || letters > 2 || letters == text.size()) return std::nullopt;
  std::string_view digits = text.substr(letters);
  for (const char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // Three digits already lie past every plate; more could overflow.
  int column = 1000;
  if (digits.size() <= 3) {
    column = 0;
    for (const char c : digits) column = column * 10 + (c - '0');
  }
  int row = 0;
  std::string name;
  for (const char c : text.substr(0, letters)) {
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    // Letters count in base 26 from 1: "AF" gives 1·26 + 6 = 32, and "b" gives 2.
    row = row * 26 + (upper - 'A' + 1);
    name.push_back(upper);
  }
  return WellNameParts{{row, column}, name + std::string(digits)};
}

std::optional<WellPosition> ParseWellName(std::string_view text, int rows, int columns) {
  const std::optional<WellNameParts> well = ReadWellName(text);
  // At least one letter makes the row at least 1, so only the upper row bound is tested; column 0
  // ("A0") is refused here.
  if (!well || well->Position.Row > rows || well->Position.Column < 1 ||
      well->Position.Column > columns)
    return std::nullopt;
  return well->Position;
}

}  // namespace milvastrin
