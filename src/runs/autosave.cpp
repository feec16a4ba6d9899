/*
 * Keeps the window's autosave file and finds the ones left behind. AutosaveStore builds its path
 * once, as folder/autosave-<process id>.mva, and remembers in written_ the content it last wrote,
 * so Keep writes only when the work differs from both the saved form and that copy. LeftAutosaves
 * reads the process id back out of each file name with ProcessOf, skips files whose process still
 * runs, and returns the rest newest first.
 */
#include "runs/autosave.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "output/analysis_file_json.h"

namespace milvastrin {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "autosave-";
constexpr std::string_view kSuffix = ".mva";

// The process id in an autosave's file name; none for any other file.
std::optional<int> ProcessOf(const std::string& name) {
  // The name needs at least one character between prefix and suffix, so "autosave-.mva" is
  // rejected here.
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kSuffix))
    return std::nullopt;
  const char* first = name.data() + kPrefix.size();
  const char* last = name.data() + name.size() - kSuffix.size();
  int id = 0;
  const auto [end, error] = std::from_chars(first, last, id);
  // Every character up to the suffix must be a digit of the id: "autosave-12x.mva" stops at 'x'
  // and is rejected, and zero or a negative id is rejected too.
  if (error != std::errc() || end != last || id <= 0) return std::nullopt;
  return id;
}

// Signal 0 sends nothing and only probes. EPERM means the process exists but cannot be signalled,
// so it still counts as running.
bool Running(int processId) { return ::kill(processId, 0) == 0 || errno == EPERM; }

}  // namespace

AutosaveStore::AutosaveStore(std::string folder, int processId)
    : folder_(std::move(folder)),
      path_((fs::path(folder_) /
             (std::string(kPrefix) + std::to_string(processId) + std::string(kSuffix)))
                .string()) {}

void AutosaveStore::Keep(const AnalysisFile& file, const std::string& content,
                         const std::string& savedContent) {
  // Checked before written_, so returning to the saved state removes the file even when no copy
  // was written since.
  if (content == savedContent) {
    Remove();
    return;
  }
  if (content == written_) return;
  std::error_code ignored;
  fs::create_directories(folder_, ignored);
  WriteAnalysisFile(path_, file);
  // Set only after WriteAnalysisFile returns, so a failed write leaves written_ as it was and the
  // next Keep tries again.
  written_ = content;
}

void AutosaveStore::Remove() {
  std::error_code ignored;
  fs::remove(path_, ignored);
  written_.clear();
}

std::vector<std::string> LeftAutosaves(const std::string& folder) {
  std::vector<std::pair<fs::file_time_type, std::string>> found;
  std::error_code error;
  // Any error ends the scan quietly: a missing or unreadable folder gives an empty list.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::optional<int> process = ProcessOf(it->path().filename().string());
    if (!process || Running(*process) || !it->is_regular_file(error)) continue;
    found.emplace_back(it->last_write_time(error), it->path().string());
  }
  // Pairs compare by time first, so std::greater puts the newest file first.
  std::sort(found.begin(), found.end(), std::greater<>());
  std::vector<std::string> paths;
  for (auto& [time, path] : found) paths.push_back(std::move(path));
  return paths;
}

}  // namespace milvastrin
