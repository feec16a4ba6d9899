#pragma once
// Runs the built milvastrin-cli and reads back what it printed.

#include <QJsonObject>
#include <QStringList>
#include <string>
#include <vector>

namespace milvastrin {

struct CliResult {
  int exitCode = -1;
  bool crashed = false;
  std::string out;
  std::string err;
  QJsonObject json;  // stdout parsed, when it is a JSON object
};

CliResult RunCli(const QStringList& args);

// Several runs, a few at a time: process start-up dominates under the sanitizers.
std::vector<CliResult> RunCliBatch(const std::vector<QStringList>& runs);

QString Example(const char* name);  // a file of examples/
QString Fixture(const char* name);  // a file of tests/cli/data/

}  // namespace milvastrin
