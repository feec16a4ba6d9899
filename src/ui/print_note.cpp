#include "ui/print_note.h"

#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

namespace milvastrin {
namespace {
constexpr int kShownMs = 20000;
constexpr int kGap = 8;
const QString kName = QStringLiteral("PrintStatusLabel");
}  // namespace

void ShowPrintNote(QTabWidget& pages, const QString& text) {
  QWidget* host = pages.parentWidget();
  if (host == nullptr) return;
  auto* label = host->findChild<QLabel*>(kName, Qt::FindDirectChildrenOnly);
  if (label == nullptr) {
    label = new QLabel(host);
    label->setObjectName(kName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->hide();
  }
  // The pages' size follows the plate's: placed anew each time.
  const QRect tabs = pages.tabBar()->geometry();
  const int left = pages.x() + tabs.right() + 1 + kGap;
  const int width = pages.x() + pages.width() - kGap - left;
  label->setGeometry(left, pages.y() + tabs.y(), std::max(width, 0), tabs.height());
  // A long printer name is shortened on the window, whole in the tip.
  label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width()));
  label->setToolTip(text);
  label->setVisible(!text.isEmpty());
  label->raise();
  QTimer::singleShot(kShownMs, label, [label = QPointer<QLabel>(label), text] {
    if (label && label->toolTip() == text) label->hide();
  });
}

}  // namespace milvastrin
