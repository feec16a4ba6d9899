#include "import/plate_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <utility>

#include "model/sha256.h"

namespace milvastrin {
namespace {

[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path, int error) {
  throw std::runtime_error(what + " \"" + path + "\": " + std::strerror(error));
}

[[noreturn]] void ThrowTooLarge(const std::string& path) {
  throw std::runtime_error("Cannot read file \"" + path + "\": larger than " +
                           std::to_string(kPlateFileLimit / (1024 * 1024)) +
                           " MB, which no plate file is");
}

struct Descriptor {
  int value;
  ~Descriptor() { ::close(value); }
};

// The whole file, or the error when it holds more than kPlateFileLimit bytes
// (a file can grow after its size was seen).
std::string ReadAtMostLimit(int descriptor, const std::string& path) {
  // Blocking reads from here on: a regular file or a stream the caller chose.
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) != 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  std::string bytes;
  std::array<char, 1 << 16> chunk;
  while (true) {
    const ssize_t got = ::read(descriptor, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowFileError("Cannot read file", path, errno);
    if (got == 0) break;
    if (static_cast<long long>(bytes.size()) + got > kPlateFileLimit) ThrowTooLarge(path);
    bytes.append(chunk.data(), static_cast<size_t>(got));
  }
  return bytes;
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

PlateFileText ReadPlateFileText(const std::string& path, InvalidUtf8 invalid) {
  // Non-blocking, so that a pipe without a writer cannot hold the open.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) ThrowFileError("Cannot open file", path, errno);
  const Descriptor closer{descriptor};
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) ThrowFileError("Cannot read file", path, errno);
  if (S_ISDIR(info.st_mode)) ThrowFileError("Cannot read file", path, EISDIR);
  if (!S_ISREG(info.st_mode))
    throw std::runtime_error("Cannot read file \"" + path +
                             "\": not a regular file (a device, a pipe or a socket)");
  if (info.st_size > kPlateFileLimit) ThrowTooLarge(path);
  const std::string bytes = ReadAtMostLimit(descriptor, path);
  PlateFileText text;
  text.Lines = SplitLines(bytes, invalid);
  text.ModificationTime = LocalTimeText(info.st_mtime);
  text.Sha256 = Sha256Hex(bytes);
  return text;
}

PlateFileText ReadPlateStreamText(int descriptor, const std::string& name) {
  const std::string bytes = ReadAtMostLimit(descriptor, name);
  PlateFileText text;
  text.Lines = SplitLines(bytes);
  text.ModificationTime = LocalTimeText(std::time(nullptr));
  text.Sha256 = Sha256Hex(bytes);
  return text;
}

std::string FileLabelText(const std::string& path, int labelWidth,
                          const TextWidthMeasure& textWidth, const std::string& modificationTime) {
  return "Data file: " + ShortenPathToWidth(path, labelWidth, textWidth) + "   [" +
         modificationTime + "]";
}

}  // namespace milvastrin
