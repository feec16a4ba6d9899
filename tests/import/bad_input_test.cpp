// Whatever bytes a file holds, every reader returns a value: no crash, no
// hang, no runaway memory.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "import/plate_import.h"
#include "import/text_lines.h"

namespace milvastrin {
namespace {

// Holds each reader's result for one input so that a case can check them side by side; only the
// delimited reader can decline, so only its result is optional.
struct Outcome {
  PlateImport genesis;
  PlateImport summary;
  std::optional<PlateImport> delimited;
};

// The detected kind is discarded: detection is called only so that it too meets every input, on
// the first line that SplitLines gives. The summary reader gets at most the first 64 bytes, since
// substr clamps on shorter input, and the whole input for the empty case.
Outcome ReadEveryWay(const std::string& bytes) {
  const TextLines lines = SplitLines(bytes);
  DetectImportKind(lines.front());
  return {ReadGenesisExport(lines), ReadProcedureSummaryExport(lines, bytes.substr(0, 64)),
          ReadDelimitedRows(lines, 0, 2, ' ')};
}

std::string Repeat(const std::string& line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

// Puts the "Raw data values" marker and a header of column numbers 1 to 12 before the rows, so
// that the genesis reader looks for a block.
std::string GenesisWithRows(const std::string& row, int rows) {
  return "Raw data values\n1 2 3 4 5 6 7 8 9 10 11 12\n" + Repeat(row + "\n", rows);
}

TEST(BadInput, ReadersReturnAValue) {
  std::mt19937 random(5);
  // Seed 5 fixes the random bytes, so every run tests the same binary input.
  std::string binary(200'000, '\0');
  for (char& c : binary) c = static_cast<char>(random());

  // Only "rows of 13 words" expects a genesis plate: each of its 8 rows is a row letter and 12
  // values. Rows of 5 or 50 words, and 13-word rows in only 3 rows, must give no plate.
  const struct {
    const char* what;
    std::string bytes;
    bool genesisPlate;
  } cases[] = {
      {"empty", "", false},
      {"NUL bytes", std::string(1000, '\0'), false},
      {"binary", binary, false},
      {"10 MB in one line", std::string(10'000'000, '7'), false},
      {"10 MB row in a block", GenesisWithRows("A " + std::string(10'000'000, '1'), 1), false},
      {"rows of 5 words", GenesisWithRows("A 1 2 3 4", 8), false},
      {"rows of 50 words", GenesisWithRows("A" + Repeat(" 0.5", 49), 8), false},
      {"rows of 13 words", GenesisWithRows("A" + Repeat(" 0.5", 12), 8), true},
      {"fewer than 8 rows", GenesisWithRows("A" + Repeat(" 0.5", 12), 3), false},
      {"only line ends", std::string(100'000, '\n'), false},
      {"markers only", Repeat("Raw data values\nMTT_read:570\nComments:\n", 1000), false},
  };
  // The summary reader must find no plate in any case, including the genesis-shaped ones.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = ReadEveryWay(c.bytes);
    EXPECT_EQ(outcome.genesis.HasPlate, c.genesisPlate);
    EXPECT_FALSE(outcome.summary.HasPlate);
  }
}

TEST(BadInput, DelimitedReaderOnLongAndShortLines) {
  const std::vector<std::string> lines(8, "A" + std::string(5'000'000, ';') + "0.5");
  const std::optional<PlateImport> import = ReadDelimitedRows(lines, 0, 2, ';');
  ASSERT_TRUE(import);
  EXPECT_EQ(import->Absorbances[0][0], 0.5L);
  EXPECT_EQ(import->FailedWells.size(), 8u * 11);
  EXPECT_FALSE(ReadDelimitedRows(std::vector<std::string>(7, "A;1"), 0, 2, ';'));
}

}  // namespace
}  // namespace milvastrin
