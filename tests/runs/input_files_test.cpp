// Every reader of the program's inputs opens through the one bounded opener:
// each refuses a file above its limit before reading it (a sparse file of that
// size costs no disk), and a pipe without a writer or a folder without
// waiting.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "import/dose_table.h"
#include "import/input_file.h"
#include "import/long_table_file.h"
#include "import/plate_file.h"
#include "import/saved_results.h"
#include "output/analysis_file_json.h"

namespace milvastrin {
namespace {

// Gives each test an empty folder under the system temp directory, named by process id and test
// name so concurrent runs and different tests do not collide; SetUp removes any leftover from a
// crashed run first.
class InputFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("input_files_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A file of size bytes, all holes.
  std::string Sparse(const std::string& name, uint64_t size) const {
    const std::string path = (dir_ / name).string();
    // ftruncate lengthens the empty file to size without writing any data, so a file one byte over
    // a large limit, such as the 1024 MB of a results file, is made at once.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a void function and this one
    // returns the path.
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
    return path;
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

// One row per reader: the byte limit it must enforce, how to call it on a path, and a piece of its
// too-large message.
struct Reader {
  const char* name;
  uint64_t limit;
  std::function<void(const std::string&)> read;
  const char* tooLarge;  // a part of the message
};

std::vector<Reader> Readers() {
  // Unlike the other readers' built-in constants, the table limit is chosen here and passed to
  // OpenTableFile, and its message repeats the 4096.
  constexpr uint64_t kTableLimit = 4096;
  return {
      {"plate file", kPlateFileLimit, [](const std::string& p) { ReadPlateFileText(p); },
       "larger than 16 MB, which no plate file is"},
      {"table", kTableLimit,
       [](const std::string& p) {
         // OpenTableFile only opens and returns a source, so the lambda drains it in 64-byte
         // pieces until it returns 0 or less, making a refusal at read time surface too.
         const ByteSource source = OpenTableFile(p, kTableLimit);
         char buffer[64];
         while (source(buffer, sizeof buffer) > 0) {
         }
       },
       "larger than the table size limit of 4096 bytes (--max-table-size)"},
      {"results of pool", kResultsFileLimit, [](const std::string& p) { ReadResultsFileText(p); },
       "larger than 1024 MB, the limit of a results file"},
      {"table of fit", kDoseTableLimit, [](const std::string& p) { ReadDoseTableFile(p); },
       "larger than 256 MB, the limit of a dose table"},
      {"analysis file", kAnalysisFileLimit, [](const std::string& p) { ReadAnalysisFile(p); },
       "too large for an analysis file"},
  };
}

// Returns the exception text, or the marker "(read)" when no exception escaped, so a check can
// require a refusal by comparing against that marker.
std::string ErrorOf(const std::function<void(const std::string&)>& read, const std::string& path) {
  try {
    read(path);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(read)";
}

TEST_F(InputFilesTest, EachReaderRefusesWhatItMustNotRead) {
  const std::string fifo = Path("fifo");
  // A single fifo shared by every reader; the test never opens it for writing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const Reader& reader : Readers()) {
    SCOPED_TRACE(reader.name);
    // limit + 1 bytes is the smallest size each reader must refuse.
    const std::string over = Sparse(std::string(reader.name) + " over", reader.limit + 1);
    EXPECT_NE(ErrorOf(reader.read, over).find(reader.tooLarge), std::string::npos)
        << ErrorOf(reader.read, over);
    // Opened without a writer and refused, not waited on.
    EXPECT_NE(ErrorOf(reader.read, fifo).find("not a"), std::string::npos)
        << ErrorOf(reader.read, fifo);
    // The folder and the missing path must both be refused; their message texts are not checked.
    EXPECT_NE(ErrorOf(reader.read, dir_.string()), "(read)");
    EXPECT_NE(ErrorOf(reader.read, Path("missing")), "(read)");
  }
}

// The limit is inclusive: 100 bytes open under a limit of 100, while a limit of 99 throws at Open,
// before any read.
TEST_F(InputFilesTest, AFileAtItsLimitIsReadAndOneThatGrowsPastItIsNot) {
  const std::string path = Path("growing");
  std::ofstream(path, std::ios::binary) << std::string(100, 'x');
  EXPECT_EQ(InputFile::Open(path, 100).ReadAll().size(), 100u);
  EXPECT_THROW(InputFile::Open(path, 99), InputFileError);
  // Open passes its size check at 100 bytes. Four bytes appended afterwards make ReadAll see 104
  // and throw TooLarge, so the limit also holds during the read, not only when the file is opened.
  InputFile file = InputFile::Open(path, 100);
  std::ofstream(path, std::ios::binary | std::ios::app) << "more";
  try {
    file.ReadAll();
    ADD_FAILURE() << "read past the limit";
  } catch (const InputFileError& e) {
    EXPECT_EQ(e.Fault, InputFault::TooLarge);
  }
  // No limit at all still reads to the end.
  EXPECT_EQ(InputFile::Open(path, UINT64_MAX).ReadAll().size(), 104u);
}

}  // namespace
}  // namespace milvastrin
