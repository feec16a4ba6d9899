#pragma once
// The analysis file on disk: UTF-8 JSON, described field by field in
// docs/analysis-file.md.

#include <cstdint>
#include <string>
#include <string_view>

#include "import/input_file.h"
#include "output/analysis_file.h"

namespace milvastrin {

// The largest analysis file read; real ones are a few hundred KB.
inline constexpr uint64_t kMaxAnalysisFileBytes = kAnalysisFileLimit;

std::string AnalysisFileToJson(const AnalysisFile& file);

// Throws AnalysisFileError: not JSON, not an analysis file, a newer format
// version, or a value out of its range.
AnalysisFile AnalysisFileFromJson(std::string_view text);

// The same from disk; a file that cannot be read is an AnalysisFileError too.
AnalysisFile ReadAnalysisFile(const std::string& path);

// Written to a temporary file beside path and renamed over it when complete;
// throws std::runtime_error naming the file when that fails.
void WriteAnalysisFile(const std::string& path, const AnalysisFile& file);

// True for a name ending in ".mva" (any letter case).
bool IsAnalysisFileName(std::string_view path);

}  // namespace milvastrin
