#include "ui/print_note.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace milvastrin {
namespace {
constexpr int kShownMs = 20000;
const QString kName = QStringLiteral("PrintStatusLabel");
}  // namespace

void ShowPrintNote(QWidget& buttonBar, const QString& text) {
  auto* label = buttonBar.findChild<QLabel*>(kName);
  if (label == nullptr) {
    label = new QLabel(&buttonBar);
    label->setObjectName(kName);
    label->setGeometry(240, 8, 184, 30);
    label->setWordWrap(true);
    label->hide();
  }
  label->setText(text);
  const auto* progress = buttonBar.findChild<QLabel*>(QStringLiteral("ProgressLabel"));
  const bool busy = progress != nullptr && progress->isVisible();
  label->setVisible(!text.isEmpty() && !busy);
  QTimer::singleShot(kShownMs, label, [label = QPointer<QLabel>(label), text] {
    if (label && label->text() == text) label->hide();
  });
}

}  // namespace milvastrin
