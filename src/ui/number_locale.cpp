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

QString UserShortDateFormat() { return QLocale::system().dateFormat(QLocale::ShortFormat); }

}  // namespace milvastrin
