#pragma once
// Every file a run reads is opened here: never blocking on a pipe without a
// writer, a regular file only (or standard input when asked), and never read
// past the limit of its kind, so that no input can hold the program or fill
// its memory.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace milvastrin {

// The limits of the files read, in bytes.
inline constexpr uint64_t kPlateFileLimit = 16ULL * 1024 * 1024;      // plate files and maps
inline constexpr uint64_t kAnalysisFileLimit = 16ULL * 1024 * 1024;   // saved analyses
inline constexpr uint64_t kResultsFileLimit = 1024ULL * 1024 * 1024;  // results read by pool
inline constexpr uint64_t kDoseTableLimit = 256ULL * 1024 * 1024;     // tables read by fit
// Tables of many plates take --max-table-size (4 GB unless given).

enum class InputFault {
  Open,        // the file cannot be opened
  Read,        // a read failed
  Folder,      // a folder
  NotRegular,  // a device, a pipe or a socket
  TooLarge,    // more bytes than the limit
};

// Reason is the system's text, or for NotRegular and TooLarge empty: each
// reader says those in its own words.
class InputFileError : public std::runtime_error {
 public:
  InputFileError(InputFault fault, std::string reason)
      : std::runtime_error(reason), Fault(fault), Reason(std::move(reason)) {}
  InputFault Fault;
  std::string Reason;
};

class InputFile {
 public:
  // Opens path, refusing a folder, a device, a pipe, a socket or a file
  // larger than maxBytes before reading a byte. Throws InputFileError.
  static InputFile Open(const std::string& path, uint64_t maxBytes);
  // Standard input, read to its end but never past maxBytes; not closed.
  static InputFile StandardInput(uint64_t maxBytes);

  // Up to size bytes, 0 at the end. Throws InputFileError (Read, or TooLarge
  // when the file has grown past the limit since it was opened).
  size_t Read(char* buffer, size_t size);
  // Everything left. Throws InputFileError.
  std::string ReadAll();
  // As fstat gave it when opened (standard input: its own, whatever it is).
  const struct stat& Info() const { return info_; }

 private:
  struct Descriptor;
  InputFile(std::shared_ptr<Descriptor> descriptor, uint64_t maxBytes);

  std::shared_ptr<Descriptor> descriptor_;
  struct stat info_ {};
  uint64_t maxBytes_ = 0;
  uint64_t read_ = 0;
};

// "Cannot open file "P": reason" or "Cannot read file "P": reason" as plate
// files and tables say it; tooLarge is said for TooLarge ("larger than ...").
std::string InputFileMessage(const InputFileError& error, const std::string& path,
                             const std::string& tooLarge);

}  // namespace milvastrin
