#pragma once
// Numbers are written and read with "." whatever the user's locale says;
// dates keep the user's format.

#include <QString>

namespace milvastrin {

// Sets "." as the decimal separator of Qt and of the C library.
void UseDecimalPoint();

// The user's short date format, taken from the system locale.
QString UserShortDateFormat();

}  // namespace milvastrin
