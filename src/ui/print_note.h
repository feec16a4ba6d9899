#pragma once
// A short note about the last print, on the free right part of the row of
// the window's page tabs, clear of the button bar's controls; it goes away
// by itself.

#include <QString>

class QTabWidget;

namespace milvastrin {

// Shows the note beside the tabs of the pages; an empty text removes it.
void ShowPrintNote(QTabWidget& pages, const QString& text);

}  // namespace milvastrin
