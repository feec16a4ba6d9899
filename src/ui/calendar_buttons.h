#pragma once
// The calendar of a date box with "OK" and "Cancel": a day chosen in the
// calendar becomes the box's date only with "OK" (or a double click).

#include <QDateEdit>

namespace milvastrin {

// The box must show its calendar as a drop-down (calendarPopup).
void AddCalendarButtons(QDateEdit& edit);

}  // namespace milvastrin
