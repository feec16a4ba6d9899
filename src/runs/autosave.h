#pragma once
// The window's autosave: a copy of the open analysis in the analysis file
// format, kept in a per-user folder so that work survives a killed window.
// One file per running program (named by its process id), written safely
// only when the work differs from what was saved and from the last copy;
// removed when the work is saved or the window closes cleanly. A file whose
// program no longer runs is work left behind, offered back at the next start.

#include <chrono>
#include <string>
#include <vector>

#include "output/analysis_file.h"

namespace milvastrin {

// How often the window keeps its copy while the work is unsaved.
inline constexpr std::chrono::minutes kAutosaveInterval{3};

class AutosaveStore {
 public:
  // folder is made when the first copy is written.
  AutosaveStore(std::string folder, int processId);

  // Writes the file when content (the analysis as its saved form compares)
  // differs from savedContent and from the last copy; removes the copy when
  // it equals savedContent. Throws std::runtime_error when it cannot write.
  void Keep(const AnalysisFile& file, const std::string& content, const std::string& savedContent);
  // The work was saved or closed cleanly: nothing is left to recover.
  void Remove();
  const std::string& Path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
  std::string written_;
};

// The copies in the folder left by programs that no longer run, newest first.
std::vector<std::string> LeftAutosaves(const std::string& folder);

}  // namespace milvastrin
