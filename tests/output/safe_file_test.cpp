/*
 * Tests WriteFileSafely by building files, links, FIFOs, sockets and locked folders in a fresh
 * temporary folder, writing through ErrorOf, then checking contents, modes, inodes, link targets
 * and folder listings. ErrorOf turns the thrown runtime_error into its text, so each case compares
 * one string. Failures that need a different process state, such as a file size limit or dropped
 * root rights, run in a forked child through ErrorInChild, which passes the error text back over a
 * pipe. The working folder and the umask are process-wide, so tests that change them restore them
 * before asserting on the result.
 */
#include "output/safe_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace milvastrin {
namespace {

namespace fs = std::filesystem;

// Reads the file back as raw bytes, so a truncation or an extra tail shows up in the comparison.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Listing comparisons use this set to show that no temporary file is left beside the target.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// The error text, or "" when the write succeeded.
std::string ErrorOf(const std::string& path, std::string_view bytes) {
  // Only runtime_error becomes text; any other exception escapes and fails the test.
  try {
    // The second argument is the word used in every message: "Cannot write the graph to <path>:
    // <reason>".
    WriteFileSafely(path, "graph", bytes);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// lstat describes a link itself rather than what it points to, so tests can see whether a link was
// replaced.
struct stat LinkStat(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// Distinct from the 0 and 1 the child uses for a sent or unsent error text, so the parent can tell
// "could not prepare" apart.
constexpr int kChildCannotPrepare = 77;

// The write in a child process, after prepare (a limit, fewer rights) that
// only the child undergoes. Returns the error text, "" on success; nullopt
// when the child could not be prepared.
std::optional<std::string> ErrorInChild(const std::function<bool()>& prepare,
                                        const std::string& path, std::string_view bytes) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return std::nullopt;
  // The limit or dropped ids apply only in the forked child and never reach the test process or
  // later tests.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    // _exit skips the atexit handlers and gtest state the child shares with the parent.
    if (!prepare()) ::_exit(kChildCannotPrepare);
    const std::string error = ErrorOf(path, bytes);
    // On success the error is empty, so zero bytes go through the pipe and the parent reads "".
    const ssize_t written = ::write(pipeEnds[1], error.data(), error.size());
    ::_exit(written == static_cast<ssize_t>(error.size()) ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  // read returns 0 only when every write end is closed: the parent closed its own copy first, and
  // the child's closes when it exits.
  std::string error;
  char buffer[512];
  ssize_t n = 0;
  while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) error.append(buffer, n);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Checked before the expectation, so a child that cannot be prepared leads to a skip, not a
  // failure.
  if (WIFEXITED(status) && WEXITSTATUS(status) == kChildCannotPrepare) return std::nullopt;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return error;
}

class SafeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place, which is why the pattern is a mutable string.
    std::string pattern = (fs::temp_directory_path() / "safe_file_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // A child that gives up root's rights must still reach the folder.
    ::chmod(dir_.c_str(), 0755);
  }
  void TearDown() override {
    // Tests leave read-only folders, which would stop remove_all; every real folder gets 0755
    // first, and links to folders are passed over so chmod does not follow them.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_))
      if (entry.is_directory() && !entry.is_symlink()) ::chmod(entry.path().c_str(), 0755);
    fs::remove_all(dir_);
  }
  std::string At(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

// The old file is longer than the new bytes, so an exact match shows its tail was dropped;
// "plain.png" has no folder and must land in the working folder.
TEST_F(SafeFile, WritesNewNamesAndReplacesRegularFiles) {
  Put(At("old.png"), "the graph of last week, longer than the new one");
  const std::string cwd = fs::current_path().string();
  fs::current_path(dir_);  // a name without a folder is in the working folder
  struct Case {
    std::string path;
    std::string file;
  };
  for (const Case& c : {Case{At("new.png"), At("new.png")}, Case{At("old.png"), At("old.png")},
                        Case{"plain.png", At("plain.png")}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ErrorOf(c.path, "PNG bytes"), "");
    EXPECT_EQ(Contents(c.file), "PNG bytes");
  }
  fs::current_path(cwd);
  // Exactly the three targets: no temporary file survives a successful write.
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"new.png", "old.png", "plain.png"}));
  EXPECT_EQ(ErrorOf(At("empty.png"), ""), "");
  EXPECT_TRUE(fs::is_regular_file(At("empty.png")));
  EXPECT_EQ(fs::file_size(At("empty.png")), 0u);
}

TEST_F(SafeFile, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
  Put(At("kept.pdf"), "old");
  ::chmod(At("kept.pdf").c_str(), 0604);
  // With umask 027 a new file gets 0666 & ~027 = 0640; the replaced file must stay 0604 rather
  // than become 0600 under the same mask.
  const mode_t previous = ::umask(027);
  const std::string newError = ErrorOf(At("new.pdf"), "new");
  const std::string keptError = ErrorOf(At("kept.pdf"), "new");
  ::umask(previous);
  EXPECT_EQ(newError, "");
  EXPECT_EQ(keptError, "");
  EXPECT_EQ(LinkStat(At("new.pdf")).st_mode & 07777, 0640u);
  EXPECT_EQ(LinkStat(At("kept.pdf")).st_mode & 07777, 0604u);
}

TEST_F(SafeFile, LinksAreWrittenThroughAndKept) {
  fs::create_directory(At("store"));
  fs::create_directory(At("graphs"));
  Put(At("store/A.svg"), "old A");
  Put(At("store/B.svg"), "old B");
  fs::create_symlink("../store/A.svg", At("graphs/A.svg"));
  fs::create_symlink("../store/B.svg", At("graphs/B1.svg"));
  // B.svg resolves in two hops, B.svg to B1.svg to ../store/B.svg, and the write must reach the
  // end of the chain.
  fs::create_symlink("B1.svg", At("graphs/B.svg"));  // a link to a link
  for (const char* name : {"A", "B"}) {
    SCOPED_TRACE(name);
    const std::string link = At("graphs/" + std::string(name) + ".svg");
    EXPECT_EQ(ErrorOf(link, "new " + std::string(name)), "");
    EXPECT_EQ(Contents(At("store/" + std::string(name) + ".svg")), "new " + std::string(name));
  }
  EXPECT_EQ(fs::read_symlink(At("graphs/A.svg")), "../store/A.svg");
  EXPECT_EQ(fs::read_symlink(At("graphs/B.svg")), "B1.svg");
  EXPECT_EQ(fs::read_symlink(At("graphs/B1.svg")), "../store/B.svg");
  // Only the original names in both folders: the links were not replaced by regular files and no
  // temporary file remains.
  EXPECT_EQ(Names(At("store")), (std::set<std::string>{"A.svg", "B.svg"}));
  EXPECT_EQ(Names(At("graphs")), (std::set<std::string>{"A.svg", "B.svg", "B1.svg"}));
}

// None of these is opened, so a FIFO without a reader cannot block the
// write and a device is never written.
TEST_F(SafeFile, RefusesWhatIsNotARegularFile) {
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0644), 0);
  fs::create_directory(At("folder"));
  fs::create_directory_symlink("folder", At("folder-link"));
  fs::create_symlink("gone.pdf", At("dangling"));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = At("socket");
  // sun_path has a fixed size; a longer temporary path could not be bound.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Snapshot of the folder before the writes, compared afterwards to show nothing was added or
  // removed.
  const std::set<std::string> before = Names(dir_);

  struct Case {
    std::string path;
    std::string reason;
  };
  const std::vector<Case> cases{
      {At("fifo"), "not a regular file"},           {"/dev/null", "not a regular file"},
      {"/dev/full", "not a regular file"},          {At("folder"), "not a regular file"},
      {At("folder-link"), "not a regular file"},    {At("socket"), "not a regular file"},
      {At("dangling"), "a link to a missing file"},
  };
  ::alarm(10);  // a write that blocks on the FIFO ends the test run
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Equal mode, inode and device number before and after show the entry was neither replaced nor
    // renamed over.
    const struct stat was = LinkStat(c.path);
    EXPECT_EQ(ErrorOf(c.path, "bytes"), "Cannot write the graph to " + c.path + ": " + c.reason);
    const struct stat is = LinkStat(c.path);
    EXPECT_EQ(is.st_mode, was.st_mode);
    EXPECT_EQ(is.st_ino, was.st_ino);
    EXPECT_EQ(is.st_rdev, was.st_rdev);
  }
  ::alarm(0);
  ::close(sock);
  EXPECT_EQ(Names(dir_), before);
  EXPECT_TRUE(Names(At("folder")).empty());
  // rfind with position 0 tests for a prefix: no entry in /dev may start with ".null.", so nothing
  // was left beside /dev/null.
  for (const std::string& name : Names("/dev")) EXPECT_NE(name.rfind(".null.", 0), 0u) << name;
}

