/*
 * Gathers what writing a report needs and runs the painter. CheckOutputsSpareInputs refuses
 * outputs that already exist as one of the plate files, and GraphFiles names one graph file per
 * enabled compound row. ReportTestInfo merges the options with the values the file carried and
 * today's date. WriteReportFiles opens the painting module with dlopen, beside the executable or
 * in the configured library folder, and calls its entry point with the run.
 */
#include "cli/report_files.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "import/text_helpers.h"

namespace milvastrin {

namespace {

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // tm_mon counts from zero and tm_year from 1900, hence the adjustments below. Only the first ten
  // characters of the formatted text are kept.
  localtime_r(&now, &local);
  // Same day/month/year order as the file label's time.
  return FormatFileTime(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, 0, 0).substr(0, 10);
}

std::string Either(const std::optional<std::string>& given,
                   const std::optional<std::string>& fromFile) {
  // An option given on the command line wins even when it is empty. Otherwise the file's value is
  // used, else "".
  return given ? *given : fromFile.value_or("");
}

}  // namespace

void CheckOutputsSpareInputs(const CliOptions& options) {
  std::vector<std::pair<std::string, std::string>> outputs;  // option, file
  if (!options.ReportFile.empty()) outputs.emplace_back("--report", options.ReportFile);
  for (const std::string& file : GraphFiles(options)) outputs.emplace_back("--graphs", file);
  for (const auto& [option, output] : outputs) {
    struct stat target {};
    // An output that stat cannot find does not exist yet, so it cannot be a plate file.
    if (::stat(output.c_str(), &target) != 0) continue;  // a new file
    for (const std::string& plate : options.PlateFiles) {
      struct stat input {};
      // Standard input has no path to compare, and a plate file that cannot be stat'ed is skipped.
      if (plate == "-" || ::stat(plate.c_str(), &input) != 0) continue;
      // stat follows links, so equal device and inode numbers catch symbolic links, hard links and
      // other spellings of the same file.
      if (input.st_dev == target.st_dev && input.st_ino == target.st_ino)
        throw UsageError(option + ": " + output + " is the plate file " + plate +
                         ", which it would overwrite");
    }
  }
}

std::vector<std::string> GraphFiles(const CliOptions& options) {
  std::vector<std::string> files;
  if (options.GraphsDir.empty()) return files;
  // A default Plate supplies the row letters used in the names.
  const Plate letters;
  // Disabled rows get no file. An enabled row gives GraphsDir/letter.format.
  for (int row = 1; row <= kPlateRows; ++row) {
    if (!options.Settings.CompoundRows[static_cast<size_t>(row - 1)].Enabled) continue;
    files.push_back((std::filesystem::path(options.GraphsDir) /
                     (letters.RowLetters[static_cast<size_t>(row - 1)] + "." +
                      GraphFormatName(options.GraphFileFormat)))
                        .string());
  }
  return files;
}

TestInfo ReportTestInfo(const CliOptions& options, const LoadedPlate& loaded) {
  TestInfo info;
  info.TestName = Either(options.TestName, loaded.testName);
  // The test date defaults to today. The cell line, researcher and concentration have no file
  // fallback.
  info.TestDate = options.TestDate.value_or(Today());
  info.CellLine = options.CellLine.value_or("");
  info.Researcher = options.Researcher.value_or("");
  info.CellConcentration = options.CellConcentration.value_or("");
  info.WaveLength = Either(options.WaveLength, loaded.waveLength);
  info.Comments = Either(options.Comments, loaded.comments);
  return info;
}

void WriteReportFiles(const CliOptions& options, const CliRun& run, const TestInfo& testInfo,
                      const std::string& modificationTime) {
  // Looked up by full path: a run path would be searched for the caller of
  // dlopen, which is the sanitizer's interceptor when there is one.
  std::error_code ignored;
  // /proc/self/exe links to the running executable, and the module is looked for relative to its
  // folder.
  const std::filesystem::path folder =
      std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
  void* module = nullptr;
  std::string failure;
  for (const std::filesystem::path& candidate :
       {folder / kReportModuleName,
        folder / ".." / MILVASTRIN_REPORT_MODULE_DIR / kReportModuleName}) {
    module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module != nullptr) break;
    // Only the first dlerror text is kept, so the message reports the candidate beside the
    // executable.
    if (failure.empty()) failure = dlerror();
  }
  if (module == nullptr) throw std::runtime_error("cannot load the report painter: " + failure);
  const auto paint = reinterpret_cast<decltype(&MilvastrinPaintReportFiles)>(
      dlsym(module, "MilvastrinPaintReportFiles"));
  if (paint == nullptr)
    throw std::runtime_error(std::string("cannot load the report painter: ") + dlerror());
  // The module stays loaded: Qt keeps state until the process ends.
  std::string error;
  // The painter reports failure as text in error, which is rethrown here as std::runtime_error.
  paint(options, run, testInfo, modificationTime, error);
  if (!error.empty()) throw std::runtime_error(error);
}

}  // namespace milvastrin
