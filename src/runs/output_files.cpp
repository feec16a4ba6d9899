#include "runs/output_files.h"

#include <sys/stat.h>

#include <algorithm>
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
  localtime_r(&now, &local);
  // Same day/month/year order as the file label's time.
  return FormatFileTime(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, 0, 0).substr(0, 10);
}

std::string Either(const std::optional<std::string>& given,
                   const std::optional<std::string>& fromFile) {
  return given ? *given : fromFile.value_or("");
}

}  // namespace

std::vector<NamedFile> RunInputs(const RunOptions& options) {
  std::vector<NamedFile> inputs;
  const auto add = [&](const char* what, const std::string& file) {
    if (!file.empty() && file != "-") inputs.push_back({what, file});
  };
  const char* plateFile = options.AnalysisFileRun ? "the analysis file" : "the plate file";
  for (const std::string& plate : options.PlateFiles) add(plateFile, plate);
  add("the plate map", options.LayoutFile);
  add("the time-zero plate", options.TimeZeroFile);
  for (const std::string& table : options.TableFiles) add("the table", table);
  for (const std::string& results : options.ResultFiles) add("the results file", results);
  add("the table", options.FitTableFile);
  // The file at hand: a plate file, or the table a plate of a table came from.
  if (std::none_of(inputs.begin(), inputs.end(),
                   [&](const NamedFile& input) { return input.File == options.PlateFile; }))
    add(plateFile, options.PlateFile);
  return inputs;
}

std::vector<NamedFile> RunOutputs(const RunOptions& options) {
  std::vector<NamedFile> outputs;
  if (!options.ReportFile.empty()) outputs.push_back({"--report", options.ReportFile});
  if (!options.CsvFile.empty()) outputs.push_back({"--csv-file", options.CsvFile});
  if (!options.SaveAnalysisFile.empty())
    outputs.push_back({"--save-analysis", options.SaveAnalysisFile});
  for (const GraphFile& file : GraphFiles(options)) outputs.push_back({"--graphs", file.Path});
  return outputs;
}

void CheckOutputsSpareInputs(const RunOptions& options) {
  struct Input {
    NamedFile File;
    struct stat Info;
  };
  std::vector<Input> inputs;
  for (NamedFile& input : RunInputs(options)) {
    struct stat info {};
    // An input that cannot be found is the run's error, not this check's.
    if (::stat(input.File.c_str(), &info) == 0) inputs.push_back({std::move(input), info});
  }
  for (const auto& [option, output] : RunOutputs(options)) {
    struct stat target {};
    if (::stat(output.c_str(), &target) != 0) continue;  // a new file
    // Refused before the run, not after its results were printed.
    if (!S_ISREG(target.st_mode))
      throw UsageError(option + ": " + output +
                       " is not a regular file (a folder, a device or a pipe); outputs are "
                       "written to regular files or new names only");
    // By identity, so that another name, a link or a hard link is seen.
    for (const Input& input : inputs)
      if (input.Info.st_dev == target.st_dev && input.Info.st_ino == target.st_ino)
        throw UsageError(option + ": " + output + " is " + input.File.What + " " + input.File.File +
                         ", which it would overwrite");
  }
}

namespace {

// "07_Cisplatin": the compound's place in the map, then its name with
// anything but letters, digits, '.', '-' and '_' as '_', so that no name can
// leave the folder or clash with another compound's file.
std::string MapGraphName(size_t index, const std::string& name) {
  std::string safe;
  for (const char c : name.substr(0, 60)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    safe += plain ? c : '_';
  }
  const std::string number = std::to_string(index + 1);
  return std::string(number.size() < 2 ? 2 - number.size() : 0, '0') + number + "_" + safe;
}

}  // namespace

std::vector<GraphFile> GraphFiles(const RunOptions& options) {
  std::vector<GraphFile> files;
  if (options.GraphsDir.empty()) return files;
  const std::string extension = std::string(".") + GraphFormatName(options.GraphFileFormat);
  const auto inFolder = [&](const std::string& name) {
    return (std::filesystem::path(options.GraphsDir) / (name + extension)).string();
  };
  if (options.Layout) {
    for (size_t i = 0; i < options.Layout->Compounds.size(); ++i)
      files.push_back({i, inFolder(MapGraphName(i, options.Layout->Compounds[i].Name))});
    return files;
  }
  const Plate letters;
  for (size_t i = 0; i < kPlateRows; ++i)
    if (options.Settings.CompoundRows[i].Enabled)
      files.push_back({i, inFolder(letters.RowLetters[i])});
  return files;
}

TestInfo ReportTestInfo(const RunOptions& options, const LoadedPlate& loaded) {
  TestInfo info;
  info.TestName = Either(options.TestName, loaded.import.TestName);
  info.TestDate = options.TestDate.value_or(Today());
  info.CellLine = options.CellLine.value_or("");
  info.Researcher = options.Researcher.value_or("");
  info.CellConcentration = options.CellConcentration.value_or("");
  info.WaveLength = Either(options.WaveLength, loaded.import.WaveLength);
  info.Comments = Either(options.Comments, loaded.import.Comments);
  return info;
}

}  // namespace milvastrin
