#pragma once
// What the windows ask of the user through modal boxes and system dialogs.
// Behind an interface so that tests record the questions and answer them
// instead of blocking in a modal loop.

#include <QString>

#include "analysis/analysis_context.h"

class QDialog;
class QWidget;

namespace milvastrin {

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // A message box with the kind's icon and one OK button.
  virtual void ShowMessage(MessageKind kind, const QString& text) = 0;
  // The general error report: true for OK (go on), false for Cancel.
  virtual bool ShowErrorReport(const QString& text) = 0;
  // The print error box, captioned "Error", OK and Cancel: true for OK. A
  // box that offers something (the PDF) goes on only with OK.
  virtual bool ShowPrintError(const QString& text) = 0;
  // Paper smaller than the report's drawing: scale the page to fit, print it
  // anyway (cut), or cancel.
  enum class PaperAnswer { ScaleToFit, PrintAnyway, Cancel };
  virtual PaperAnswer AskPaperTooSmall(const QString& text) = 0;
  // Work left by a window that did not close: Recover opens it, Discard
  // deletes it, Later (or closing the box) keeps it for the next start.
  enum class RecoverAnswer { Recover, Discard, Later };
  virtual RecoverAnswer AskRecover(const QString& text) = 0;
  // Ends the program at once (Cancel of the general error report).
  virtual void KillProgram() = 0;
  // "Save changes to the analysis?" with Save, Discard and Cancel.
  enum class SaveAnswer { Save, Discard, Cancel };
  virtual SaveAnswer AskSaveChanges() = 0;
  // A warning with Yes and No: true for Yes (recalculate).
  virtual bool AskRecalculate(const QString& text) = 0;
};

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // Empty when the user cancels.
  virtual QString GetOpenFileName(QWidget* parent, const QString& folder) = 0;
  virtual QString GetSaveFileName(QWidget* parent, const QString& caption,
                                  const QString& suggestedPath, const QString& filter) = 0;
  // Shows a dialog modally and returns its result code (QDialog::Accepted ...).
  virtual int Exec(QDialog& dialog) = 0;
};

// The real boxes and dialogs.
class QtMessagePresenter : public MessagePresenter {
 public:
  explicit QtMessagePresenter(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  void ShowMessage(MessageKind kind, const QString& text) override;
  bool ShowErrorReport(const QString& text) override;
  bool ShowPrintError(const QString& text) override;
  PaperAnswer AskPaperTooSmall(const QString& text) override;
  RecoverAnswer AskRecover(const QString& text) override;
  void KillProgram() override;
  SaveAnswer AskSaveChanges() override;
  bool AskRecalculate(const QString& text) override;

 private:
  QWidget* parent_;
};

class QtDialogHost : public DialogHost {
 public:
  QString GetOpenFileName(QWidget* parent, const QString& folder) override;
  QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                          const QString& filter) override;
  int Exec(QDialog& dialog) override;
};

}  // namespace milvastrin
