#pragma once
// "Edit data": a new absorbance for one well, or its exclusion.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace milvastrin {

class TEditForm : public QDialog {
  Q_OBJECT

 public:
  explicit TEditForm(QWidget* parent = nullptr);

  // A text of the form d.ddd is edited in the "0.000" mask; any other text
  // (two digits before the period, more decimals, a failed import) is shown
  // whole without the mask, so the user sees it and can replace it.
  void SetValueText(const QString& text);
  QString ValueText() const;

  QLabel* Label1;
  QLineEdit* ValueEdit;
  QCheckBox* DiscardCheckBox;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
};

}  // namespace milvastrin
