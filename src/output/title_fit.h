#pragma once
// Titles of a name followed by its results, fitted to a width: the name gives
// way, the results never do.

#include <span>
#include <string>
#include <vector>

#include "import/text_helpers.h"
#include "model/extended.h"

namespace milvastrin {

// The values in fixed notation with `digits` decimals, then again with the
// longest, the two longest, ... in E notation, as long as that makes them
// shorter: ever shorter ways to write the same values.
std::vector<std::vector<std::string>> ValueTextsShortening(std::span<const Extended> values,
                                                           int digits);

// name + results[0] when it fits maxWidth. Otherwise the leading whole
// characters of the name that fit, "…", and the first of the results (ever
// shorter writings of the same results) that leaves room for at least the
// "…"; the last one if none does.
std::string FitNamedTitle(const std::string& name, std::span<const std::string> results,
                          int maxWidth, const TextWidthMeasure& measure);

}  // namespace milvastrin
