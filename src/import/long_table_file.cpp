/*
 * Turns a path, or "-" for standard input, into a ByteSource that reads at most maxBytes; faults
 * on opening or on any later read both come out as TableError with the same message texts.
 */
#include "import/long_table_file.h"

#include <memory>

#include "import/input_file.h"

namespace milvastrin {

ByteSource OpenTableFile(const std::string& path, uint64_t maxBytes) {
  const std::string tooLarge = "larger than the table size limit of " + std::to_string(maxBytes) +
                               " bytes (--max-table-size)";
  std::shared_ptr<InputFile> file;
  try {
    file = std::make_shared<InputFile>(path == "-" ? InputFile::StandardInput(maxBytes)
                                                   : InputFile::Open(path, maxBytes));
  } catch (const InputFileError& error) {
    throw TableError(InputFileMessage(error, path, tooLarge));
  }
  // The open file sits in a shared_ptr because the returned std::function may be copied; all
  // copies share one file, closed when the last copy goes.
  return [file, path, tooLarge](char* buffer, size_t size) -> size_t {
    try {
      return file->Read(buffer, size);
    } catch (const InputFileError& error) {
      throw TableError(InputFileMessage(error, path, tooLarge));
    }
  };
}

}  // namespace milvastrin
