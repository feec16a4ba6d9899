/*
 * Builds the uncaught-error text and acts on the user's choice through the presenter.
 */
#include "ui/error_report.h"

namespace milvastrin {

QString GeneralErrorReportText(const QString& message) {
  QString text = message;
  // "Disk full" becomes "Disk full."; a message that already ends with a period is left as it is.
  if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
  return text + QStringLiteral("\n\nPress OK to ignore and risk data corruption.\n") +
         QStringLiteral("Press Cancel to kill the program.");
}

void ReportUncaughtError(MessagePresenter& presenter, const QString& message) {
  if (!presenter.ShowErrorReport(GeneralErrorReportText(message))) presenter.KillProgram();
}

}  // namespace milvastrin
