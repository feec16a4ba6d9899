/*
 * Builds titles that are a name followed by result text, fitted to a width. ValueTextsShortening
 * returns variants of the value texts, each switching the next-longest value to E notation while
 * that shortens it. FitNamedTitle takes such shortening endings, picks the first that leaves room
 * for an ellipsis, and trims the name from its end by whole UTF-8 characters until the title fits,
 * as judged by the caller's measure.
 */
#include "output/title_fit.h"

#include <algorithm>
#include <numeric>

#include "model/number_format.h"

namespace milvastrin {
namespace {

const std::string kEllipsis = "…";

// Before the last whole UTF-8 character of text.
size_t LastCharacterStart(const std::string& text) {
  // text must not be empty, or size() - 1 wraps; the loop steps back over continuation bytes
  // (10xxxxxx) to the lead byte, so for "ab" plus a two-byte character it returns 2.
  size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace

std::vector<std::vector<std::string>> ValueTextsShortening(std::span<const Extended> values,
                                                           int digits) {
  std::vector<std::string> texts;
  for (const Extended value : values) texts.push_back(FormatFixed(value, digits));
  std::vector<size_t> longestFirst(values.size());
  std::iota(longestFirst.begin(), longestFirst.end(), size_t{0});
  // Stable, so values whose texts are equally long keep their original order.
  std::stable_sort(longestFirst.begin(), longestFirst.end(),
                   [&texts](size_t a, size_t b) { return texts[a].size() > texts[b].size(); });
  std::vector<std::vector<std::string>> variants{texts};
  for (const size_t i : longestFirst) {
    std::string scientific = FormatScientific(values[i], digits);
    // Stops at the first value whose E notation is not shorter, since the ones after it have fixed
    // texts no longer than its own.
    if (scientific.size() >= texts[i].size()) break;
    texts[i] = std::move(scientific);
    variants.push_back(texts);
  }
  return variants;
}

std::string FitNamedTitle(const std::string& name, std::span<const std::string> results,
                          int maxWidth, const TextWidthMeasure& measure) {
  if (results.empty()) return name;
  if (measure(name + results.front()) <= maxWidth) return name + results.front();
  // The first ending that fits after the ellipsis alone; when none does, the last and shortest is
  // used.
  const auto fitting = std::find_if(results.begin(), results.end(), [&](const std::string& r) {
    return measure(kEllipsis + r) <= maxWidth;
  });
  const std::string& chosen = fitting != results.end() ? *fitting : results.back();
  if (measure(name + chosen) <= maxWidth) return name + chosen;
  std::string kept = name;
  // If the whole name is trimmed away, the result is the ellipsis and the ending even if that
  // still exceeds maxWidth.
  while (!kept.empty()) {
    kept.erase(LastCharacterStart(kept));
    if (measure(kept + kEllipsis + chosen) <= maxWidth) break;
  }
  return kept + kEllipsis + chosen;
}

}  // namespace milvastrin
