#pragma once
// Where two JSON values differ, leaf by leaf, named by their path
// ("compounds[0].ic50"): for checks that a value a file holds is the one
// the program would write.

#include <cstddef>
#include <string>
#include <vector>

#include "import/json_value.h"

namespace milvastrin {

struct JsonDifference {
  std::string Path;  // "compounds[0].ic50"; "" for the values themselves
  std::string Held;  // the first value's text there ("2.5", "\"x\"", "null", "missing")
  std::string Expected;
};

// The places where held differs from expected, in document order: a member
// or item on one side only, another kind of value, or another number,
// string or truth value. Numbers are equal when their doubles are.
std::vector<JsonDifference> JsonDifferences(const JsonValue& held, const JsonValue& expected,
                                            const std::string& path = "");

}  // namespace milvastrin
