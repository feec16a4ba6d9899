#include "import/plate_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace milvastrin {
namespace {

[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path, int error) {
  throw std::runtime_error(what + " \"" + path + "\": " + std::strerror(error));
}

}  // namespace

PlateFileText ReadPlateFileText(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) ThrowFileError("Cannot open file", path, errno);
  if (S_ISDIR(info.st_mode)) ThrowFileError("Cannot read file", path, EISDIR);

  std::ifstream file(path, std::ios::binary);
  if (!file) ThrowFileError("Cannot open file", path, errno);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) ThrowFileError("Cannot read file", path, errno);

  PlateFileText text;
  text.Lines = SplitLines(bytes);
  std::tm local{};
  const std::time_t modified = info.st_mtime;
  if (::localtime_r(&modified, &local) != nullptr)
    text.ModificationTime = FormatFileTime(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                                           local.tm_hour, local.tm_min);
  return text;
}

std::string FileLabelText(const std::string& path, int labelWidth,
                          const TextWidthMeasure& textWidth, const std::string& modificationTime) {
  return "Data file: " + ShortenPathToWidth(path, labelWidth, textWidth) + "   [" +
         modificationTime + "]";
}

}  // namespace milvastrin
