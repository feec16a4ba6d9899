// Feeds arbitrary bytes to the analysis-file reader: any input is read or
// refused with an AnalysisFileError, never a crash; what is read is turned
// into the model and its texts as the window does.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "output/analysis_file.h"
#include "output/analysis_file_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace milvastrin;
  try {
    const AnalysisFile file =
        AnalysisFileFromJson(std::string_view(reinterpret_cast<const char*>(data), size));
    StateFromAnalysisFile(file);
    RunOutputFromAnalysisFile(file);
    AnalysisFileToJson(file);
  } catch (const AnalysisFileError&) {
  }
  return 0;
}
