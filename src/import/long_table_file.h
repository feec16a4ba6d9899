#pragma once
// A long table's bytes from disk, read as they are needed.

#include <cstdint>
#include <string>

#include "import/long_table.h"

namespace milvastrin {

// Opens path (a regular file no larger than maxBytes, or "-" for standard
// input, read up to maxBytes); the source reads it and closes it when the
// last copy goes. Throws TableError with the plate
// file's texts ("Cannot open file \"F\": ...").
ByteSource OpenTableFile(const std::string& path, uint64_t maxBytes);

}  // namespace milvastrin
