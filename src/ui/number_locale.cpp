#include "ui/number_locale.h"

#include <QLocale>
#include <clocale>
#include <locale>

namespace milvastrin {

void UseDecimalPoint() {
  // Qt's application object takes the environment's locale for the C
  // library; the core's formatting and parsing rely on the "C" numbers.
  std::setlocale(LC_NUMERIC, "C");
  std::locale::global(std::locale(std::locale(), std::locale::classic(), std::locale::numeric));
  QLocale numbers = QLocale::c();
  numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  QLocale::setDefault(numbers);
}

namespace {

// The first character of a date or time format that separates two fields.
QChar SeparatorOf(const QString& format, QChar fallback) {
  for (const QChar c : format) {
    if (!c.isLetter() && !c.isSpace() && c != u'\'') return c;
  }
  return fallback;
}

}  // namespace

std::string WithLocaleSeparators(const std::string& fileTime, const QLocale& locale) {
  QString text = QString::fromStdString(fileTime);
  if (text.size() != 16) return fileTime;
  const QChar date = SeparatorOf(locale.dateFormat(QLocale::ShortFormat), u'/');
  const QChar time = SeparatorOf(locale.timeFormat(QLocale::ShortFormat), u':');
  text[2] = date;
  text[5] = date;
  text[13] = time;
  return text.toStdString();
}

QString UserShortDateFormat() { return QLocale::system().dateFormat(QLocale::ShortFormat); }

}  // namespace milvastrin
