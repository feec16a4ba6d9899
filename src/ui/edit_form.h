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

  // A text of the form d.ddd or d.dddd is edited in the "0.0000" mask (the
  // fourth decimal optional); any other text (two digits before the period,
  // more decimals, a failed import) is shown whole without the mask, so the
  // user sees it and can replace it.
  void SetValueText(const QString& text);
  QString ValueText() const;
  // "B3": named in the caption, "Edit data: well B3".
  void SetWell(const QString& well);

  QLabel* Label1;
  QLineEdit* ValueEdit;
  QCheckBox* DiscardCheckBox;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
};

}  // namespace milvastrin
