/*
 * Turns dilution-series input into doses and assigns them to the wells of a selection.
 * ParseDilutionFactor reads a factor, plain or as a square root. DilutionDoses divides the highest
 * dose down by that factor, and DoseList reads an explicit list. Every dose passes through
 * MapDose, and its error text is returned in the variant's string. FillSeries gives each well the
 * dose of its row or column, picked by Replicates, with one dose per distinct line.
 */
#include "import/dilution_series.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "import/plate_map_rules.h"
#include "model/number_format.h"

namespace milvastrin {
namespace {

// The rows or the columns the selection spans, in order.
std::vector<int> Lines(std::span<const WellPosition> wells, Replicates replicates) {
  // Yields sorted, distinct lines, so the order and repetition of wells do not matter.
  std::vector<int> lines;
  for (const WellPosition& well : wells)
    lines.push_back(replicates == Replicates::AlongColumns ? well.Column : well.Row);
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

size_t SeriesLength(std::span<const WellPosition> wells, Replicates replicates) {
  // Wells in rows 2, 2 and 5 give a length of 2.
  return Lines(wells, replicates).size();
}

std::optional<Extended> ParseDilutionFactor(std::string_view text) {
  text = Trimmed(text);
  bool root = false;
  // Accepts "sqrt(x)" or "√(x)" (UTF-8 √); "sqrt(4)" gives 2.
  for (const std::string_view prefix : {"sqrt(", "\u221A("}) {
    if (text.starts_with(prefix) && text.ends_with(")")) {
      text = text.substr(prefix.size(), text.size() - prefix.size() - 1);
      root = true;
    }
  }
  // A bare leading √ with no parentheses also takes the root.
  if (!root && text.starts_with("\u221A")) {
    text.remove_prefix(std::string_view("\u221A").size());
    root = true;
  }
  const std::optional<Extended> value = ParseDecimal(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  const Extended factor = root ? std::sqrt(*value) : *value;
  // The factor must exceed 1; the negated test also rejects NaN, so "1" and "sqrt(1)" fail.
  if (!(factor > 1)) return std::nullopt;
  return factor;
}

std::variant<std::vector<Extended>, std::string> DilutionDoses(std::string_view highest,
                                                               Extended factor, size_t count) {
  const std::variant<Extended, std::string> first = MapDose(Trimmed(highest));
  if (const auto* fault = std::get_if<std::string>(&first)) return *fault;
  std::vector<Extended> doses;
  Extended exact = std::get<Extended>(first);
  for (size_t i = 0; i < count; ++i) {
    // exact keeps the unrounded quotient, so rounding does not build up. Each dose is the parse of
    // its 15-digit text. 100, factor 3, count 3 gives 100, 33.3333333333333, 11.1111111111111.
    if (i > 0) exact /= factor;
    const std::variant<Extended, std::string> dose = MapDose(FormatGeneral(exact, 15));
    if (const auto* fault = std::get_if<std::string>(&dose)) return *fault;
    doses.push_back(std::get<Extended>(dose));
  }
  return doses;
}

std::variant<std::vector<Extended>, std::string> DoseList(std::string_view text) {
  std::vector<Extended> doses;
  size_t pos = 0;
  while (pos < text.size()) {
    // Space, tab, semicolon and comma all separate. Runs of them are skipped by the end > pos
    // test, so "1, 2;;3" gives 1, 2, 3 and empty text gives no doses.
    const size_t end = std::min(text.find_first_of(" \t;,", pos), text.size());
    if (end > pos) {
      const std::variant<Extended, std::string> dose = MapDose(text.substr(pos, end - pos));
      if (const auto* fault = std::get_if<std::string>(&dose)) return *fault;
      doses.push_back(std::get<Extended>(dose));
    }
    pos = end + 1;
  }
  return doses;
}

std::vector<CompoundDose> FillSeries(std::span<const WellPosition> wells, Replicates replicates,
                                     std::span<const Extended> doses) {
  const std::vector<int> lines = Lines(wells, replicates);
  // A single dose goes to every well, however many lines the wells span.
  if (doses.size() == 1) {
    std::vector<CompoundDose> filled;
    for (const WellPosition& well : wells) filled.push_back({well, doses.front()});
    return filled;
  }
  // Otherwise there must be exactly one dose per distinct row or column.
  if (doses.size() != lines.size())
    throw std::runtime_error("the selection spans " + std::to_string(lines.size()) +
                             (replicates == Replicates::AlongColumns ? " columns" : " rows") +
                             ", one for each dose; " + std::to_string(doses.size()) +
                             (doses.size() == 1 ? " dose was" : " doses were") + " given");
  std::vector<CompoundDose> filled;
  for (const WellPosition& well : wells) {
    const int line = replicates == Replicates::AlongColumns ? well.Column : well.Row;
    const auto at = std::lower_bound(lines.begin(), lines.end(), line) - lines.begin();
    filled.push_back({well, doses[static_cast<size_t>(at)]});
  }
  return filled;
}

}  // namespace milvastrin
