/*
 * Tests reading plate files from disk. ReadExport reads a fixture with ReadPlateFileText, uses its
 * first line with DetectImportKind to choose the Genesis or Procedure Summary reader, and passes
 * that reader the remaining lines. Fixtures hold well (r, c) = r + c/100, so a few corner wells
 * prove that the whole block was read in place. A ScopedTimeZone object changes TZ for one block
 * so the file's modification time can be checked in local time, and it restores TZ when the block
 * ends. Further tests cover errors that name the path, empty files and the file label text.
 */
#include "import/plate_file.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/plate_import.h"

namespace milvastrin {
namespace {

const std::string kData = MILVASTRIN_TEST_DATA;
const std::string kExamples = std::string(MILVASTRIN_SOURCE_DIR) + "/examples";

// The fixtures hold well (r, c) = r + c/100.
void ExpectFixturePlate(const PlateImport& import) {
  // ASSERT here leaves only this helper, and streaming Failure shows why a refused fixture has no
  // plate.
  ASSERT_TRUE(import.HasPlate) << import.Failure.value_or("");
  EXPECT_EQ(import.WellTexts[0][0], "1.01");
  EXPECT_EQ(import.WellTexts[7][11], "8.12");
  // Compared exactly with a long double literal, so the parse must give the same value as that
  // literal.
  EXPECT_EQ(import.Absorbances[7][11], 8.12L);
  EXPECT_EQ(import.RowCaptions[7], "H");
  EXPECT_EQ(import.ColumnCaptions[11], "12");
}

// The first line only marks the format, so each reader is given the lines after it; the Procedure
// Summary reader also needs the path to name the test.
PlateImport ReadExport(const std::string& path) {
  const PlateFileText text = ReadPlateFileText(path);
  EXPECT_FALSE(text.Lines.empty());
  const TextLines rest = text.Lines.WithoutFirst();
  switch (DetectImportKind(text.Lines.front())) {
    case ImportKind::GenesisExport:
      return ReadGenesisExport(rest);
    case ImportKind::ProcedureSummaryExport:
      return ReadProcedureSummaryExport(rest, path);
    case ImportKind::DelimitedText:
      break;
  }
  // Reached only for DelimitedText, which has no marker-driven reader: its start line, field
  // position and delimiter are chosen by the caller.
  ADD_FAILURE() << path << " is not an export";
  return {};
}

TEST(PlateFiles, EveryLineEndReadsTheSamePlate) {
  for (const char* name : {"genesis_crlf.txt", "genesis_lone_cr.txt",
                           "genesis_no_final_line_end.txt", "genesis_comments_then_raw_data.txt"}) {
    SCOPED_TRACE(name);
    const PlateImport import = ReadExport(kData + "/" + name);
    ExpectFixturePlate(import);
    // Column 12 is the last field of its line, so a CR kept from a CRLF or lone-CR ending would
    // spoil this text.
    EXPECT_EQ(import.WellTexts[0][11], "1.12");  // no CR left on the last well
  }
}

TEST(PlateFiles, Latin1CommentBecomesUtf8) {
  const PlateImport import = ReadExport(kData + "/genesis_crlf.txt");
  // The comment is stored in a Latin-1 fixture, and the expected bytes are its UTF-8 form.
  EXPECT_EQ(import.Comments, "Cells 5000/\xC2\xB5l, 48 h");
  EXPECT_EQ(import.WaveLength, "540");
}

TEST(PlateFiles, Failures) {
  const struct {
    const char* name;
    const char* failure;
    const char* waveLength;
  } cases[] = {
      // The "Filter 2 620" line after the block is never reached.
      {"genesis_comma_in_value.txt", "well B3: \"2,03\" is an invalid float", "540"},
      {"genesis_seven_row_block.txt", "row H: 0 values; a row holds 12", "540"},
      {"genesis_thirteen_values.txt", "row C: 13 values; a row holds 12", "540"},
      {"genesis_beyond_double.txt", "well E2: \"1e400\" is beyond the range of a double", "540"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PlateImport import = ReadExport(kData + "/" + c.name);
    EXPECT_FALSE(import.HasPlate);
    EXPECT_EQ(import.Failure, c.failure);
    EXPECT_EQ(import.WaveLength, c.waveLength);
    EXPECT_EQ(import.Comments, "Cells 5000/\xC2\xB5l, 48 h");
  }
}

// The second block replaces the first, and the test name is the file name without its folder or
// extension.
TEST(PlateFiles, TwoDataBlocksEndWithTheSecond) {
  const PlateImport import = ReadExport(kData + "/procedure_two_data_blocks.txt");
  ASSERT_TRUE(import.HasPlate);
  EXPECT_EQ(import.WellTexts[0][0], "11.01");
  EXPECT_EQ(import.Absorbances[7][11], 18.12L);
  EXPECT_EQ(import.TestName, "procedure_two_data_blocks");
}

// The three examples hold one plate; every route must read the same numbers.
TEST(Examples, ThreeFormatsOnePlate) {
  const PlateImport genesis = ReadExport(kExamples + "/genesis_export.txt");
  const PlateImport summary = ReadExport(kExamples + "/procedure_summary.txt");
  const PlateFileText csv = ReadPlateFileText(kExamples + "/plate_with_title.csv");
  ASSERT_EQ(DetectImportKind(csv.Lines.front()), ImportKind::DelimitedText);
  const std::optional<PlateImport> delimited = ReadDelimitedRows(csv.Lines, 1, 2, ';');
  ASSERT_TRUE(genesis.HasPlate);
  ASSERT_TRUE(summary.HasPlate);
  ASSERT_TRUE(delimited && delimited->HasPlate);
  EXPECT_TRUE(delimited->FailedWells.empty());
  EXPECT_EQ(genesis.Absorbances, summary.Absorbances);
  EXPECT_EQ(genesis.Absorbances, delimited->Absorbances);
  EXPECT_EQ(genesis.WellTexts, delimited->WellTexts);
  EXPECT_EQ(genesis.WaveLength, "570");
  EXPECT_TRUE(genesis.Comments && !genesis.Comments->empty());
  EXPECT_EQ(summary.TestName, "procedure_summary");

  // Control row H: cells in columns 1-9 well above the medium in 10-12.
  for (int c = 0; c < 9; ++c) EXPECT_GT(genesis.Absorbances[7][c], 0.7L);
  for (int c = 9; c < 12; ++c) EXPECT_LT(genesis.Absorbances[7][c], 0.1L);
}

// Sets TZ for one scope and calls tzset so the C library's local time follows the new zone; the
// destructor puts back the old value, or unsets TZ if it had none, and calls tzset again so later
// tests see the old zone.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // getenv gives null when TZ is unset; saved_ then stays empty, so the destructor unsets TZ
    // instead of setting it to an empty string.
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(ReadPlateFileText, ModificationTimeInLocalTime) {
  const std::string path = ::testing::TempDir() + "/import_mtime.txt";
  // The temporary stream is flushed and closed at the end of this statement, before utime, so no
  // later write can move the modification time.
  std::ofstream(path) << "a\r\nb";
  const utimbuf times{1710416520, 1710416520};  // 2024-03-14 11:42 UTC
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
  {
    // The POSIX zone "UTC0" has offset zero, so local time equals the stored UTC time.
    const ScopedTimeZone utc("UTC0");
    EXPECT_EQ(ReadPlateFileText(path).ModificationTime, "14/03/2024 11:42");
    EXPECT_EQ(FileModificationTime(path), "14/03/2024 11:42");
  }
  {
    // POSIX offsets count west as positive, so "-13" is 13 hours east: 11:42 UTC becomes 00:42 on
    // the following day. The file's "a\r\nb" also checks a CRLF split and a last line without a
    // line end.
    const ScopedTimeZone east("XST-13");
    const PlateFileText text = ReadPlateFileText(path);
    EXPECT_EQ(text.ModificationTime, "15/03/2024 00:42");
    EXPECT_EQ(std::vector<std::string>(text.Lines.begin(), text.Lines.end()),
              (std::vector<std::string>{"a", "b"}));
  }
  std::filesystem::remove(path);
  EXPECT_THROW(FileModificationTime(path), std::runtime_error);
}

TEST(ReadPlateFileText, ErrorsNameTheFile) {
  const std::string missing = ::testing::TempDir() + "/no such plate.txt";
  // Both a missing file and a directory must fail, and the message must contain the whole path,
  // including its spaces.
  for (const std::string& path : {missing, ::testing::TempDir()}) {
    SCOPED_TRACE(path);
    try {
      ReadPlateFileText(path);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
}

TEST(ReadPlateFileText, EmptyFileHasNoLines) {
  const std::string path = ::testing::TempDir() + "/import_empty.txt";
  // The braced temporary creates an empty file and closes it at once.
  std::ofstream{path};
  EXPECT_TRUE(ReadPlateFileText(path).Lines.empty());
  std::filesystem::remove(path);
}

TEST(FileLabelText, PathTimeAndThreeSpaces) {
  // With size() as the measure, the widths count characters.
  const auto length = [](const std::string& text) { return static_cast<int>(text.size()); };
  // The 26-character path must fit in 20, so leading folders give way to "..." and
  // "/.../run1/file.txt" (18) remains; with 340 the short path stays whole.
  EXPECT_EQ(FileLabelText("/data/plates/run1/file.txt", 20, length, "14/03/2024 11:42"),
            "Data file: /.../run1/file.txt   [14/03/2024 11:42]");
  EXPECT_EQ(FileLabelText("/tmp/p.txt", 340, length, "01/01/2000 00:00"),
            "Data file: /tmp/p.txt   [01/01/2000 00:00]");
}

}  // namespace
}  // namespace milvastrin
