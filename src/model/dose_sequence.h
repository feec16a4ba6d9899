#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/extended.h"

namespace milvastrin {

// The four doses of a dose sequence text ("1000; 100; 10; 1"): words separated
// by runs of ';' and ' ', read with '.' as the decimal separator.
struct ParsedDoses {
  std::array<Extended, 4> Doses{};
  std::optional<std::string> BadWord;  // set when a word is missing or not a number
};

ParsedDoses ParseDoseSequence(std::string_view text);

}  // namespace milvastrin
