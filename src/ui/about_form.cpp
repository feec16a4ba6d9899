/*
 * Builds a fixed-size About dialog whose labels and picture are placed at set pixel positions. The
 * two link labels and the picture get the dialog as their event filter, which turns a left-button
 * release on one of them into its click handler. Each handler passes a URL to OpenUrl, which by
 * default opens it with QDesktopServices. FormCreate runs once the labels exist, setting the
 * version text and sizing and centring the labels.
 */
#include "ui/about_form.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

#include "model/assay_model.h"
#include "ui/app_settings.h"

namespace milvastrin {
namespace {

// The label only looks like a link; its clicks are handled by the dialog's event filter.
QLabel* LinkLabel(const QString& text, const QString& name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
  label->setPalette(palette);
  label->setCursor(Qt::PointingHandCursor);
  return label;
}

// A small picture of a plate with a dose gradient.
QPixmap AboutPicture() {
  // The size matches Image1's geometry, so the picture fills that label.
  QPixmap pixmap(125, 57);
  pixmap.fill(QColor(255, 255, 255));
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(128, 0, 0), 2));
  painter.setBrush(QColor(238, 238, 238));
  painter.drawRoundedRect(QRectF(2, 2, 121, 53), 6, 6);
  painter.setPen(QColor(128, 128, 128));
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 10; ++column) {
      // The shade falls from 255 at column 0 to 0 at column 9 (column 4: 255 - 1020/9 = 142),
      // taking the wells from white to yellow.
      const int shade = 255 - (column * 255) / 9;
      painter.setBrush(QColor(255, 255, shade));
      // The well centres are 11 pixels apart, from x 13 to 112 and y 12 to 45.
      painter.drawEllipse(QPointF(13 + 11 * column, 12 + 11 * row), 4.5, 4.5);
    }
  }
  return pixmap;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      OpenUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("About the program"));
  // The width set here is what FormCreate uses to centre the version label.
  setFixedSize(260, 309);

  Label1 = new QLabel(QString::fromUtf8(kProgramTitle), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont titleFont(QStringLiteral("Times New Roman"));
  titleFont.setPixelSize(26);
  titleFont.setBold(true);
  Label1->setFont(titleFont);
  QPalette maroon = Label1->palette();
  maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
  Label1->setPalette(maroon);
  Label1->move(64, 8);

  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  QFont versionFont(QStringLiteral("Times New Roman"));
  versionFont.setPixelSize(16);
  versionFont.setBold(true);
  Label2->setFont(versionFont);
  QPalette navy = Label2->palette();
  navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
  Label2->setPalette(navy);
  Label2->setAlignment(Qt::AlignCenter);

  Label5 = LinkLabel(QString::fromUtf8(kWebPageUrl), QStringLiteral("Label5"), this);
  Label5->move(36, 104);
  Label6 = LinkLabel(QString::fromUtf8(kMailAddress), QStringLiteral("Label6"), this);
  Label6->move(67, 125);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(68, 152, 125, 57);
  Image1->setPixmap(AboutPicture());
  Image1->setCursor(Qt::PointingHandCursor);

  BitBtn1 =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(93, 272, 75, 30);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

  // These three widgets forward their events to eventFilter, which turns clicks into the handlers
  // below.
  for (QLabel* label : {Label5, Label6, Image1}) label->installEventFilter(this);
  FormCreate();
  BitBtn1->setFocus();
}

void TAboutForm::FormCreate() {
  Label2->setText(QStringLiteral("Version ") + QString::fromUtf8(kVersionText));
  Label1->adjustSize();
  Label5->adjustSize();
  Label6->adjustSize();
  // Centred in the box whatever the font makes of the text's width.
  Label2->adjustSize();
  // For example, a label 100 pixels wide goes to x = (260 - 100) / 2 = 80.
  Label2->move((width() - Label2->width()) / 2, 48);
}

void TAboutForm::Label5Click() { OpenUrl(QUrl(QString::fromUtf8(kWebPageUrl))); }

void TAboutForm::Label6Click() {
  OpenUrl(QUrl(QStringLiteral("mailto:") + QString::fromUtf8(kMailAddress)));
}

void TAboutForm::Image1Click() { OpenUrl(QUrl(QString::fromUtf8(kSecondWebPageUrl))); }

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == Label5) Label5Click();
    if (watched == Label6) Label6Click();
    if (watched == Image1) Image1Click();
  }
  // The event is still passed on, so the filter never consumes it.
  return QDialog::eventFilter(watched, event);
}

}  // namespace milvastrin
