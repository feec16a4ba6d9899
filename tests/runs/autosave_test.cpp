#include "runs/autosave.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "output/analysis_file_json.h"
#include "runs/command_line.h"
#include "runs/plate_run.h"
#include "runs/plate_source.h"

namespace milvastrin {
namespace {

namespace fs = std::filesystem;

// A process id no process has (above any pid_max).
constexpr int kGone = INT_MAX;

class AutosaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "autosave_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const RunOptions options = ParseCommandLine(
        {std::string(MILVASTRIN_SOURCE_DIR) + "/examples/genesis_export.txt", "--control", "H",
         "--compound", "A=Cisplatin@100; 10; 1; 0.1", "--seed", "5"});
    const PlateRun run = ExecuteRun(options, LoadPlateFile(options), 1);
    ASSERT_TRUE(run.Completed());
    file_ = MakeAnalysisFile(SourceOf(run.Source), AsReadOf(run.Source), run.State, TestInfo{},
                             &run.Output, run.Messages);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  void Touch(const std::string& name, fs::file_time_type time) {
    std::ofstream(dir_ / name) << "{}";
    fs::last_write_time(dir_ / name, time);
  }

  fs::path dir_;
  AnalysisFile file_;
};

// The copy is an analysis file that reopens as the work was; it exists
// exactly while the work differs from what was saved.
TEST_F(AutosaveTest, KeepsACopyOnlyOfUnsavedWork) {
  AutosaveStore store((dir_ / "made" / "here").string(), 4242);
  EXPECT_EQ(store.Path(), (dir_ / "made" / "here" / "autosave-4242.mva").string());

  store.Keep(file_, "edited", "saved");
  ASSERT_TRUE(fs::is_regular_file(store.Path()));
  EXPECT_EQ(Bytes(store.Path()), AnalysisFileToJson(file_));
  EXPECT_NO_THROW(ReadAnalysisFile(store.Path()));

  // Saved (or edited back to the saved state): no copy.
  store.Keep(file_, "saved", "saved");
  EXPECT_FALSE(fs::exists(store.Path()));

  store.Keep(file_, "edited again", "saved");
  EXPECT_TRUE(fs::exists(store.Path()));
  store.Remove();
  EXPECT_FALSE(fs::exists(store.Path()));
  // Removed once, kept again at the next change of the same content.
  store.Keep(file_, "edited again", "saved");
  EXPECT_TRUE(fs::exists(store.Path()));
}

TEST_F(AutosaveTest, AFailedWriteThrowsAndLeavesTheLastCopy) {
  AutosaveStore store(dir_.string(), 4242);
  store.Keep(file_, "first", "saved");
  const std::string before = Bytes(store.Path());
  // A folder where the copy goes cannot be written over.
  AnalysisFile changed = file_;
  changed.Info.Comments = "changed";
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  const bool guarded = ::access(dir_.c_str(), W_OK) != 0;
  if (guarded) {
    EXPECT_THROW(store.Keep(changed, "second", "saved"), std::runtime_error);
    EXPECT_EQ(Bytes(store.Path()), before);
  }
  fs::permissions(dir_, fs::perms::owner_all);

  // A folder that is a file.
  std::ofstream(dir_ / "plain") << "x";
  AutosaveStore blocked((dir_ / "plain").string(), 4242);
  EXPECT_THROW(blocked.Keep(file_, "edited", "saved"), std::runtime_error);
}

// Copies of programs that no longer run, newest first; the running
// program's own copy and other files are not offered.
TEST_F(AutosaveTest, LeftCopiesAreThoseOfEndedPrograms) {
  const auto now = fs::file_time_type::clock::now();
  Touch("autosave-" + std::to_string(kGone) + ".mva", now - std::chrono::hours(2));
  Touch("autosave-" + std::to_string(kGone - 1) + ".mva", now - std::chrono::hours(1));
  Touch("autosave-" + std::to_string(::getpid()) + ".mva", now);
  for (const char* other : {"autosave-.mva", "autosave-12x.mva", "autosave-0.mva",
                            "autosave--5.mva", "notes.mva", "autosave-77.txt"})
    Touch(other, now);
  fs::create_directory(dir_ / ("autosave-" + std::to_string(kGone - 2) + ".mva"));

  EXPECT_EQ(LeftAutosaves(dir_.string()),
            (std::vector<std::string>{
                (dir_ / ("autosave-" + std::to_string(kGone - 1) + ".mva")).string(),
                (dir_ / ("autosave-" + std::to_string(kGone) + ".mva")).string()}));
  EXPECT_TRUE(LeftAutosaves((dir_ / "none").string()).empty());
}

}  // namespace
}  // namespace milvastrin
