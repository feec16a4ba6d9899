/*
 * Builds the fixed-size "Edit data" dialog for one well. The caller sets the value text and well
 * name before showing it and reads the edited text afterwards. SetValueText chooses the masked or
 * the free editing mode for each text it gets, so successive wells can switch between the two
 * modes.
 */
#include "ui/edit_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>

namespace milvastrin {
namespace {

// A fourth decimal may follow: readers give four.
constexpr const char* kValueMask = "9.9990;_";

}  // namespace

TEditForm::TEditForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("EditForm"));
  setWindowTitle(QStringLiteral("Edit data"));
  setFixedSize(202, 117);

  Label1 = new QLabel(QStringLiteral("Enter new value for this well:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(8, 5);
  Label1->adjustSize();

  ValueEdit = new QLineEdit(this);
  ValueEdit->setObjectName(QStringLiteral("ValueEdit"));
  ValueEdit->setGeometry(8, 24, 185, 23);

  DiscardCheckBox = new QCheckBox(QStringLiteral("Discard this value from analysis"), this);
  DiscardCheckBox->setObjectName(QStringLiteral("DiscardCheckBox"));
  DiscardCheckBox->setGeometry(8, 56, 185, 19);

  OKBtn =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setGeometry(13, 80, 80, 30);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

  CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                              QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setGeometry(109, 80, 80, 30);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  OKBtn->setFocus();
}

void TEditForm::SetValueText(const QString& text) {
  // Matches one digit, a period and three or four digits: "0.532" and "1.2345" match, "12.345" and
  // "0.12345" do not.
  static const QRegularExpression fitsMask(QStringLiteral("^[0-9]\\.[0-9]{3,4}$"));
  if (fitsMask.match(text).hasMatch()) {
    // The part after ';' sets '_' as the character shown in blank mask positions. A maximum of 6
    // is the length of "d.dddd".
    ValueEdit->setInputMask(QString::fromLatin1(kValueMask));
    ValueEdit->setMaxLength(6);
  } else {
    // An empty mask turns masking off; 32767 is QLineEdit's default maximum length.
    ValueEdit->setInputMask(QString());
    ValueEdit->setMaxLength(32767);
  }
  // The text is set after the mask so that it is laid into the mode just chosen.
  ValueEdit->setText(text);
  // With focus on OK, Enter or Space accepts the value unchanged.
  OKBtn->setFocus();
}

void TEditForm::SetWell(const QString& well) {
  setWindowTitle(QStringLiteral("Edit data: well ") + well);
}

QString TEditForm::ValueText() const { return ValueEdit->text(); }

}  // namespace milvastrin
