#pragma once
// "About the program": version and the program's links.

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

namespace milvastrin {

class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* parent = nullptr);

  void FormCreate();
  void Label5Click();
  void Label6Click();
  void Image1Click();

  // Opens a link with the system's handler; failures are not reported.
  std::function<void(const QUrl&)> OpenUrl;

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Image1;
  QPushButton* BitBtn1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace milvastrin
