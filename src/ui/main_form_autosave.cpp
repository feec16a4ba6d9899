// The autosave of the open analysis and its recovery at the next start.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <string>

#include "runs/autosave.h"
#include "ui/main_form.h"

namespace milvastrin {

void TMainForm::UseAutosaveFolder(const QString& folder) {
  if (autosave_) autosave_->Remove();
  autosave_ = std::make_unique<AutosaveStore>(QDir(folder).absolutePath().toStdString(),
                                              static_cast<int>(QCoreApplication::applicationPid()));
}

void TMainForm::StartAutosave() {
  UseAutosaveFolder(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                        .filePath(QStringLiteral("autosave")));
  auto* timer = new QTimer(this);
  timer->setObjectName(QStringLiteral("AutosaveTimer"));
  connect(timer, &QTimer::timeout, this, [this] { KeepAutosave(); });
  timer->start(std::chrono::duration_cast<std::chrono::milliseconds>(kAutosaveInterval));
}

void TMainForm::KeepAutosave() {
  if (!plateLoaded_ || running_ || !autosave_) return;
  try {
    autosave_->Keep(CurrentAnalysisFile(), SavedContentText(), savedContent_);
    autosaveFailed_ = false;
  } catch (const std::exception& error) {
    // Said once, not at every interval, until a copy is written again.
    if (autosaveFailed_) return;
    autosaveFailed_ = true;
    presenter_.ShowMessage(MessageKind::Warning,
                           QString::fromUtf8(error.what()) +
                               QStringLiteral(". The unsaved work has no copy to recover."));
  }
}

void TMainForm::DropAutosave() {
  if (autosave_) autosave_->Remove();
}

void TMainForm::OfferRecovery() {
  if (!autosave_) return;
  const QFileInfo own(QString::fromStdString(autosave_->Path()));
  for (const std::string& left : LeftAutosaves(own.absolutePath().toStdString())) {
    const QString path = QString::fromStdString(left);
    const QString when =
        QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    const QString text =
        QStringLiteral(
            "Milvastrin was not closed properly and kept a copy of the unsaved analysis at %1."
            "\n\nRecover it? Discard deletes the copy; Later keeps it for the next start.")
            .arg(when);
    const MessagePresenter::RecoverAnswer answer = presenter_.AskRecover(text);
    if (answer == MessagePresenter::RecoverAnswer::Later) continue;
    if (answer == MessagePresenter::RecoverAnswer::Discard) {
      QFile::remove(path);
      continue;
    }
    if (!MaybeSaveChanges()) return;
    OpenAnalysisFile(left);
    if (!plateLoaded_ || analysisPath_ != path) return;
    // The copy is no file of the user's: saving asks where, and until then
    // the work is unsaved and this window keeps its own copy.
    analysisPath_.clear();
    savedContent_.clear();
    UpdateTitle();
    KeepAutosave();
    QFile::remove(path);
    // The window holds one analysis; other copies wait for the next start.
    return;
  }
}

}  // namespace milvastrin
