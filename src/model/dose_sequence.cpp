/*
 * Reads the four doses of a dose text word by word, stopping at the first word that ParseDecimal
 * refuses.
 */
#include "model/dose_sequence.h"

#include "model/number_format.h"

namespace milvastrin {

ParsedDoses ParseDoseSequence(std::string_view text) {
  const auto isSeparator = [](char c) { return c == ';' || c == ' '; };
  ParsedDoses parsed;
  size_t pos = 0;
  for (Extended& dose : parsed.Doses) {
    while (pos < text.size() && isSeparator(text[pos])) ++pos;
    const size_t start = pos;
    while (pos < text.size() && !isSeparator(text[pos])) ++pos;
    // Past the end of the text the word is empty, which is how a short sequence ends with an empty
    // BadWord.
    const std::string_view word = text.substr(start, pos - start);
    const std::optional<Extended> value = ParseDecimal(word);
    if (!value) {
      parsed.BadWord = std::string(word);
      return parsed;
    }
    dose = *value;
  }
  return parsed;
}

}  // namespace milvastrin
