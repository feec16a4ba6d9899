/*
 * Builds the CSV text of a plate map draft, made of the layout header and one line per entry of
 * PlateMapLines, and writes it to a file only after it passes LayoutOfDraft.
 */
#include "output/plate_map_file.h"

#include <vector>

#include "import/plate_layout_file.h"
#include "output/safe_file.h"

namespace milvastrin {
namespace {

// Quotes a field only when it holds a comma, a quote or '#', doubling each inner quote. For
// example, ab"c becomes "ab""c".
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"#") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string PlateMapFileText(const PlateMapDraft& draft) {
  std::string text = std::string(kPlateLayoutHeader) + "\n";
  for (const std::vector<std::string>& fields : PlateMapLines(draft)) {
    // Puts a comma before every field except the first.
    for (size_t i = 0; i < fields.size(); ++i) text += (i > 0 ? "," : "") + Field(fields[i]);
    text += "\n";
  }
  return text;
}

void WritePlateMapFile(const std::string& path, const PlateMapDraft& draft) {
  // Validation runs first and its result is discarded; if it throws, nothing is written.
  LayoutOfDraft(draft, path);
  WriteFileSafely(path, "plate map", PlateMapFileText(draft));
}

}  // namespace milvastrin
