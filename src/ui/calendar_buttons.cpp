#include "ui/calendar_buttons.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>

namespace milvastrin {
namespace {

// The drop-down takes the calendar's size hint, which knows nothing of the
// buttons: they would take the height of the last week rows.
class CalendarWithButtons : public QCalendarWidget {
 public:
  QWidget* Buttons = nullptr;

  QSize sizeHint() const override { return WithButtons(QCalendarWidget::sizeHint()); }
  QSize minimumSizeHint() const override { return WithButtons(QCalendarWidget::minimumSizeHint()); }

 private:
  QSize WithButtons(QSize size) const {
    if (Buttons != nullptr) size.rheight() += Buttons->sizeHint().height();
    return size;
  }
};

}  // namespace

void AddCalendarButtons(QDateEdit& edit) {
  auto* calendar = new CalendarWithButtons;
  calendar->setObjectName(edit.objectName() + QStringLiteral("Calendar"));
  edit.setCalendarWidget(calendar);
  // The drop-down would take a clicked day at once and close; the buttons
  // decide instead. Closed any other way, it gives the box its date back.
  QObject::disconnect(calendar, nullptr, calendar->parentWidget(), nullptr);

  auto* buttons =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
  buttons->setContentsMargins(4, 0, 4, 4);
  if (auto* layout = qobject_cast<QBoxLayout*>(calendar->layout())) {
    layout->addWidget(buttons);
    calendar->Buttons = buttons;
  }

  QObject::connect(buttons, &QDialogButtonBox::accepted, &edit, [&edit, calendar] {
    const QDate chosen = calendar->selectedDate();
    // Closing first: the drop-down restores the old date as it closes.
    calendar->window()->hide();
    edit.setDate(chosen);
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, calendar,
                   [calendar] { calendar->window()->hide(); });
  QObject::connect(calendar, &QCalendarWidget::activated, buttons->button(QDialogButtonBox::Ok),
                   &QPushButton::click);
}

}  // namespace milvastrin
