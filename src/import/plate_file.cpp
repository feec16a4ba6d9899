#include "import/plate_file.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace milvastrin {
namespace {

[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path, int error) {
  throw std::runtime_error(what + " \"" + path + "\": " + std::strerror(error));
}

std::string LocalTimeText(std::time_t time) {
  std::tm local{};
  if (::localtime_r(&time, &local) == nullptr) return {};
  return FormatFileTime(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour,
                        local.tm_min);
}

}  // namespace

std::string FileModificationTime(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) ThrowFileError("Cannot open file", path, errno);
  return LocalTimeText(info.st_mtime);
}

PlateFileText ReadPlateFileText(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) ThrowFileError("Cannot open file", path, errno);
  if (S_ISDIR(info.st_mode)) ThrowFileError("Cannot read file", path, EISDIR);

  std::ifstream file(path, std::ios::binary);
  if (!file) ThrowFileError("Cannot open file", path, errno);
  // Reserved to the size on disk so a large file is not copied while it grows.
  std::string bytes;
  if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<size_t>(info.st_size));
  std::array<char, 1 << 16> chunk;
  while (file.read(chunk.data(), chunk.size()) || file.gcount() > 0)
    bytes.append(chunk.data(), static_cast<size_t>(file.gcount()));
  if (file.bad()) ThrowFileError("Cannot read file", path, errno);

  PlateFileText text;
  text.Lines = SplitLines(std::move(bytes));
  text.ModificationTime = LocalTimeText(info.st_mtime);
  return text;
}

std::string FileLabelText(const std::string& path, int labelWidth,
                          const TextWidthMeasure& textWidth, const std::string& modificationTime) {
  return "Data file: " + ShortenPathToWidth(path, labelWidth, textWidth) + "   [" +
         modificationTime + "]";
}

}  // namespace milvastrin
