/*
 * Starts the built tool as child processes with posix_spawn, sends each child's standard output
 * and error to temporary files, then waits for it and reads the files back. RunCliBatch starts up
 * to four children, waits for all of them in the order they were started, and then moves on to the
 * next group, so the results keep the order of the runs. A child's standard output is also parsed
 * as JSON and kept when it is an object.
 */
#include "cli_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace milvastrin {

namespace {

// The most children started before waiting for any of them.
constexpr size_t kConcurrentRuns = 4;

// A temporary file for one output stream of a child process.
class CaptureFile {
 public:
  // tmpfile gives null on failure; Descriptor then returns -1 and Contents an empty string.
  CaptureFile() : file_(std::tmpfile()) {}
  ~CaptureFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  int Descriptor() const { return file_ == nullptr ? -1 : fileno(file_); }
  // Rewinds so that the whole file is read from its start, whatever position the child's writes
  // left.
  std::string Contents() const {
    std::string text;
    if (file_ == nullptr) return text;
    std::rewind(file_);
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, read);
    return text;
  }

 private:
  std::FILE* file_;
};

struct Child {
  pid_t pid = -1;
  CaptureFile out;
  CaptureFile err;
};

// posix_spawn rather than fork: forking a sanitized test process is slow.
void Start(const QStringList& args, Child& child) {
  // argv[0] is the tool's path, followed by each argument; the pointers point into strings, which
  // outlives the posix_spawn call.
  std::vector<std::string> strings{MILVASTRIN_CLI};
  for (const QString& arg : args) strings.push_back(arg.toStdString());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output and error become the two capture files, while the parent keeps its
  // own streams open to read them after the child exits.
  posix_spawn_file_actions_adddup2(&actions, child.out.Descriptor(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, child.err.Descriptor(), STDERR_FILENO);
  // A failed spawn leaves pid at -1, which Finish reports as a crash.
  if (posix_spawn(&child.pid, MILVASTRIN_CLI, &actions, nullptr, argv.data(), environ) != 0)
    child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

CliResult Finish(Child& child) {
  CliResult result;
  int status = 0;
  // A waitpid that does not return this child's pid also counts as a crash, with no output read.
  if (child.pid < 0 || waitpid(child.pid, &status, 0) != child.pid) {
    result.crashed = true;
    return result;
  }
  // A child ended by a signal counts as crashed, with exit code -1.
  result.crashed = !WIFEXITED(status);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = child.out.Contents();
  result.err = child.err.Contents();
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result.out));
  // Output that is not a JSON object leaves json empty.
  if (document.isObject()) result.json = document.object();
  return result;
}

}  // namespace

CliResult RunCli(const QStringList& args) { return RunCliBatch({args}).front(); }

std::vector<CliResult> RunCliBatch(const std::vector<QStringList>& runs) {
  std::vector<CliResult> results;
  for (size_t first = 0; first < runs.size(); first += kConcurrentRuns) {
    const size_t last = std::min(runs.size(), first + kConcurrentRuns);
    // Each group gets fresh capture files, which are closed when the group's vector goes out of
    // scope.
    std::vector<Child> children(last - first);
    for (size_t i = first; i < last; ++i) Start(runs[i], children[i - first]);
    // Waits in start order, so result i always belongs to run i.
    for (Child& child : children) results.push_back(Finish(child));
  }
  return results;
}

QString Example(const char* name) {
  return QStringLiteral(MILVASTRIN_SOURCE_DIR "/examples/") + QString::fromUtf8(name);
}

QString Fixture(const char* name) {
  return QStringLiteral(MILVASTRIN_TEST_DATA "/") + QString::fromUtf8(name);
}

}  // namespace milvastrin
