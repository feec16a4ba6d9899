// "Print" and "Printer setup".

#include <QPrintDialog>
#include <QPrinter>

#include "ui/main_form.h"

namespace milvastrin {

void TMainForm::PrintButtonClick() {}

void TMainForm::BitBtn1Click() {
  QPrintDialog dialog(printer_.get(), this);
  dialog.setWindowTitle(QStringLiteral("Printer setup"));
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  dialogs_.Exec(dialog);
}

}  // namespace milvastrin
