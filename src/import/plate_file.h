#pragma once
// Reading a plate file from disk: its lines and its modification time.

#include <string>

#include "import/text_helpers.h"
#include "import/text_lines.h"

namespace milvastrin {

struct PlateFileText {
  TextLines Lines;               // every line, the first included (see SplitLines)
  std::string ModificationTime;  // local time, "DD/MM/YYYY hh:nn"
};

// Throws std::runtime_error with a readable message (naming the file) when
// the file cannot be opened or read. The file is closed in every case.
PlateFileText ReadPlateFileText(const std::string& path);

// The file's last modification in local time, "DD/MM/YYYY hh:nn". Throws
// std::runtime_error naming the file when it cannot be found.
std::string FileModificationTime(const std::string& path);

// "Data file: " + the path shortened to labelWidth + "   [" + time + "]".
std::string FileLabelText(const std::string& path, int labelWidth,
                          const TextWidthMeasure& textWidth, const std::string& modificationTime);

}  // namespace milvastrin
