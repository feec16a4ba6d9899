// The window program: one main window with its dialogs, until it is closed.

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <csignal>

#include "ui/error_report.h"
#include "ui/main_form.h"
#include "ui/message_presenter.h"
#include "ui/startup.h"

int main(int argc, char* argv[]) {
  // A size limit (ulimit -f) then fails a save with an error the window
  // reports, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication application(argc, argv);
  milvastrin::PrepareApplication(application);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/milvastrin.svg")));
  QGuiApplication::setDesktopFileName(QStringLiteral("milvastrin"));

  milvastrin::QtMessagePresenter presenter;
  milvastrin::QtDialogHost dialogs;
  milvastrin::TMainForm MainForm(presenter, dialogs);
  presenter.SetParent(&MainForm);

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = MainForm.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    MainForm.move(frame.topLeft());
  }
  MainForm.show();
  // Work a window left unsaved when it was killed, before any file opens.
  QTimer::singleShot(0, &MainForm, [&MainForm, &presenter] {
    milvastrin::RunGuarded(presenter, [&MainForm] { MainForm.OfferRecovery(); });
  });
  // "milvastrin plate.txt" or "milvastrin analysis.mva", as file managers start it.
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) {
    const QString path = arguments.at(1);
    QTimer::singleShot(0, &MainForm, [&MainForm, &presenter, path] {
      milvastrin::RunGuarded(presenter, [&MainForm, &path] { MainForm.OpenFile(path); });
    });
  }
  return QApplication::exec();
}
