#pragma once
// Qt's print dialog builds its Properties page from the printer's default
// paper, not the one in effect, and applies that page also when it was
// never opened: the paper chosen before would be lost on an unchanged OK.

#include <QObject>
#include <QPageLayout>
#include <QPointer>

class QEvent;
class QPrintDialog;
class QPrinter;

namespace milvastrin {

class KeepPaper : public QObject {
 public:
  // The Properties page of the dialog shows the layout's paper when opened.
  KeepPaper(QPrintDialog& dialog, const QPageLayout& layout);

  // After OK: puts back the paper and orientation of before unless the
  // Properties page was opened and confirmed.
  void Restore(QPrinter& printer) const;
  // The Properties page was opened and confirmed: the paper is the user's.
  bool PaperChosen() const { return shownPage_ != nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPageLayout layout_;
  QPointer<QObject> shownPage_;
};

}  // namespace milvastrin
