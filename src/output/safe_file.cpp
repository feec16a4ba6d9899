#include "output/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>

namespace milvastrin {
namespace {

struct Target {
  std::string file;    // the name that is replaced: path itself or where its link leads
  std::string folder;  // where the temporary file goes, so that rename does not copy
  std::string name;
  std::optional<mode_t> mode;  // of the file that is replaced
};

struct WriteError {
  std::string reason;
};

[[noreturn]] void FailWith(const std::string& reason) { throw WriteError{reason}; }
[[noreturn]] void FailWithErrno(int error) { FailWith(std::strerror(error)); }

Target Split(const std::string& file) {
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return {file, ".", file, std::nullopt};
  return {file, slash == 0 ? "/" : file.substr(0, slash), file.substr(slash + 1), std::nullopt};
}

Target TargetOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) FailWithErrno(errno);
    Target target = Split(path);
    if (target.name.empty()) FailWith("not a file name");
    return target;
  }
  Target target = Split(path);
  if (S_ISLNK(info.st_mode)) {
    // A link to nothing is refused: creating where it leads would write to
    // a place the caller never named.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (!resolved) FailWith(errno == ENOENT ? "a link to a missing file" : std::strerror(errno));
    if (::stat(resolved.get(), &info) != 0) FailWithErrno(errno);
    target = Split(resolved.get());
  }
  if (!S_ISREG(info.st_mode)) FailWith("not a regular file");
  target.mode = info.st_mode & 0777;
  return target;
}

// Removed unless kept: a failure leaves no trace in the folder.
class TemporaryFile {
 public:
  explicit TemporaryFile(const Target& target) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> letter(0, sizeof kLetters - 2);
    // Short enough for any file system's name limit with the suffix added.
    const std::string stem = target.folder + "/." + target.name.substr(0, NAME_MAX - 16) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string candidate = stem;
      for (int i = 0; i < 6; ++i) candidate += kLetters[letter(random)];
      // 0666: the kernel applies the umask and the folder's default ACL.
      fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        path_ = std::move(candidate);
        return;
      }
      if (errno != EEXIST) FailWithErrno(errno);
    }
    FailWithErrno(EEXIST);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }

  void Write(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) FailWithErrno(errno);
      if (written == 0) FailWithErrno(ENOSPC);
      bytes.remove_prefix(static_cast<size_t>(written));
    }
  }

  void SetMode(mode_t mode) const {
    if (::fchmod(fd_, mode) != 0) FailWithErrno(errno);
  }

  // Delayed allocation and network file systems report a full disk or a lost
  // server only here. EINVAL: a file system without fsync, nothing to flush.
  void Close() {
    if (::fsync(fd_) != 0 && errno != EINVAL) FailWithErrno(errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 && errno != EINTR) FailWithErrno(errno);
  }

  void RenameTo(const std::string& file) {
    if (::rename(path_.c_str(), file.c_str()) != 0) FailWithErrno(errno);
    kept_ = true;
  }

 private:
  int fd_ = -1;
  std::string path_;
  bool kept_ = false;
};

}  // namespace

void WriteFileSafely(const std::string& path, const std::string& what, std::string_view bytes) {
  try {
    const Target target = TargetOf(path);
    TemporaryFile temporary(target);
    if (target.mode) temporary.SetMode(*target.mode);
    temporary.Write(bytes);
    temporary.Close();
    temporary.RenameTo(target.file);
  } catch (const WriteError& error) {
    throw std::runtime_error("Cannot write the " + what + " to " + path + ": " + error.reason);
  }
}

}  // namespace milvastrin
