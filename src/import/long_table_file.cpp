#include "import/long_table_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace milvastrin {
namespace {

[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path, int error) {
  throw TableError(what + " \"" + path + "\": " + std::strerror(error));
}

struct Descriptor {
  int Value = -1;
  ~Descriptor() {
    if (Value >= 0) ::close(Value);
  }
};

}  // namespace

ByteSource OpenTableFile(const std::string& path, uint64_t maxBytes) {
  auto file = std::make_shared<Descriptor>();
  // Non-blocking, so that a pipe without a writer cannot hold the open.
  file->Value = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file->Value < 0) ThrowFileError("Cannot open file", path, errno);
  struct stat info {};
  if (::fstat(file->Value, &info) != 0) ThrowFileError("Cannot read file", path, errno);
  if (S_ISDIR(info.st_mode)) ThrowFileError("Cannot read file", path, EISDIR);
  if (!S_ISREG(info.st_mode))
    throw TableError("Cannot read file \"" + path +
                     "\": not a regular file (a device, a pipe or a socket)");
  if (static_cast<uint64_t>(info.st_size) > maxBytes)
    throw TableError("Cannot read file \"" + path + "\": larger than the table size limit of " +
                     std::to_string(maxBytes) + " bytes (--max-table-size)");
  const int flags = ::fcntl(file->Value, F_GETFL);
  if (flags >= 0) ::fcntl(file->Value, F_SETFL, flags & ~O_NONBLOCK);
  return [file, path](char* buffer, size_t size) -> size_t {
    while (true) {
      const ssize_t got = ::read(file->Value, buffer, size);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno != EINTR) ThrowFileError("Cannot read file", path, errno);
    }
  };
}

}  // namespace milvastrin
