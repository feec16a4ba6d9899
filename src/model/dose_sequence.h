#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/extended.h"

namespace milvastrin {

// The four doses of a dose sequence text ("1000; 100; 10; 1"): words separated
// by runs of ';' and ' ', read with '.' as the decimal separator. Words after
// the fourth are ignored.
struct ParsedDoses {
  std::array<Extended, 4> Doses{};
  // The first word that is not a number; empty when the text has fewer than
  // four words.
  std::optional<std::string> BadWord;
};

ParsedDoses ParseDoseSequence(std::string_view text);

}  // namespace milvastrin
