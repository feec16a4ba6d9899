/*
 * Fakes stand in for the message boxes and dialogs that the windows ask for. RecordingPresenter
 * appends each text it is given to a list and returns the answer preset in a public field.
 * ScriptedDialogs answers open and save requests from front-first queues and runs each modal
 * dialog through the next queued script. A test therefore fills the queues before the action that
 * asks, in the order the requests come. Small helpers choose combo entries as a user would and
 * build paths to example files.
 */
#pragma once
// Fakes for the boxes and dialogs the windows ask for, and small helpers to
// drive real widgets by name.

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "ui/message_presenter.h"

namespace milvastrin::testing {

struct ShownMessage {
  MessageKind Kind;
  QString Text;
};

class RecordingPresenter : public MessagePresenter {
 public:
  void ShowMessage(MessageKind kind, const QString& text) override {
    Messages.push_back({kind, text});
    // The hook runs after the message is stored, so it already sees it in Messages.
    if (OnMessage) OnMessage(kind, text);
  }
  bool ShowErrorReport(const QString& text) override {
    ErrorReports.push_back(text);
    return ErrorReportAnswer;
  }
  bool ShowPrintError(const QString& text) override {
    PrintErrors.push_back(text);
    return PrintErrorAnswer;
  }
  PaperAnswer AskPaperTooSmall(const QString& text) override {
    PaperQuestions << text;
    // The hook runs before the answer is returned, so it can act while the caller waits. The
    // default answer is Cancel.
    if (OnPaperQuestion) OnPaperQuestion();
    return PaperAnswerGiven;
  }
  RecoverAnswer AskRecover(const QString& text) override {
    RecoverQuestions << text;
    return RecoverAnswerGiven;
  }
  void KillProgram() override { ++Kills; }
  SaveAnswer AskSaveChanges() override {
    ++SaveQuestions;
    return SaveChangesAnswer;
  }
  bool AskRecalculate(const QString& text) override {
    RecalculateQuestions << text;
    return RecalculateAnswer;
  }

  QStringList MessageTexts() const {
    QStringList texts;
    for (const ShownMessage& message : Messages) texts << message.Text;
    return texts;
  }
  // Only the message, error-report and print-error lists are emptied. The question lists, counters
  // and preset answers stay as they are.
  void Clear() {
    Messages.clear();
    ErrorReports.clear();
    PrintErrors.clear();
  }

  std::vector<ShownMessage> Messages;
  QStringList ErrorReports;
  QStringList PrintErrors;
  bool ErrorReportAnswer = true;
  bool PrintErrorAnswer = true;
  QStringList PaperQuestions;
  PaperAnswer PaperAnswerGiven = PaperAnswer::Cancel;
  std::function<void()> OnPaperQuestion;
  QStringList RecoverQuestions;
  RecoverAnswer RecoverAnswerGiven = RecoverAnswer::Recover;
  int Kills = 0;
  int SaveQuestions = 0;
  SaveAnswer SaveChangesAnswer = SaveAnswer::Discard;
  QStringList RecalculateQuestions;
  bool RecalculateAnswer = false;
  std::function<void(MessageKind, const QString&)> OnMessage;
};

// Answers the file dialogs from queues and runs each modal dialog through a
// script that sets its controls and returns its result code.
class ScriptedDialogs : public DialogHost {
 public:
  using Script = std::function<int(QDialog&)>;

  QString GetOpenFileName(QWidget*, const QString&) override { return Take(OpenFiles); }
  QString GetSaveFileName(QWidget*, const QString&, const QString& suggested,
                          const QString&) override {
    ++SaveRequests;
    SuggestedSavePath = suggested;
    return Take(SaveFiles);
  }
  // The dialog's object name is recorded even when no script is queued. In that case the result is
  // Rejected. Otherwise each Exec takes one script from the front of the queue.
  int Exec(QDialog& dialog) override {
    ExecutedDialogs << dialog.objectName();
    if (Scripts.empty()) return QDialog::Rejected;
    Script script = std::move(Scripts.front());
    Scripts.pop_front();
    return script(dialog);
  }

  std::deque<QString> OpenFiles;
  std::deque<QString> SaveFiles;
  std::deque<Script> Scripts;
  QStringList ExecutedDialogs;
  int SaveRequests = 0;
  QString SuggestedSavePath;

 private:
  static QString Take(std::deque<QString>& queue) {
    // An empty queue gives an empty path, as a cancelled file dialog returns.
    if (queue.empty()) return QString();
    QString value = queue.front();
    queue.pop_front();
    return value;
  }
};

template <class T>
T* Find(const QWidget* parent, const QString& name) {
  return parent->findChild<T*>(name);
}

// A choice in a drop-down list as the user makes it.
inline void Choose(QComboBox* combo, const QString& text) {
  // findText gives -1 for a text that is not listed. Index -1 then clears the selection and is
  // also emitted. Emitting activated matters because setCurrentIndex alone does not emit it, and
  // activated is the signal that a user's choice gives.
  const int index = combo->findText(text);
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

inline QString ExamplePath(const char* name) {
  // The macro is a string literal joined with the folder suffix at compile time.
  return QStringLiteral(MILVASTRIN_SOURCE_DIR "/examples/") + QString::fromLatin1(name);
}

// Writes a file into dir and returns its path.
inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  // The file is closed when the QFile is destroyed on return.
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  return path;
}

}  // namespace milvastrin::testing
