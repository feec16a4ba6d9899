#pragma once
// The one report for errors that a handler does not catch itself.

#include <QString>
#include <exception>
#include <string>

#include "ui/message_presenter.h"

namespace milvastrin {

// The message (with a period added when it has none), an empty line and the
// two choices.
QString GeneralErrorReportText(const QString& message);

// Shows the report; Cancel ends the program through the presenter.
void ReportUncaughtError(MessagePresenter& presenter, const QString& message);

// Runs a handler; an error escaping it goes to the general error report, and
// the window stays in whatever state the handler had reached.
template <class Handler>
void RunGuarded(MessagePresenter& presenter, Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ReportUncaughtError(presenter, QString::fromUtf8(error.what()));
  } catch (...) {
    ReportUncaughtError(presenter, QStringLiteral("Unknown error"));
  }
}

}  // namespace milvastrin
