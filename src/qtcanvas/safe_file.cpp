/*
 * Writes a file through a caller's callback in one of two ways. A target that exists but is
 * neither a regular file nor a folder is opened and written in place, and flush and close errors
 * are checked. Any other path goes through QSaveFile, which puts the file in place only on commit
 * after the callback returns. Each failure becomes one runtime_error naming what was being written
 * and where.
 */
#include "qtcanvas/safe_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace milvastrin {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what, const QString& reason) {
  throw std::runtime_error("Cannot write the " + what + " to " + path + ": " +
                           reason.toStdString());
}

}  // namespace

void WriteFileSafely(const std::string& path, const std::string& what,
                     const std::function<void(QIODevice& device)>& write) {
  const QString fileName = QString::fromStdString(path);
  const QFileInfo target(fileName);
  // A folder falls through to QSaveFile, whose open then fails and reports it.
  if (target.exists() && !target.isFile() && !target.isDir()) {
    QFile device(fileName);
    if (!device.open(QIODevice::WriteOnly)) Fail(path, what, device.errorString());
    write(device);
    if (!device.flush() || device.error() != QFileDevice::NoError)
      Fail(path, what, device.errorString());
    device.close();
    if (device.error() != QFileDevice::NoError) Fail(path, what, device.errorString());
    return;
  }
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) Fail(path, what, file.errorString());
  try {
    write(file);
  } catch (...) {
    // cancelWriting discards the temporary file so that the target stays as it was, and the
    // callback's exception is rethrown unchanged.
    file.cancelWriting();
    throw;
  }
  if (!file.commit()) Fail(path, what, file.errorString());
}

}  // namespace milvastrin
