/*
 * Reads a whole plate file, from a path or standard input, through InputFile capped at
 * kPlateFileLimit, and packs its lines, a local modification time and the SHA-256 of the very
 * bytes read. InputFile faults become one-line std::runtime_error messages naming the file;
 * FileLabelText then builds the label from the path and that time.
 */
#include "import/plate_file.h"

#include <sys/stat.h>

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

std::runtime_error PlateFileError(const InputFileError& error, const std::string& path) {
  // The limit is stated in whole MB, by integer division of kPlateFileLimit.
  return std::runtime_error(InputFileMessage(error, path,
                                             "larger than " +
                                                 std::to_string(kPlateFileLimit / (1024 * 1024)) +
                                                 " MB, which no plate file is"));
}

std::string LocalTimeText(std::time_t time) {
  std::tm local{};
  // A time localtime_r cannot convert gives empty text, not an error; tm_mon counts from 0 and
  // tm_year from 1900, hence the additions.
  if (::localtime_r(&time, &local) == nullptr) return {};
  return FormatFileTime(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour,
                        local.tm_min);
}

PlateFileText TextOf(const std::string& bytes, InvalidUtf8 invalid, std::time_t modified) {
  PlateFileText text;
  text.Lines = SplitLines(bytes, invalid);
  text.ModificationTime = LocalTimeText(modified);
  // Hashed from the same bytes that were split, so the digest matches the lines shown.
  text.Sha256 = Sha256Hex(bytes);
  return text;
}

}  // namespace

std::string FileModificationTime(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) ThrowFileError("Cannot open file", path, errno);
  return LocalTimeText(info.st_mtime);
}

PlateFileText ReadPlateFileText(const std::string& path, InvalidUtf8 invalid) {
  try {
    InputFile file = InputFile::Open(path, kPlateFileLimit);
    // The time comes from the opened file's own info rather than a separate lookup by path.
    return TextOf(file.ReadAll(), invalid, file.Info().st_mtime);
  } catch (const InputFileError& error) {
    throw PlateFileError(error, path);
  }
}

PlateFileText ReadPlateStandardInput(const std::string& name) {
  try {
    // Standard input has no modification time, so the current time is used; bytes that are not
    // UTF-8 are always read as Latin-1 here.
    return TextOf(InputFile::StandardInput(kPlateFileLimit).ReadAll(), InvalidUtf8::AsLatin1,
                  std::time(nullptr));
  } catch (const InputFileError& error) {
    throw PlateFileError(error, name);
  }
}

std::string FileLabelText(const std::string& path, int labelWidth,
                          const TextWidthMeasure& textWidth, const std::string& modificationTime) {
  return "Data file: " + ShortenPathToWidth(path, labelWidth, textWidth) + "   [" +
         modificationTime + "]";
}

}  // namespace milvastrin
