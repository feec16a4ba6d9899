/*
 * KeepPaper is a child of the print dialog and filters its events. It follows every child widget
 * added, so it catches the Properties page that Qt builds late, and on that page's first show it
 * selects the layout's paper in the page's size list. shownPage_ remembers the page, and Restore
 * uses it to decide whether the printer's paper and orientation must be put back.
 */
#include "ui/paper_choice.h"

#include <QChildEvent>
#include <QComboBox>
#include <QEvent>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

namespace milvastrin {
namespace {

// The page size list of Qt's page set-up widget.
void ChoosePaper(QObject& page, const QPageSize& size) {
  // The list is found by Qt's object name; if it is absent, the page keeps Qt's choice.
  auto* sizes = page.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
  if (sizes == nullptr) return;
  for (int i = 0; i < sizes->count(); ++i) {
    const QVariant data = sizes->itemData(i);
    // Items that carry a QPageSize compare by equivalence; the others compare their visible text
    // with the size's name.
    const bool same = data.canConvert<QPageSize>() ? data.value<QPageSize>().isEquivalentTo(size)
                                                   : sizes->itemText(i) == size.name();
    if (same) {
      sizes->setCurrentIndex(i);
      return;
    }
  }
}

}  // namespace

KeepPaper::KeepPaper(QPrintDialog& dialog, const QPageLayout& layout)
    : QObject(&dialog), layout_(layout) {
  dialog.installEventFilter(this);
}

void KeepPaper::Restore(QPrinter& printer) const {
  if (shownPage_ != nullptr) return;
  printer.setPageSize(layout_.pageSize());
  printer.setPageOrientation(layout_.orientation());
}

bool KeepPaper::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded) {
    QObject* child = static_cast<QChildEvent*>(event)->child();
    // The Properties page is made when first needed.
    if (child->isWidgetType() && child != this) child->installEventFilter(this);
  } else if (event->type() == QEvent::Show && watched->inherits("QPrintPropertiesDialog")) {
    // The paper is chosen only on the page's first show, so reopening the page keeps what the user
    // picked there.
    if (shownPage_ != watched) ChoosePaper(*watched, layout_.pageSize());
    shownPage_ = watched;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace milvastrin
