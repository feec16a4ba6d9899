#pragma once
// The test date of an analysis file: ISO 8601 (2026-03-05) since files name
// dates the same under every locale; older files hold the saving user's
// short date text, read as well as it can be.

#include <QDate>
#include <QString>
#include <optional>

namespace milvastrin {

// text as saved; displayFormat the date box's format. nullopt when no known
// form reads it.
std::optional<QDate> SavedTestDate(const QString& text, const QString& displayFormat);

QString IsoDateText(const QDate& date);

}  // namespace milvastrin
