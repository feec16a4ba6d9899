#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/analysis_file_json.h"
#include "runs/analysis_audit.h"

namespace milvastrin {
namespace {

const std::string kFixture =
    std::string(MILVASTRIN_SOURCE_DIR) + "/tests/output/data/map_growth_hill4.mva";

// A saved plate-map analysis (two compounds at nine doses in triplicate, a
// time-zero plate, the four-parameter curve) reads back whole, holds its map,
// and reproduces its results from its own saved inputs.
TEST(MapAudit, ASavedMapReadsBackAndReproduces) {
  const AnalysisFile file = ReadAnalysisFile(kFixture);
  // Written again and read back, it writes the same text.
  const std::string written = AnalysisFileToJson(file);
  EXPECT_EQ(AnalysisFileToJson(AnalysisFileFromJson(written)), written);
  ASSERT_TRUE(file.Layout);
  EXPECT_EQ(file.FormatVersion, 2);
  EXPECT_EQ(file.LayoutName, "examples/growth96_9doses_triplicate.map.csv");
  ASSERT_EQ(file.Layout->Compounds.size(), 2u);
  EXPECT_EQ(file.Layout->Compounds[0].Doses.size(), 9u);
  ASSERT_TRUE(file.Results);
  ASSERT_EQ(file.Results->Records.size(), 2u);
  EXPECT_EQ(file.Results->Records[1].Points.size(), 27u);
  EXPECT_TRUE(file.Results->Records[0].Hill4.Fitted);
  ASSERT_EQ(file.Results->Growth.size(), 2u);
  EXPECT_EQ(SavedResultDifferences(file), std::vector<std::string>{});

  // The results were made from the map's lines: a dose changed there since
  // is named as its first map line, and the file is refused.
  AnalysisFile moved = file;
  std::vector<MapRow>& rows = moved.Layout->SourceRows;
  for (MapRow& row : rows)
    if (row.Fields[1] == "compound" && row.Fields[3] == "100") row.Fields[3] = "99";
  try {
    AnalysisFileFromJson(AnalysisFileToJson(moved));
    ADD_FAILURE() << "a file whose map no longer gives its results was read";
  } catch (const AnalysisFileError& e) {
    EXPECT_NE(std::string(e.what()).find("layout.rows[16] (map line 22, well A2) and 2 more map "
                                         "lines give " +
                                         file.Results->Records[0].Name +
                                         " a dose of 99 that its saved results do not have"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace milvastrin
