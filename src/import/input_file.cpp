/*
 * Opens files and standard input for bounded reading, and words their errors. Open and
 * StandardInput record fstat's answer and wrap the descriptor in a shared Descriptor. Open refuses
 * folders, non-regular files and oversized files before any byte is read. Read counts every byte
 * across calls and throws once the count passes the limit, and ReadAll repeats Read until it
 * returns 0.
 */
#include "import/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace milvastrin {

// Closes only a descriptor it owns, so standard input stays open; being shared, it closes when the
// last InputFile holding it goes.
struct InputFile::Descriptor {
  int Value = -1;
  bool Owned = true;
  ~Descriptor() {
    if (Owned && Value >= 0) ::close(Value);
  }
};

namespace {

[[noreturn]] void Fail(InputFault fault, int error) {
  throw InputFileError(fault, std::strerror(error));
}

}  // namespace

InputFile::InputFile(std::shared_ptr<Descriptor> descriptor, uint64_t maxBytes)
    : descriptor_(std::move(descriptor)), maxBytes_(maxBytes) {}

InputFile InputFile::Open(const std::string& path, uint64_t maxBytes) {
  auto descriptor = std::make_shared<Descriptor>();
  // Non-blocking, so that a pipe without a writer cannot hold the open.
  descriptor->Value = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor->Value < 0) Fail(InputFault::Open, errno);
  InputFile file(std::move(descriptor), maxBytes);
  if (::fstat(file.descriptor_->Value, &file.info_) != 0) Fail(InputFault::Read, errno);
  // Opening a folder read-only can succeed, so its kind is caught here and reported with the
  // system's text for EISDIR.
  if (S_ISDIR(file.info_.st_mode)) Fail(InputFault::Folder, EISDIR);
  if (!S_ISREG(file.info_.st_mode)) throw InputFileError(InputFault::NotRegular, "");
  if (static_cast<uint64_t>(file.info_.st_size) > maxBytes)
    throw InputFileError(InputFault::TooLarge, "");
  const int flags = ::fcntl(file.descriptor_->Value, F_GETFL);
  // Back to blocking, so later reads wait for data; if fcntl fails, the flags are left as they
  // are.
  if (flags >= 0) ::fcntl(file.descriptor_->Value, F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

// There is no regular-file or size check here: a pipe is allowed, and only Read holds it to the
// limit.
InputFile InputFile::StandardInput(uint64_t maxBytes) {
  auto descriptor = std::make_shared<Descriptor>();
  descriptor->Value = STDIN_FILENO;
  descriptor->Owned = false;
  InputFile file(std::move(descriptor), maxBytes);
  if (::fstat(STDIN_FILENO, &file.info_) != 0) Fail(InputFault::Read, errno);
  if (S_ISDIR(file.info_.st_mode)) Fail(InputFault::Folder, EISDIR);
  // Blocking reads: a stream the caller chose to give.
  const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) != 0) ::fcntl(STDIN_FILENO, F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

size_t InputFile::Read(char* buffer, size_t size) {
  // One byte past the limit is asked for, so that a file that grew is told
  // from one that ends at it.
  if (maxBytes_ - read_ < size) size = static_cast<size_t>(maxBytes_ - read_ + 1);
  while (true) {
    const ssize_t got = ::read(descriptor_->Value, buffer, size);
    // A read cut short by a signal is retried.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(InputFault::Read, errno);
    read_ += static_cast<uint64_t>(got);
    if (read_ > maxBytes_) throw InputFileError(InputFault::TooLarge, "");
    return static_cast<size_t>(got);
  }
}

std::string InputFile::ReadAll() {
  std::string bytes;
  // Only a regular file's size is known in advance.
  if (S_ISREG(info_.st_mode) && info_.st_size > 0)
    bytes.reserve(static_cast<size_t>(info_.st_size));
  std::array<char, 1 << 16> chunk;
  while (const size_t got = Read(chunk.data(), chunk.size())) bytes.append(chunk.data(), got);
  return bytes;
}

std::string InputFileMessage(const InputFileError& error, const std::string& path,
                             const std::string& tooLarge) {
  const std::string quoted = "\"" + path + "\": ";
  switch (error.Fault) {
    case InputFault::Open:
      return "Cannot open file " + quoted + error.Reason;
    case InputFault::NotRegular:
      return "Cannot read file " + quoted + "not a regular file (a device, a pipe or a socket)";
    case InputFault::TooLarge:
      return "Cannot read file " + quoted + tooLarge;
    // Folder and Read both give the system's text.
    case InputFault::Read:
    case InputFault::Folder:
      break;
  }
  return "Cannot read file " + quoted + error.Reason;
}

}  // namespace milvastrin