// A fixed temporary name beside the target would lose whatever has that
// name, or write through a link placed there.
TEST_F(SafeFile, SparesWhatHasTheNameOfAFixedTemporaryFile) {
  // One name ending in .mva.tmp is a plain file and the other a link to victim; both must survive
  // writes to a.mva and b.mva untouched.
  Put(At("a.mva.tmp"), "someone's notes");
  Put(At("victim"), "not to be overwritten");
  fs::create_symlink("victim", At("b.mva.tmp"));
  for (const char* target : {"a.mva", "b.mva"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(ErrorOf(At(target), "analysis"), "");
    EXPECT_EQ(Contents(At(target)), "analysis");
  }
  EXPECT_EQ(Contents(At("a.mva.tmp")), "someone's notes");
  EXPECT_EQ(Contents(At("victim")), "not to be overwritten");
  EXPECT_EQ(fs::read_symlink(At("b.mva.tmp")), "victim");
  EXPECT_EQ(Names(dir_),
            (std::set<std::string>{"a.mva", "a.mva.tmp", "b.mva", "b.mva.tmp", "victim"}));
}

// Each case runs in a child; afterwards both old reports must be intact and both folders must hold
// only what was there before.
TEST_F(SafeFile, FailedWritesKeepTheOldFileAndLeaveNothing) {
  fs::create_directory(At("locked"));
  Put(At("locked/report.pdf"), "the report of last week");
  ::chmod(At("locked").c_str(), 0555);
  Put(At("report.pdf"), "the report of last week");

  // Root writes in a read-only folder: the child takes a plain user's rights.
  const auto withoutRoot = [] {
    // A non-root process needs no change; root drops its group before its user, because after
    // setuid it could no longer change the group.
    return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0);
  };
  const auto sizeLimit = [] {
    ::signal(SIGXFSZ, SIG_IGN);
    // 4096 bytes against a 100000-byte payload, so the write is certain to exceed the limit.
    const rlimit limit{4096, 4096};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
  struct Case {
    std::string name;
    std::function<bool()> prepare;
    std::string path;
    std::string reason;
  };
  const std::string big(100000, 'x');
  const std::vector<Case> cases{
      {"read-only folder, new file", withoutRoot, At("locked/new.pdf"), "Permission denied"},
      {"read-only folder, old file", withoutRoot, At("locked/report.pdf"), "Permission denied"},
      {"size limit, old file", sizeLimit, At("report.pdf"), "File too large"},
      {"size limit, new file", sizeLimit, At("new.pdf"), "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> error = ErrorInChild(c.prepare, c.path, big);
    // GTEST_SKIP returns from the test, so the later cases and the final checks do not run either.
    if (!error) GTEST_SKIP() << "cannot prepare the child for " << c.name;
    EXPECT_EQ(*error, "Cannot write the graph to " + c.path + ": " + c.reason);
  }
  EXPECT_EQ(Contents(At("locked/report.pdf")), "the report of last week");
  EXPECT_EQ(Contents(At("report.pdf")), "the report of last week");
  EXPECT_EQ(Names(At("locked")), std::set<std::string>{"report.pdf"});
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"locked", "report.pdf"}));
}

