#pragma once
// A short note on the window's button bar about the last print, in the free
// place the calculation's progress uses; it goes away by itself.

#include <QString>

class QWidget;

namespace milvastrin {

// Shows the note on the bar (nothing while a calculation shows its progress
// there); an empty text removes it.
void ShowPrintNote(QWidget& buttonBar, const QString& text);

}  // namespace milvastrin
