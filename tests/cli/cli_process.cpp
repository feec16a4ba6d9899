#include "cli_process.h"

#include <QJsonDocument>
#include <QProcess>

namespace milvastrin {

CliResult RunCli(const QStringList& args) {
  QProcess process;
  process.start(QStringLiteral(MILVASTRIN_CLI), args);
  CliResult result;
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    result.crashed = true;
    return result;
  }
  result.crashed = process.exitStatus() != QProcess::NormalExit;
  result.exitCode = process.exitCode();
  result.out = process.readAllStandardOutput().toStdString();
  result.err = process.readAllStandardError().toStdString();
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result.out));
  if (document.isObject()) result.json = document.object();
  return result;
}

QString Example(const char* name) {
  return QStringLiteral(MILVASTRIN_SOURCE_DIR "/examples/") + QString::fromUtf8(name);
}

QString Fixture(const char* name) {
  return QStringLiteral(MILVASTRIN_TEST_DATA "/") + QString::fromUtf8(name);
}

}  // namespace milvastrin
