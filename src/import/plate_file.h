#pragma once
// Reading a plate file from disk: its lines and its modification time.

#include <string>

#include "import/input_file.h"
#include "import/text_helpers.h"
#include "import/text_lines.h"

namespace milvastrin {

struct PlateFileText {
  TextLines Lines;               // every line, the first included (see SplitLines)
  std::string ModificationTime;  // local time, "DD/MM/YYYY hh:nn"
  // SHA-256 of the bytes read, so that a saved analysis names what was run,
  // not what the file holds by the time it is saved.
  std::string Sha256;
};

// Throws std::runtime_error with a readable one-line message (naming the
// file) when the file cannot be opened or read, is not a regular file (a
// folder, a device, a pipe) or is larger than kPlateFileLimit (real exports are a few KB); such a
// file is refused at once, without reading it. The file is closed in every case.
PlateFileText ReadPlateFileText(const std::string& path,
                                InvalidUtf8 invalid = InvalidUtf8::AsLatin1);

// The same from standard input (name is what messages call it), read to its
// end but never past kPlateFileLimit; the modification time is now.
PlateFileText ReadPlateStandardInput(const std::string& name);

// The file's last modification in local time, "DD/MM/YYYY hh:nn". Throws
// std::runtime_error naming the file when it cannot be found.
std::string FileModificationTime(const std::string& path);

// "Data file: " + the path shortened to labelWidth + "   [" + time + "]".
std::string FileLabelText(const std::string& path, int labelWidth,
                          const TextWidthMeasure& textWidth, const std::string& modificationTime);

}  // namespace milvastrin
