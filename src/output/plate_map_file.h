#pragma once
// Saving a drawn plate map as the CSV file the map reader takes.

#include <string>

#include "import/plate_map_draft.h"

namespace milvastrin {

// The header and PlateMapLines, a name quoted when it holds a comma, a quote
// or a '#'; LF line ends.
std::string PlateMapFileText(const PlateMapDraft& draft);

// Checks the map as the reader would (LayoutOfDraft, messages naming path)
// before writing it with WriteFileSafely; throws std::runtime_error.
void WritePlateMapFile(const std::string& path, const PlateMapDraft& draft);

}  // namespace milvastrin
