#include "cli/report_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "milvastrin_build.h"
#include "qtcanvas/report_painting.h"

namespace milvastrin {

void WriteReportFiles(const RunOptions& options, const PlateRun& run, const TestInfo& testInfo,
                      const std::string& modificationTime) {
  // Looked up by full path: a run path would be searched for the caller of
  // dlopen, which is the sanitizer's interceptor when there is one.
  std::error_code ignored;
  const std::filesystem::path folder =
      std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
  void* module = nullptr;
  std::filesystem::path opened;
  std::string failure;
  for (const std::filesystem::path& candidate :
       {folder / kReportModuleName,
        folder / ".." / MILVASTRIN_REPORT_MODULE_DIR / kReportModuleName}) {
    module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module != nullptr) {
      opened = candidate;
      break;
    }
    if (failure.empty()) failure = dlerror();
  }
  if (module == nullptr) throw std::runtime_error("cannot load the report painter: " + failure);
  // The painter takes this build's objects: one of another build would read
  // them with another layout.
  const auto build = reinterpret_cast<decltype(&MilvastrinReportPainterBuild)>(
      dlsym(module, "MilvastrinReportPainterBuild"));
  if (build == nullptr || std::string(build()) != kBuildId)
    throw std::runtime_error("cannot load the report painter: " + opened.string() +
                             " belongs to another build of milvastrin-cli; reinstall both");
  const auto paint = reinterpret_cast<decltype(&MilvastrinPaintReportFiles)>(
      dlsym(module, "MilvastrinPaintReportFiles"));
  if (paint == nullptr)
    throw std::runtime_error(std::string("cannot load the report painter: ") + dlerror());
  // The module stays loaded: Qt keeps state until the process ends.
  std::string error;
  paint(options, run, testInfo, modificationTime, error);
  if (!error.empty()) throw std::runtime_error(error);
}

}  // namespace milvastrin
