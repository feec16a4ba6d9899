#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/analysis_file_json.h"
#include "runs/analysis_audit.h"

namespace milvastrin {
namespace {

bool Mentions(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// A saved analysis with a time-zero plate reproduces from the readings it
// saved, and its growth numbers are checked like the IC50.
TEST(GrowthAudit, TheSavedTimeZeroReadingsReproduceTheGrowthNumbers) {
  AnalysisFile file = ReadAnalysisFile(std::string(MILVASTRIN_SOURCE_DIR) +
                                       "/tests/output/data/growth_time_zero.mva");
  ASSERT_TRUE(file.TimeZero);
  ASSERT_TRUE(file.Results);
  ASSERT_TRUE(file.Results->Growth.size() > 1 && file.Results->Growth[1]);
  EXPECT_EQ(SavedResultDifferences(file), std::vector<std::string>{});

  // A higher time-zero control of cells moves Tz and every growth number.
  AnalysisFile changed = file;
  for (size_t column = 0; column < 9; ++column) {
    changed.TimeZero->Plate.Absorbances[7][column] = 0.5;
    changed.TimeZero->Plate.WellTexts[7][column] = "0.5";
  }
  const std::vector<std::string> differences = SavedResultDifferences(changed);
  EXPECT_TRUE(Mentions(differences, "B Cytotoxic: tz saved")) << differences.size();
  EXPECT_TRUE(Mentions(differences, "B Cytotoxic: gi50 saved"));
  EXPECT_FALSE(Mentions(differences, "ic50 saved")) << "the IC50 does not use time zero";

  // Without its time-zero plate the saved growth numbers cannot be reproduced.
  changed = file;
  changed.TimeZero.reset();
  EXPECT_TRUE(Mentions(SavedResultDifferences(changed), "A Cytostatic: no growth numbers now"));
}

}  // namespace
}  // namespace milvastrin
