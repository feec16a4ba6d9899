#pragma once
// Numbers are written and read with "." whatever the user's locale says;
// dates keep the user's format.

#include <QLocale>
#include <QString>
#include <string>

namespace milvastrin {

// Sets "." as the decimal separator of Qt and of the C library.
void UseDecimalPoint();

// The user's short date format, taken from the system locale.
QString UserShortDateFormat();

// A file time "DD/MM/YYYY hh:nn" with the locale's date and time separators
// in place of "/" and ":" ("16.12.2026 17:34" under a German locale).
std::string WithLocaleSeparators(const std::string& fileTime,
                                 const QLocale& locale = QLocale::system());

}  // namespace milvastrin
