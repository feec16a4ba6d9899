#include "ui/startup.h"

#include <QApplication>
#include <QFont>

#include "ui/app_settings.h"

namespace milvastrin {

void PrepareApplication(QApplication& application) {
  // No display name: the platform would add it to every dialog's caption.
  QApplication::setApplicationName(QString::fromUtf8(kProgramTitle));
  // The layouts have fixed pixel places; a small font keeps every text inside
  // its control whatever the desktop's default size.
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("Arial"), font.family()});
  font.setPixelSize(11);
  application.setFont(font);
}

}  // namespace milvastrin
