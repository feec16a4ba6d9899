/*
 * QtMessagePresenter turns each question of the MessagePresenter interface into a modal
 * QMessageBox owned by parent_, then maps the button pressed to the interface's answer. Boxes with
 * standard buttons read the answer from the value exec() returns. Boxes with their own buttons
 * compare clickedButton() against the button pointers they kept. QtDialogHost hands the file
 * dialogs and the running of a dialog straight to Qt, so a test double can replace all modal waits
 * at once.
 */
#include "ui/message_presenter.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>

#include "ui/app_settings.h"

namespace milvastrin {

void QtMessagePresenter::ShowMessage(MessageKind kind, const QString& text) {
  // Only Warning gets the warning icon; every other kind is shown as Critical.
  const auto icon = kind == MessageKind::Warning ? QMessageBox::Warning : QMessageBox::Critical;
  // Unlike the other boxes, this one is captioned with the application's display name rather than
  // kProgramTitle.
  QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent_);
  box.exec();
}

bool QtMessagePresenter::ShowErrorReport(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kProgramTitle), text,
                  QMessageBox::Ok | QMessageBox::Cancel, parent_);
  box.setDefaultButton(QMessageBox::Ok);
  // Anything but Cancel counts as going on, so only an explicit Cancel (or Escape) ends the report
  // with false.
  return box.exec() != QMessageBox::Cancel;
}

bool QtMessagePresenter::ShowPrintError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text,
                  QMessageBox::Ok | QMessageBox::Cancel, parent_);
  box.setDefaultButton(QMessageBox::Ok);
  // The reverse of ShowErrorReport: only Ok returns true, so any other way of closing the box
  // counts as Cancel.
  return box.exec() == QMessageBox::Ok;
}

MessagePresenter::PaperAnswer QtMessagePresenter::AskPaperTooSmall(const QString& text) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kProgramTitle), text,
                  QMessageBox::NoButton, parent_);
  // exec() returns no usable button code for custom buttons, so the pointers are kept and compared
  // with clickedButton() after the box closes.
  QPushButton* fit = box.addButton(QStringLiteral("&Scale to fit"), QMessageBox::AcceptRole);
  QPushButton* anyway =
      box.addButton(QStringLiteral("&Print anyway"), QMessageBox::DestructiveRole);
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(fit);
  box.exec();
  if (box.clickedButton() == fit) return PaperAnswer::ScaleToFit;
  if (box.clickedButton() == anyway) return PaperAnswer::PrintAnyway;
  // The Cancel button, and closing the box through it, fall through to Cancel.
  return PaperAnswer::Cancel;
}

MessagePresenter::RecoverAnswer QtMessagePresenter::AskRecover(const QString& text) {
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(kProgramTitle), text,
                  QMessageBox::NoButton, parent_);
  QPushButton* recover = box.addButton(QStringLiteral("&Recover"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(QMessageBox::Discard);
  // Closing the box decides nothing: the copy stays.
  QPushButton* later = box.addButton(QStringLiteral("&Later"), QMessageBox::RejectRole);
  box.setDefaultButton(recover);
  // Escape clicks Later explicitly, so closing the box can never recover or discard the copy.
  box.setEscapeButton(later);
  box.exec();
  if (box.clickedButton() == recover) return RecoverAnswer::Recover;
  if (box.clickedButton() == discard) return RecoverAnswer::Discard;
  return RecoverAnswer::Later;
}

void QtMessagePresenter::KillProgram() {
  // "At once": no event loop, no destructors that might touch the broken state.
  std::_Exit(EXIT_FAILURE);
}

MessagePresenter::SaveAnswer QtMessagePresenter::AskSaveChanges() {
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(kProgramTitle),
                  QStringLiteral("Save changes to the analysis?"),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
  box.setDefaultButton(QMessageBox::Save);
  // Escape and the close button report Cancel, which the default case maps to SaveAnswer::Cancel.
  switch (box.exec()) {
    case QMessageBox::Save:
      return SaveAnswer::Save;
    case QMessageBox::Discard:
      return SaveAnswer::Discard;
    default:
      return SaveAnswer::Cancel;
  }
}

bool QtMessagePresenter::AskRecalculate(const QString& text) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kProgramTitle), text,
                  QMessageBox::Yes | QMessageBox::No, parent_);
  box.setDefaultButton(QMessageBox::Yes);
  // No, or closing the box, gives false, so nothing is recalculated.
  return box.exec() == QMessageBox::Yes;
}

QString QtDialogHost::GetOpenFileName(QWidget* parent, const QString& folder) {
  // Plate exports come with many extensions, so "All files" stays.
  return QFileDialog::getOpenFileName(
      parent, QStringLiteral("Open"), folder,
      QStringLiteral("Plate and analysis files (*.txt *.csv *.mva);;Analysis files (*.mva);;"
                     "Plate files (*.txt *.csv);;All files (*)"));
}

QString QtDialogHost::GetSaveFileName(QWidget* parent, const QString& caption,
                                      const QString& suggestedPath, const QString& filter) {
  return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

// The code is the dialog's own result, so callers compare it with QDialog::Accepted.
int QtDialogHost::Exec(QDialog& dialog) { return dialog.exec(); }

}  // namespace milvastrin
