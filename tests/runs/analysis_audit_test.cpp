/*
 * Tests SavedResultDifferences, which reruns the saved inputs with the saved seed. An exact save
 * must reproduce with no differences, each altered number must be listed once, and a file without
 * results must yield none.
 */
#include "runs/analysis_audit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/json_writer.h"
#include "output/analysis_file_json.h"
#include "runs/command_line.h"
#include "runs/plate_source.h"

namespace milvastrin {
namespace {

// The window's check of an opened analysis: the saved inputs run again with
// the saved seed, through the audit of "milvastrin-cli FILE.mva".
TEST(SavedResultDifferences, ListEachNumberThatNoLongerReproduces) {
  const RunOptions options = ParseCommandLine(
      {std::string(MILVASTRIN_SOURCE_DIR) + "/examples/genesis_export.txt", "--control", "H",
       "--compound", "A=Cisplatin@100; 10; 1; 0.1", "--method", "nonlinear", "--seed", "5"});
  const PlateRun run = ExecuteRun(options, LoadPlateFile(options), 1);
  ASSERT_TRUE(run.Completed());
  // Going through JSON and back means the compared numbers are the ones a reopened file holds.
  AnalysisFile file = AnalysisFileFromJson(
      AnalysisFileToJson(MakeAnalysisFile(SourceOf(run.Source), AsReadOf(run.Source), run.State,
                                          TestInfo{}, &run.Output, run.Messages)));
  EXPECT_EQ(SavedResultDifferences(file), std::vector<std::string>{});

  const Extended ic50 = file.Results->Records[0].IC50;
  // Two altered fields give two lines in this order; the IC50 line shows both values as JsonNumber
  // formats them.
  file.Results->Records[0].IC50 = 2 * ic50;
  file.Results->Records[0].CIHigh += 1;
  const std::vector<std::string> differences = SavedResultDifferences(file);
  ASSERT_EQ(differences.size(), 2u);
  EXPECT_EQ(differences[0],
            "A Cisplatin: ic50 saved " + JsonNumber(2 * ic50) + ", now " + JsonNumber(ic50));
  EXPECT_EQ(differences[1].rfind("A Cisplatin: ci_high saved ", 0), 0u) << differences[1];

  // Without saved results there is nothing to compare, so the list is empty.
  file.Results.reset();
  EXPECT_TRUE(SavedResultDifferences(file).empty());
}

}  // namespace
}  // namespace milvastrin
