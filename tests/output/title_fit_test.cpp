#include "output/title_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace milvastrin {
namespace {

// One unit a character, whatever its bytes.
int Characters(const std::string& text) {
  int count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

TEST(FitNamedTitle, TheNameGivesWayAndTheResultsStayWhole) {
  const std::vector<std::string> results{"; IC50: 1234567.00", "; IC50: 1.23E6"};
  const struct Case {
    const char* name;
    int width;
    const char* expected;
  } cases[] = {
      {"Cisplatin", 27, "Cisplatin; IC50: 1234567.00"},  // fits: as it is
      {"Cisplatin", 26, "Cisplat…; IC50: 1234567.00"},
      {"Cisplatin", 20, "C…; IC50: 1234567.00"},
      {"Cisplatin", 19, "…; IC50: 1234567.00"},
      // No room left for the fixed value: the next writing, with the name
      // whole when it fits.
      {"Cis", 18, "Cis; IC50: 1.23E6"},
      {"Cisplatin", 18, "Cis…; IC50: 1.23E6"},
      // Not even the shortest fits: the results run over rather than go.
      {"Cisplatin", 5, "…; IC50: 1.23E6"},
      {"éééé", 17, "éé…; IC50: 1.23E6"},  // whole characters only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.width));
    EXPECT_EQ(FitNamedTitle(c.name, results, c.width, Characters), c.expected);
  }
}

TEST(ValueTextsShortening, LongestValuesTurnToENotationOneByOne) {
  const Extended values[] = {12.3456L, 1e20L, 2.5e12L};
  const std::vector<std::vector<std::string>> expected{
      {"12.35", "100000000000000000000.00", "2500000000000.00"},
      {"12.35", "1.00E20", "2500000000000.00"},
      {"12.35", "1.00E20", "2.50E12"},
      // 12.35 is shorter than 1.23E1: no further writing.
  };
  EXPECT_EQ(ValueTextsShortening(values, 2), expected);
}

}  // namespace
}  // namespace milvastrin
