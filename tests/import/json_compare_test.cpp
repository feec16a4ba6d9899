/*
 * Tests JsonDifferences by turning each difference it reports into one "path: held / expected"
 * line, with paths rooted at "run". The lines are then compared, in order, with the lines each
 * case expects.
 */
#include "import/json_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace milvastrin {
namespace {

std::vector<std::string> Lines(const char* held, const char* expected) {
  std::vector<std::string> lines;
  for (const JsonDifference& d : JsonDifferences(ParseJson(held), ParseJson(expected), "run"))
    lines.push_back(d.Path + ": " + d.Held + " / " + d.Expected);
  return lines;
}

TEST(JsonDifferences, NameEachLeafThatDiffersByItsPath) {
  struct Case {
    const char* name;
    const char* held;
    const char* expected;
    std::vector<std::string> lines;
  };
  // Member order does not count. Numbers print with 17 significant digits, so doubles one unit
  // apart show as different. A member found on one side only shows as "missing", and members held
  // only on the held side come before those found only on the expected side. Arrays of unequal
  // length, or an object against an array, give a single line that names the sizes or the kinds.
  const Case cases[] = {
      {"equal, members in another order",
       R"({"a": [1, 2.5, null], "b": {"c": "x", "d": true}})",
       R"({"b": {"d": true, "c": "x"}, "a": [1, 2.5, null]})",
       {}},
      {"a number one unit off",
       R"({"c": [{"ic50": 2.5316}]})",
       R"({"c": [{"ic50": 2.5316000000000005}]})",
       {"run.c[0].ic50: 2.5316000000000001 / 2.5316000000000005"}},
      {"texts, truth values and kinds",
       R"({"t": "a", "u": false, "k": 1})",
       R"({"t": "b", "u": true, "k": null})",
       {"run.t: \"a\" / \"b\"", "run.u: false / true", "run.k: 1 / null"}},
      {"members on one side only",
       R"({"a": 1, "old": 2})",
       R"({"a": 1, "new": 3})",
       {"run.old: 2 / missing", "run.new: missing / 3"}},
      {"arrays of other sizes are not compared item by item",
       R"({"w": [1, 2, 3]})",
       R"({"w": [1, 5]})",
       {"run.w: 3 entries / 2 entries"}},
      {"an object against an array",
       R"({"o": {"x": 1}})",
       R"({"o": [1]})",
       {"run.o: an object / 1 entries"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lines(c.held, c.expected), c.lines);
  }
}

}  // namespace
}  // namespace milvastrin
