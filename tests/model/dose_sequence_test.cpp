#include "model/dose_sequence.h"

#include <gtest/gtest.h>

namespace milvastrin {
namespace {

struct DoseCase {
  const char* text;
  std::array<Extended, 4> doses;
};

TEST(ParseDoseSequence, FourDosesHighestFirst) {
  const DoseCase cases[] = {
      {"1000; 100; 10; 1", {1000, 100, 10, 1}},
      {"0.001; 0.0001; 0.00001; 0.000001", {0.001L, 0.0001L, 0.00001L, 0.000001L}},
      {"  1000 ;;  100;  ; 10 ;1 ", {1000, 100, 10, 1}},  // runs of separators count once
      {";1000;100;10;1", {1000, 100, 10, 1}},
      {"1000 100 10 1", {1000, 100, 10, 1}},
      {"100; 10; 1; 0.1; 0.01", {100, 10, 1, 0.1L}},  // a fifth word is ignored
      {".5; 5.; 5e-1; 1E1", {0.5L, 5, 0.5L, 10}},
  };
  for (const DoseCase& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedDoses parsed = ParseDoseSequence(c.text);
    EXPECT_FALSE(parsed.BadWord.has_value());
    EXPECT_EQ(parsed.Doses, c.doses);
  }
}

TEST(ParseDoseSequence, ReportsTheFirstBadWord) {
  const struct {
    const char* text;
    const char* badWord;
  } cases[] = {
      {"1000; 100; ten; 1", "ten"},
      {"1000; 100,5; x; 1", "100,5"},  // a comma is no decimal separator
      {"1000; 100; 10", ""},           // a missing word
      {"", ""},
      {";;;", ""},
      {"1000;\t;10;1", "\t"},  // a tab is part of a word, not a separator
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDoseSequence(c.text).BadWord, std::optional<std::string>(c.badWord));
  }
}

}  // namespace
}  // namespace milvastrin
