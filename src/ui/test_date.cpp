#include "ui/test_date.h"

#include <QStringList>

namespace milvastrin {

namespace {

// A two-digit year is read as 19yy by Qt; a test saved by this program
// happened in this century.
QDate InThisCentury(QDate date, const QString& format) {
  if (date.isValid() && !format.contains(QStringLiteral("yyyy")) && date.year() < 2000)
    date = date.addYears(100);
  return date;
}

}  // namespace

std::optional<QDate> SavedTestDate(const QString& text, const QString& displayFormat) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const QDate iso = QDate::fromString(trimmed, Qt::ISODate);
  if (iso.isValid()) return iso;
  // The forms older files were saved in: the user's own, then the common
  // short forms, day first before month first.
  const QStringList formats{displayFormat,
                            QStringLiteral("dd/MM/yyyy"),
                            QStringLiteral("dd.MM.yyyy"),
                            QStringLiteral("dd-MM-yyyy"),
                            QStringLiteral("d/M/yyyy"),
                            QStringLiteral("d.M.yyyy"),
                            QStringLiteral("MM/dd/yyyy"),
                            QStringLiteral("M/d/yyyy"),
                            QStringLiteral("yyyy/MM/dd"),
                            QStringLiteral("dd/MM/yy"),
                            QStringLiteral("dd.MM.yy"),
                            QStringLiteral("d/M/yy"),
                            QStringLiteral("d.M.yy"),
                            QStringLiteral("M/d/yy")};
  for (const QString& format : formats) {
    const QDate date = InThisCentury(QDate::fromString(trimmed, format), format);
    if (date.isValid()) return date;
  }
  return std::nullopt;
}

QString IsoDateText(const QDate& date) { return date.toString(Qt::ISODate); }

}  // namespace milvastrin
