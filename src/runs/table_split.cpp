#include "runs/table_split.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "import/long_table_file.h"
#include "output/safe_file.h"

namespace milvastrin {

namespace {

std::string ChunkName(size_t number) {
  std::string name = std::to_string(number);
  if (name.size() < 4) name.insert(0, 4 - name.size(), '0');
  return name + ".csv";
}

// "0001.csv", "12345.csv": what a split writes.
bool IsChunkName(std::string_view name) {
  if (!name.ends_with(".csv") || name.size() < 8) return false;
  name.remove_suffix(4);
  return name.find_first_not_of("0123456789") == std::string_view::npos;
}

[[noreturn]] void Fail(const std::string& dir, const std::string& reason) {
  throw std::runtime_error("Cannot write the chunks to " + dir + ": " + reason);
}

// The folder of the chunks, without a trailing '/' or "." that would make
// its parent and name unclear.
std::filesystem::path FolderPath(const std::string& dir) {
  std::filesystem::path path = std::filesystem::absolute(dir).lexically_normal();
  if (!path.has_filename()) path = path.parent_path();
  return path;
}

// A split replaces only what a split wrote: a new name, or a folder of
// nothing but chunks (regular files or links named like them; a link is
// removed, never followed). The table must not be in it.
void CheckFolder(const std::filesystem::path& folder, const std::string& dir,
                 const std::string& table) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    if (errno == ENOENT) return;
    Fail(dir, std::strerror(errno));
  }
  if (S_ISLNK(info.st_mode)) Fail(dir, "a link; give the folder itself");
  if (!S_ISDIR(info.st_mode)) Fail(dir, "not a folder");
  if (folder == folder.root_path()) Fail(dir, "the root folder");
  struct stat tableInfo {};
  const bool tableThere = table != "-" && ::stat(table.c_str(), &tableInfo) == 0;
  DIR* const listing = ::opendir(folder.c_str());
  if (listing == nullptr) Fail(dir, std::strerror(errno));
  std::optional<std::string> other;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat entryInfo {};
    const std::string path = (folder / name).string();
    const bool listed =
        ::fstatat(dirfd(listing), name.c_str(), &entryInfo, AT_SYMLINK_NOFOLLOW) == 0;
    if (tableThere && listed && entryInfo.st_dev == tableInfo.st_dev &&
        entryInfo.st_ino == tableInfo.st_ino) {
      ::closedir(listing);
      Fail(dir, "the table " + table + " is in that folder, which a split replaces");
    }
    const bool chunk =
        listed && IsChunkName(name) && (S_ISREG(entryInfo.st_mode) || S_ISLNK(entryInfo.st_mode));
    if (!chunk && !other) other = name;
  }
  ::closedir(listing);
  if (other)
    Fail(dir, "the folder holds \"" + *other +
                  "\", which no split wrote; a split replaces the folder, so it takes a new "
                  "folder, an empty one or one of an earlier split");
}

// A folder beside the chunks' folder, removed unless it was put in place.
class NewFolder {
 public:
  NewFolder(const std::filesystem::path& folder, const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    if (error) Fail(dir, error.message());
    std::string pattern =
        (folder.parent_path() / ("." + folder.filename().string() + ".split-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail(dir, std::strerror(errno));
    path_ = pattern;
  }
  NewFolder(const NewFolder&) = delete;
  NewFolder& operator=(const NewFolder&) = delete;
  ~NewFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

  // Puts the folder at folder; an old folder there is swapped out in one
  // step and removed, so that the folder holds one whole split at any time.
  void PutAt(const std::filesystem::path& folder, const std::string& dir,
             const std::string& table) {
    if (::rename(path_.c_str(), folder.c_str()) == 0) {
      path_.clear();
      return;
    }
    if (errno != ENOTEMPTY && errno != EEXIST) Fail(dir, std::strerror(errno));
    CheckFolder(folder, dir, table);  // again: it may have changed while the split was written
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) != 0)
      Fail(dir, std::strerror(errno));
    // path_ now names the old chunks, which the destructor removes.
  }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::vector<TableChunk> SplitTable(const std::string& table, const LongTableOptions& options,
                                   size_t chunkPlates, const std::string& dir) {
  LongTableReader reader(OpenTableFile(table, options.MaxBytes), table, options);
  const std::filesystem::path folder = FolderPath(dir);
  CheckFolder(folder, dir, table);
  NewFolder written(folder, dir);
  const char delimiter = reader.Delimiter();
  const std::string header = ChunkHeaderLine(reader.HeaderText(), delimiter);

  std::vector<TableChunk> chunks;
  std::string text;
  size_t plates = 0;
  const auto write = [&]() {
    const std::string name = ChunkName(chunks.size() + 1);
    WriteFileSafely((written.Path() / name).string(), "chunk of " + table, text);
    chunks.push_back({(std::filesystem::path(dir) / name).string(), plates});
    plates = 0;
  };
  while (std::optional<TablePlateLines> plate = reader.NextLines()) {
    if (plates == 0) text = header;
    AppendChunkLines(*plate, delimiter, text);
    if (++plates == chunkPlates) write();
  }
  if (plates > 0) write();
  written.PutAt(folder, dir, table);
  return chunks;
}

std::string ChunkList(const std::vector<TableChunk>& chunks) {
  std::string list;
  for (const TableChunk& chunk : chunks)
    list += chunk.Path + '\t' + std::to_string(chunk.Plates) + '\n';
  return list;
}

}  // namespace milvastrin