TEST_F(SafeFile, MissingFoldersAndEmptyNamesAreErrors) {
  Put(At("plain"), "a file, not a folder");
  struct Case {
    std::string path;
    std::string reason;
  };
  // A trailing slash names a folder, not a file, and the empty path has no name at all; both are
  // refused with the same reason.
  for (const Case& c : {Case{At("missing/report.pdf"), "No such file or directory"},
                        Case{At("plain/report.pdf"), "Not a directory"},
                        Case{At("new-folder/"), "not a file name"}, Case{"", "not a file name"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ErrorOf(c.path, "bytes"), "Cannot write the graph to " + c.path + ": " + c.reason);
  }
  EXPECT_EQ(Names(dir_), std::set<std::string>{"plain"});
}

// Writers of one file at the same time each use their own temporary file:
// the file ends up whole, as one of them wrote it.
TEST_F(SafeFile, ConcurrentWritersNeverMixTheirBytes) {
  const std::string path = At("graph.png");
  std::vector<std::string> payloads;
  // Six payloads of 200000 bytes, each a single repeated letter, so any mix of two writers would
  // match none of them.
  for (char c = 'a'; c < 'a' + 6; ++c) payloads.emplace_back(200000, c);
  std::vector<std::thread> writers;
  for (const std::string& payload : payloads)
    writers.emplace_back([&path, &payload] {
      for (int i = 0; i < 10; ++i) EXPECT_EQ(ErrorOf(path, payload), "");
    });
  for (std::thread& writer : writers) writer.join();
  const std::string written = Contents(path);
  // The final file must equal one payload as a whole, whichever writer finished last.
  EXPECT_NE(std::find(payloads.begin(), payloads.end(), written), payloads.end());
  EXPECT_EQ(Names(dir_), std::set<std::string>{"graph.png"});
}

}  // namespace
}  // namespace milvastrin
